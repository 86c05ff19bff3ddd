// The host's handling of what joined machines send: admission by Hello, lobby updates, load
// reports, inputs, state hashes and race ends; and the loss of a machine. Runs on the network
// thread with the netplay mutex held. A message is applied only when it was read whole.
#include <algorithm>
#include <array>
#include <cstring>

#include "vessik/online/clock.hpp"
#include "vessik/online/log.hpp"
#include "vessik/online/netplay_state.hpp"
#include "vessik/online/session.hpp"

namespace vessik::online {

namespace {

NetplayState& s = netplay_state;

bool lobby() { return s.state == LobbyState::Lobby; }
bool loading_or_racing() { return s.state == LobbyState::Loading || s.state == LobbyState::Racing; }
// Frames the host keeps reports for: not yet passed, and not further ahead than the window.
bool in_window(uint32_t frame, uint32_t first) {
    return frame >= first && uint64_t(frame) < uint64_t(s.next_frame) + frame_window;
}

void forget_pending(ENetPeer* peer) {
    for (PendingPeer& p : s.pending) {
        if (p.peer == peer) p = PendingPeer{};
    }
}

void hello(int sender, ENetPeer* peer, MessageReader& r) {
    if (sender >= 0) {
        log("[online] ignored a second hello from player %d\n", sender + 1);
        return;
    }
    uint32_t protocol = r.u32();
    std::string version = r.str8();
    bool version_short = r.failed;
    std::string own = app_version();
    if (protocol != protocol_version || version != own) {
        reject_peer(peer, "Your game is a different version than the host's (host: " + own + ", yours: " +
                              (version_short ? std::string("older") : clean_peer_text(version, 255)) +
                              "). Both need the same release.");
        return;
    }
    std::string name = clean_name(r.str8());
    CarChoice car = read_car_choice(r);
    uint8_t games = r.u8();
    std::string text = r.str16();
    ModCarList mod_cars = read_mod_cars(r);
    if (r.failed || text.size() > max_slot_text) {
        if (!r.failed) log("[online] refused a hello with a slot text of %zu bytes\n", text.size());
        reject_peer(peer, "The host couldn't read your game's hello.");
        return;
    }
    int slot = -1;
    if (active_slot_count() < s.max_players) {
        for (int i = 0; i < roster_size && slot < 0; i++) {
            if (!s.roster[i].active) slot = i;
        }
    }
    if (slot < 0) {
        reject_peer(peer, "The lobby is full.");
        return;
    }
    log("[online] %s joined as player %d\n", name.c_str(), slot + 1);
    forget_pending(peer);
    s.peers[slot] = peer;
    enet_peer_timeout(peer, 0, 10000, 30000);
    RosterSlot& e = s.roster[slot];
    e = RosterSlot{};
    e.active = 1;
    e.connected = 1;
    e.machine = uint8_t(slot);
    e.name = name;
    e.car = car;
    e.games = games;
    e.text = std::move(text);
    e.mod_cars = mod_cars;
    s.local_counts[slot] = 1;
    Bytes joined = start_message(MessageKind::Joined);
    put_u8(joined, uint8_t(slot));
    put_str8(joined, s.lobby_name);
    put_u8(joined, uint8_t(s.max_players));
    send_to_peer(peer, 0, joined);
    send_to_peer(peer, 0, settings_message());
    queue_roster();
}

void local_players(int sender, ENetPeer*, MessageReader& r) {
    uint8_t count = r.u8();
    std::vector<LocalPlayer> list;
    for (int i = 0; i < std::min<int>(count, max_local_players); i++) {
        LocalPlayer player = read_local_player(r);
        if (r.failed) break;
        list.push_back(std::move(player));
    }
    if (r.failed || list.empty() || !lobby()) return;
    seat_local_players(sender, list);
    queue_roster();
}

void lobby_status(int sender, ENetPeer*, MessageReader& r) {
    uint8_t status = r.u8();
    uint32_t hash = r.u32();
    uint8_t missing = r.u8() != 0 ? 1 : 0;
    RosterSlot& slot = s.roster[sender];
    if (r.failed || !lobby()) return;
    if (slot.lobby_status == status && slot.track_hash == hash && slot.track_missing == missing) return;
    slot.lobby_status = status;
    slot.track_hash = hash;
    slot.track_missing = missing;
    copy_machine_fields(sender);
    queue_roster();
}

void player_name(int sender, ENetPeer*, MessageReader& r) {
    std::string name = clean_name(r.str8());
    if (r.failed) return;
    s.roster[sender].name = name;
    queue_roster();
}

void race_loaded(int sender, ENetPeer*, MessageReader& r) {
    LoadReport report{1, r.u32(), r.u32(), r.u32()};
    if (r.failed || s.state != LobbyState::Loading) return;
    for (int i = 0; i < roster_size; i++) {
        if (s.race_players[i].active && s.race_players[i].machine == sender) s.load[i] = report;
    }
    check_loaded();
}

void inputs(int sender, ENetPeer*, MessageReader& r) {
    uint32_t frame = r.u32();
    uint8_t count = r.u8();
    std::array<uint64_t, max_local_players> records{};
    for (int i = 0; i < std::min<int>(count, max_local_players); i++) records[i] = read_input(r).pack();
    if (r.failed || !loading_or_racing() || !in_window(frame, s.next_frame)) return;
    for (int i = 0; i < roster_size; i++) {
        const RosterSlot& p = s.race_players[i];
        if (p.active && p.machine == sender && p.local_index < count) s.inputs[i][frame] = records[p.local_index];
    }
}

void state_hash(int sender, ENetPeer*, MessageReader& r) {
    uint32_t frame = r.u32();
    uint32_t hash = r.u32();
    if (r.failed || s.state != LobbyState::Racing || !in_window(frame, s.hash_start)) return;
    for (int i = 0; i < roster_size; i++) {
        if (s.race_players[i].active && s.race_players[i].machine == sender) s.hashes[frame][i] = HashEntry{hash, 1};
    }
}

void race_ended(int sender, ENetPeer*, MessageReader& r) {
    uint32_t frame = r.u32();
    if (r.failed || !loading_or_racing()) return;
    uint32_t end = std::max(frame, s.next_frame);
    for (int i = 0; i < roster_size; i++) {
        if (s.race_players[i].active && s.race_players[i].machine == sender) s.end_frames[i] = std::min(s.end_frames[i], end);
    }
    log("[online] player %d's race ended before frame %u\n", sender + 1, frame);
}

void slot_text(int sender, ENetPeer*, MessageReader& r) {
    std::string text = r.str16();
    if (r.failed || !lobby()) return;
    if (text.size() > max_slot_text) {
        log("[online] ignored a slot text of %zu bytes from player %d\n", text.size(), sender + 1);
        return;
    }
    s.roster[sender].text = std::move(text);
    copy_machine_fields(sender);
    queue_roster();
}

void mod_cars(int sender, ENetPeer*, MessageReader& r) {
    ModCarList list = read_mod_cars(r);
    if (r.failed || list == s.roster[sender].mod_cars) return;
    s.roster[sender].mod_cars = list;
    copy_machine_fields(sender);
    queue_roster();
}

using Handler = void (*)(int sender, ENetPeer* peer, MessageReader& reader);

// By message kind; kinds the host does not take are empty.
constexpr std::array<Handler, 0x18> handlers = {
    nullptr,       // 0x00
    hello,         // 0x01 Hello
    nullptr,       // 0x02 Joined
    nullptr,       // 0x03 Rejected
    nullptr,       // 0x04 Roster
    nullptr,       // 0x05 LobbySettings
    local_players, // 0x06 LocalPlayers
    lobby_status,  // 0x07 LobbyStatus
    player_name,   // 0x08 PlayerName
    nullptr,       // 0x09 RaceSetup
    race_loaded,   // 0x0A RaceLoaded
    nullptr,       // 0x0B RaceStart
    inputs,        // 0x0C Inputs
    nullptr,       // 0x0D RelayedInputs
    state_hash,    // 0x0E StateHash
    nullptr,       // 0x0F
    nullptr,       // 0x10 RaceStopped
    race_ended,    // 0x11 RaceEnded
    slot_text,     // 0x12 SlotText
    nullptr,       // 0x13 HostMenu
    mod_cars,      // 0x14 ModCars
    nullptr,       // 0x15 HostState
    nullptr,       // 0x16 ResyncNotice
    nullptr,       // 0x17 LastFrame
};

} // namespace

void host_receive(int sender, ENetPeer* peer, MessageReader& reader, uint8_t kind) {
    if (kind >= handlers.size() || handlers[kind] == nullptr) return;
    // Only Hello comes from a machine without a slot.
    if (sender < 0 && kind != uint8_t(MessageKind::Hello)) return;
    handlers[kind](sender, peer, reader);
}

void host_connected(ENetPeer* peer) {
    forget_pending(peer);
    for (PendingPeer& p : s.pending) {
        if (p.peer != nullptr) continue;
        p = PendingPeer{peer, now_ns()};
        return;
    }
}

void host_disconnected(ENetPeer* peer) {
    forget_pending(peer);
    int machine = -1;
    for (int i = 0; i < roster_size && machine < 0; i++) {
        if (s.peers[i] == peer) machine = i;
    }
    if (machine < 0) return;
    s.peers[machine] = nullptr;
    for (RosterSlot& slot : s.roster) {
        if (!slot.active || slot.machine != machine) continue;
        if (lobby()) slot = RosterSlot{};
        else slot.connected = 0;
    }
    s.local_counts[machine] = 0;
    if (!lobby()) log("[online] player %d left the race\n", machine + 1);
    queue_roster();
}

} // namespace vessik::online
