// What the host does when a race goes wrong: announce a resync at the next relayed frame, drop
// a machine from the race, stop the race everywhere; and the short notice the waiting texts show.
#include "vessik/online/clock.hpp"
#include "vessik/online/log.hpp"
#include "vessik/online/netplay_state.hpp"

namespace vessik::online {

void announce_resync(const std::string& reason) {
    NetplayState& s = netplay_state;
    if (s.resync_frame != no_frame) return; // one resync in flight at a time
    s.resync_frame = s.next_frame;
    s.hash_start = s.next_frame;
    s.hashes.erase(s.hashes.begin(), s.hashes.lower_bound(s.hash_start));
    s.resync_count++;
    log("[online] resync %u at frame %u: %s\n", s.resync_count, s.resync_frame, reason.c_str());
    const std::string notice = "Resyncing the race with the host...";
    set_notice(notice);
    Bytes message = start_message(MessageKind::ResyncNotice);
    put_str8(message, notice);
    queue_message(to_all, 0, message);
}

void drop_machine(int machine) {
    NetplayState& s = netplay_state;
    if (ENetPeer*& peer = s.peers[machine]; peer != nullptr) {
        enet_peer_disconnect_now(peer, 0);
        peer = nullptr;
    }
    for (RosterSlot& slot : s.roster) {
        if (slot.active && slot.machine == machine) slot.connected = 0;
    }
}

void set_notice(const std::string& text) {
    netplay_state.notice = text;
    netplay_state.notice_ns = now_ns();
}

void stop_race_everywhere(const std::string& text) {
    NetplayState& s = netplay_state;
    Bytes message = start_message(MessageKind::RaceStopped);
    put_str8(message, text);
    send_to_all_peers(0, message);
    if (s.state == LobbyState::Loading || s.state == LobbyState::Racing) {
        s.status_text = text;
        s.race_over = 1;
        s.cv.notify_all();
    }
}

} // namespace vessik::online
