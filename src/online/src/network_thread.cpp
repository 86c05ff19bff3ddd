// The network thread: one per session, the only code that talks to ENet while the session runs.
// Each pass waits up to 1 ms for events outside any lock, then does everything else under the
// netplay mutex: events, the host's beacon, pings, load check, relay, silence and hash checks,
// the join time-out, and the outbox.
#include <algorithm>

#include "vessik/online/clock.hpp"
#include "vessik/online/lan.hpp"
#include "vessik/online/log.hpp"
#include "vessik/online/netplay_state.hpp"
#include "vessik/online/session.hpp"

namespace vessik::online {

namespace {

constexpr int64_t join_timeout_ns = 6 * ns_per_s;
constexpr int64_t silence_ns = 30 * ns_per_s;
// Rosters carry every slot's text to every machine: one goes out per pass at most, and not
// more often than this, however many changes a peer makes.
constexpr int64_t roster_gap_ns = 50 * ns_per_ms;
// Fifteen mismatching frames with no agreeing one between them end the race.
constexpr uint32_t mismatch_limit = 15;

NetplayState& s = netplay_state;

// Race player i takes part in frame `frame`: in the race, still connected, race not ended.
bool expected(int i, uint32_t frame) {
    return s.race_players[i].active && s.roster[i].connected && frame < s.end_frames[i];
}

void beacon_and_pings(int64_t now) {
    if (now - s.last_beacon_ns >= ns_per_s) {
        s.last_beacon_ns = now;
        send_beacon(build_beacon(s.lobby_name, s.port, active_slot_count(), s.max_players, s.race_settings,
                                 s.state != LobbyState::Lobby));
    }
    if (s.state != LobbyState::Lobby || now - s.last_ping_ns < ns_per_s) return;
    s.last_ping_ns = now;
    bool changed = false;
    for (int j = 1; j < roster_size; j++) {
        if (s.peers[j] == nullptr) continue;
        uint16_t ping = uint16_t(std::min<uint32_t>(s.peers[j]->roundTripTime, 9999));
        if (s.roster[j].ping_ms != ping) {
            s.roster[j].ping_ms = ping;
            changed = true;
        }
        copy_machine_fields(j);
    }
    if (changed) queue_roster();
}

void drop_silent_machines(int64_t now) {
    if (now - s.last_progress_ns <= silence_ns) return;
    uint32_t frame = s.next_frame;
    for (int i = 0; i < roster_size; i++) {
        int machine = s.roster[i].machine;
        if (machine == s.local_slot || !expected(i, frame) || s.inputs[i].count(frame) != 0 || s.peers[machine] == nullptr) {
            continue;
        }
        drop_machine(machine);
        log("[online] dropped player %d (no input for frame %u)\n", i + 1, frame);
    }
    s.last_progress_ns = now;
}

void relay(int64_t now) {
    while (s.started && !s.race_over && s.state == LobbyState::Racing) {
        uint32_t frame = s.next_frame;
        std::array<uint64_t, roster_size> records{};
        if (frame >= s.input_delay) {
            bool anyone = false;
            for (int i = 0; i < roster_size; i++) {
                if (!expected(i, frame)) continue;
                auto it = s.inputs[i].find(frame);
                if (it == s.inputs[i].end()) return drop_silent_machines(now);
                records[i] = it->second;
                anyone = true;
            }
            // With nobody left to wait for, every later frame would be complete at once and the
            // relay would never end: the race has nothing more to relay.
            if (!anyone) return;
        }
        for (auto& table : s.inputs) table.erase(frame);
        uint8_t flag = frame == s.resync_frame ? 1 : 0;
        if (flag) s.resync_frame = no_frame;
        Bytes message = start_message(MessageKind::RelayedInputs);
        put_u32(message, frame);
        put_u8(message, flag);
        for (uint64_t r : records) put_input(message, InputRecord::unpack(r));
        send_to_all_peers(1, message);
        s.relayed[frame] = records;
        s.resync_flags[frame] = flag;
        s.next_frame = frame + 1;
        s.last_progress_ns = now;
        s.cv.notify_all();
    }
}

// The race state of one machine kept differing from everyone else's, who agreed with the host:
// that machine leaves the race instead of stopping it for all.
void drop_out_of_step(int machine, uint32_t frame) {
    std::string name = s.roster[machine].name;
    log("[online] %s's race can't be held in step (frame %u): dropped\n", name.c_str(), frame);
    if (ENetPeer* peer = s.peers[machine]) {
        Bytes message = start_message(MessageKind::RaceStopped);
        put_str8(message, "The race couldn't be kept in step with your game, which seems to have set it up "
                          "differently. What differed is in the online folder of each game's data folder.");
        send_to_peer(peer, 0, message);
        if (s.enet_host != nullptr) enet_host_flush(s.enet_host);
    }
    drop_machine(machine);
}

void compare_hashes() {
    if (s.race_over) {
        s.hashes.clear();
        return;
    }
    // Rows far behind the relay will never be complete (a machine reported frames the others do
    // not hash): they are not kept.
    if (s.next_frame > frame_window) s.hashes.erase(s.hashes.begin(), s.hashes.lower_bound(s.next_frame - frame_window));
    for (auto it = s.hashes.begin(); it != s.hashes.end();) {
        uint32_t frame = it->first;
        const auto& row = it->second;
        int reference = -1;
        int mismatch = -1;
        bool complete = true;
        for (int i = 0; i < roster_size && complete; i++) {
            if (!expected(i, frame)) continue;
            if (!row[i].present) complete = false;
            else if (reference < 0) reference = i;
            else if (mismatch < 0 && row[i].hash != row[reference].hash) mismatch = i;
        }
        if (!complete) {
            ++it;
            continue;
        }
        if (mismatch < 0) {
            it = s.hashes.erase(it);
            s.mismatches = 0;
            s.mismatch_machine = -1;
            continue;
        }
        // Which machine differs: one only, against the host's own players, or several.
        int differing = -2;
        if (s.race_players[reference].machine == s.local_slot) {
            int one = -1;
            for (int i = 0; i < roster_size && one != -2; i++) {
                if (!expected(i, frame) || row[i].hash == row[reference].hash) continue;
                int machine = s.race_players[i].machine;
                one = one == -1 || one == machine ? machine : -2;
            }
            differing = one >= 0 ? one : -2;
        }
        s.mismatches++;
        s.mismatch_machine = s.mismatches == 1 || s.mismatch_machine == differing ? differing : -2;
        // The frame is dealt with: counted once, whatever the announcement does.
        s.hashes.erase(it);
        if (s.mismatches < mismatch_limit) {
            announce_resync("frame " + std::to_string(frame) + ": player " + std::to_string(mismatch + 1) +
                            "'s state differs");
            it = s.hashes.lower_bound(s.hash_start);
            continue;
        }
        if (s.mismatch_machine >= 0) {
            drop_out_of_step(s.mismatch_machine, frame);
            s.mismatches = 0;
            s.mismatch_machine = -1;
            it = s.hashes.lower_bound(s.hash_start);
            continue;
        }
        std::string name = s.roster[mismatch].name;
        log("[online] %s's race can't be held in step (frame %u)\n", name.c_str(), frame);
        stop_race_everywhere("The race couldn't be kept in step with " + name +
                             "'s game, which seems to have set it up differently. What differed is in the online "
                             "folder of each game's data folder.");
        s.hashes.clear();
        return;
    }
}

// Connections that never said Hello (or were refused and linger) give their place back.
void close_silent_connections(int64_t now) {
    for (PendingPeer& p : s.pending) {
        if (p.peer == nullptr || now - p.since_ns <= hello_deadline_ns) continue;
        enet_peer_disconnect_now(p.peer, 0);
        p = PendingPeer{};
        log("[online] closed a connection that sent no hello\n");
    }
}

void send_to_target(const OutboxMessage& m) {
    if (m.target == to_host) {
        send_to_peer(s.host_peer, m.channel, m.bytes);
    } else if (m.target == to_all) {
        send_to_all_peers(m.channel, m.bytes);
    } else if (m.target >= 0 && m.target < roster_size) {
        send_to_peer(s.peers[m.target], m.channel, m.bytes);
    }
}

void drain_outbox(int64_t now) {
    if (s.roster_pending && now - s.last_roster_ns >= roster_gap_ns) {
        s.roster_pending = 0;
        s.last_roster_ns = now;
        s.outbox.push_back(OutboxMessage{to_all, 0, build_roster()});
    }
    for (const OutboxMessage& m : s.outbox) send_to_target(m);
    s.outbox.clear();
}

void stop() {
    std::lock_guard lock(s.mutex);
    for (ENetPeer*& peer : s.peers) {
        if (peer != nullptr) enet_peer_disconnect_now(peer, 0);
        peer = nullptr;
    }
    if (s.host_peer != nullptr) enet_peer_disconnect_now(s.host_peer, 0);
    s.host_peer = nullptr;
    s.pending.fill(PendingPeer{});
    enet_host_flush(s.enet_host);
    enet_host_destroy(s.enet_host);
    s.enet_host = nullptr;
    send_final_beacon(build_beacon(s.lobby_name, s.port, 0, 0, s.race_settings, false));
}

} // namespace

void host_race_checks(int64_t now) {
    check_loaded();
    relay(now);
    compare_hashes();
    close_silent_connections(now);
}

void network_thread() {
    while (s.running.load()) {
        ENetEvent event;
        int got = enet_host_service(s.enet_host, &event, 1);
        std::lock_guard lock(s.mutex);
        LobbyState state_before = s.state;
        std::string status_before = s.status_text;
        if (got > 0) {
            read_packet(event);
            while (enet_host_check_events(s.enet_host, &event) > 0) read_packet(event);
        }
        int64_t now = now_ns();
        if (s.is_host) {
            beacon_and_pings(now);
            host_race_checks(now);
        } else if (s.state == LobbyState::Joining && now - s.connect_start_ns > join_timeout_ns) {
            s.status_text = "Couldn't reach the host. If they're on another network, they may need to forward UDP port " +
                            std::to_string(s.port) + " to their computer.";
            end_session();
            s.running.store(0);
        }
        drain_outbox(now);
        enet_host_flush(s.enet_host);
        if (s.state != state_before || s.status_text != status_before) notify_observer({SessionEventKind::Changed});
    }
    stop();
}

void queue_message(int32_t target, uint8_t channel, Bytes& bytes) {
    netplay_state.outbox.push_back(OutboxMessage{target, channel, std::move(bytes)});
    bytes.clear();
}

void queue_roster() { netplay_state.roster_pending = 1; }

Bytes build_roster() {
    Bytes message = start_message(MessageKind::Roster);
    put_roster(message, roster_copy());
    return message;
}

} // namespace vessik::online
