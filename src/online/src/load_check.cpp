// The host's decision on the race's load reports: machines that stay silent for three minutes
// are dropped, a different track stops the race, different cars are logged, a different start is
// repaired by a resync, and otherwise the race starts for everyone.
#include <cinttypes>
#include <cstdio>

#include "vessik/online/clock.hpp"
#include "vessik/online/log.hpp"
#include "vessik/online/netplay_state.hpp"

namespace vessik::online {

namespace {

constexpr int64_t load_timeout_ns = 180 * ns_per_s;

} // namespace

void check_loaded() {
    NetplayState& s = netplay_state;
    if (s.state != LobbyState::Loading || s.started || s.race_over) return;
    auto counted = [&](int i) { return s.race_players[i].active && s.roster[i].connected; };
    if (now_ns() - s.race_setup_ns > load_timeout_ns) {
        for (int i = 0; i < roster_size; i++) {
            int machine = s.roster[i].machine;
            if (machine == s.local_slot || !counted(i) || s.load[i].loaded || s.peers[machine] == nullptr) continue;
            drop_machine(machine);
            log("[online] dropped player %d (didn't load the race)\n", i + 1);
            queue_roster();
        }
    }
    int reference = -1;
    for (int i = 0; i < roster_size; i++) {
        if (!counted(i)) continue;
        if (!s.load[i].loaded) return;
        if (reference < 0 || (s.race_players[reference].machine != s.local_slot && s.race_players[i].machine == s.local_slot)) {
            reference = i;
        }
    }
    if (reference >= 0) {
        const LoadReport& ref = s.load[reference];
        for (int i = 0; i < roster_size; i++) {
            if (!counted(i) || s.race_players[i].machine == s.race_players[reference].machine) continue;
            const LoadReport& r = s.load[i];
            if (r.cars_hash != ref.cars_hash) {
                log("[online] player %d set the cars up differently (cars %08X, host %08X): they take the host's at the "
                    "first resync\n", i + 1, r.cars_hash, ref.cars_hash);
            }
            if (r.track_hash != ref.track_hash) {
                std::string text = "The race couldn't start: " + s.roster[i].name + "'s game loaded a different track than " +
                                   s.roster[reference].name +
                                   "'s (for a custom track: other files of it; for another game's track: another copy of "
                                   "that game's ROM). Everyone needs the same track files.";
                log("[online] %s (track %08X/%08X, cars %08X/%08X)\n", text.c_str(), r.track_hash, ref.track_hash,
                    r.cars_hash, ref.cars_hash);
                stop_race_everywhere(text);
                return;
            }
        }
    }
    int first = -1;
    for (int i = 0; i < roster_size; i++) {
        if (!counted(i)) continue;
        if (first < 0) {
            first = i;
        } else if (s.load[i].start_hash != s.load[first].start_hash) {
            char reason[96];
            std::snprintf(reason, sizeof reason, "player %d loaded a different start (%08X, expected %08X)", i + 1,
                          s.load[i].start_hash, s.load[first].start_hash);
            announce_resync(reason);
        }
    }
    s.started = 1;
    s.state = LobbyState::Racing;
    s.last_progress_ns = now_ns();
    send_to_all_peers(0, start_message(MessageKind::RaceStart));
    s.cv.notify_all();
}

} // namespace vessik::online
