// The per-frame driver's side of the lockstep: load report, this machine's controls, the wait
// for every race player's controls, state hashes, the host's state for a resync, the race end
// and the waiting texts. Game thread; each call takes the netplay mutex itself. Waits sleep on
// the netplay condition variable in short steps, so the online clock's time-outs hold.
#include <chrono>

#include "vessik/online/clock.hpp"
#include "vessik/online/netplay_state.hpp"
#include "vessik/online/session.hpp"

namespace vessik::online {

namespace {

NetplayState& s = netplay_state;
constexpr int64_t notice_ns = 3 * ns_per_s;
constexpr int64_t silence_ns = 30 * ns_per_s;

bool loading_or_racing() { return s.state == LobbyState::Loading || s.state == LobbyState::Racing; }

bool own_player(int i) { return s.race_players[i].active && s.race_players[i].machine == s.local_slot; }

void host_ended_first() {
    s.status_text = "The race ended on the host's game first.";
    s.race_over = 1;
}

bool timed_out(int64_t start, int timeout_ms) { return timeout_ms >= 0 && now_ns() - start >= int64_t(timeout_ms) * ns_per_ms; }

// The names of other machines' first players that `missing` picks, joined with ", ".
template <typename Missing>
std::string waiting_names(Missing missing) {
    std::string names;
    for (int i = 0; i < roster_size; i++) {
        const RosterSlot& slot = s.roster[i];
        if (!slot.active || !slot.connected || slot.machine == s.local_slot || slot.local_index != 0) continue;
        if (!s.race_players[i].active || !missing(i)) continue;
        names += (names.empty() ? "" : ", ") + slot.name;
    }
    return names;
}

} // namespace

bool lockstep_active() {
    std::lock_guard lock(s.mutex);
    return loading_or_racing() && !s.race_over;
}

uint32_t input_delay() {
    std::lock_guard lock(s.mutex);
    return s.input_delay;
}

void send_loaded(uint32_t start_hash, uint32_t track_hash, uint32_t cars_hash) {
    std::lock_guard lock(s.mutex);
    if (s.state != LobbyState::Loading || s.local_slot < 0) return;
    if (s.is_host) {
        for (int i = 0; i < roster_size; i++) {
            if (own_player(i)) s.load[i] = LoadReport{1, start_hash, track_hash, cars_hash};
        }
        return;
    }
    Bytes message = start_message(MessageKind::RaceLoaded);
    put_u32(message, start_hash);
    put_u32(message, track_hash);
    put_u32(message, cars_hash);
    queue_message(to_host, 0, message);
}

void send_inputs(uint32_t frame, const std::vector<InputRecord>& records) {
    std::lock_guard lock(s.mutex);
    if (!loading_or_racing() || s.local_slot < 0 || records.empty()) return;
    std::size_t count = std::min<std::size_t>(records.size(), max_local_players);
    if (s.is_host) {
        if (frame < s.next_frame) return;
        for (int i = 0; i < roster_size; i++) {
            if (own_player(i) && s.race_players[i].local_index < count) {
                s.inputs[i][frame] = records[s.race_players[i].local_index].pack();
            }
        }
        return;
    }
    Bytes message = start_message(MessageKind::Inputs);
    put_u32(message, frame);
    put_u8(message, uint8_t(count));
    for (std::size_t i = 0; i < count; i++) put_input(message, records[i]);
    queue_message(to_host, 1, message);
}

int wait_inputs(uint32_t frame, InputRecord (&out)[roster_size], int timeout_ms, uint8_t* resync_flag) {
    std::unique_lock lock(s.mutex);
    int64_t start = now_ns();
    if (!s.is_host) s.client_frame = frame;
    for (;;) {
        if (s.race_over || s.state == LobbyState::Offline) {
            s.waiting = 0;
            return 2;
        }
        auto it = s.relayed.find(frame);
        if (it != s.relayed.end() && s.started) {
            for (int i = 0; i < roster_size; i++) out[i] = InputRecord::unpack(it->second[i]);
            if (resync_flag != nullptr) {
                auto flag = s.resync_flags.find(frame);
                *resync_flag = flag != s.resync_flags.end() && (flag->second & 1) ? 1 : 0;
            }
            s.relayed.erase(s.relayed.begin(), it);
            s.resync_flags.erase(s.resync_flags.begin(), s.resync_flags.lower_bound(frame));
            s.waiting = 0;
            return 0;
        }
        if (frame >= s.last_frame) {
            host_ended_first();
            s.waiting = 0;
            return 2;
        }
        if (!s.waiting) {
            s.waiting = 1;
            s.wait_start_ns = start;
        }
        if (timed_out(start, timeout_ms)) return 1;
        s.cv.wait_for(lock, std::chrono::milliseconds(50));
    }
}

void send_hash(uint32_t frame, uint32_t hash) {
    std::lock_guard lock(s.mutex);
    if (s.state != LobbyState::Racing || s.local_slot < 0) return;
    if (s.is_host) {
        if (frame < s.hash_start) return;
        for (int i = 0; i < roster_size; i++) {
            if (own_player(i)) s.hashes[frame][i] = HashEntry{hash, 1};
        }
        return;
    }
    Bytes message = start_message(MessageKind::StateHash);
    put_u32(message, frame);
    put_u32(message, hash);
    queue_message(to_host, 0, message);
}

void send_state(uint32_t frame, std::vector<uint8_t> state) {
    std::lock_guard lock(s.mutex);
    if (!s.is_host || s.state != LobbyState::Racing) return;
    Bytes message = start_message(MessageKind::HostState);
    put_u32(message, frame);
    put_u32(message, uint32_t(state.size()));
    message.insert(message.end(), state.begin(), state.end());
    queue_message(to_all, 1, message);
}

int wait_state(uint32_t frame, std::vector<uint8_t>& out, int timeout_ms) {
    std::unique_lock lock(s.mutex);
    int64_t start = now_ns();
    for (;;) {
        if (s.race_over || s.state == LobbyState::Offline) return 2;
        auto it = s.host_states.find(frame);
        if (it != s.host_states.end()) {
            out = std::move(it->second);
            s.host_states.erase(s.host_states.begin(), std::next(it));
            return 0;
        }
        if (frame >= s.last_frame) {
            host_ended_first();
            return 2;
        }
        if (timed_out(start, timeout_ms)) return 1;
        s.cv.wait_for(lock, std::chrono::milliseconds(20));
    }
}

void end_race(uint32_t frame) {
    std::lock_guard lock(s.mutex);
    if (!loading_or_racing()) return;
    if (frame != no_frame && !s.race_over) {
        Bytes message = start_message(s.is_host ? MessageKind::LastFrame : MessageKind::RaceEnded);
        put_u32(message, frame);
        queue_message(s.is_host ? to_all : to_host, 1, message);
    }
    reset_race_sync();
    s.state = LobbyState::Lobby;
    s.host_menu_new = 0;
    for (RosterSlot& slot : s.roster) slot.lobby_status = 0;
    if (!s.is_host) return;
    for (int i = 1; i < roster_size; i++) {
        if (s.roster[i].active && !s.roster[i].connected) s.roster[i] = RosterSlot{};
    }
    queue_roster();
}

std::string waiting_text() {
    std::lock_guard lock(s.mutex);
    int64_t now = now_ns();
    if (s.state == LobbyState::Loading) {
        std::string names = s.is_host ? waiting_names([](int i) { return !s.load[i].loaded; }) : std::string();
        return names.empty() ? "Waiting for every player to load the race..." : "Waiting for " + names + " to load the race...";
    }
    bool notice = !s.notice.empty() && now - s.notice_ns < notice_ns;
    if (s.waiting && now - s.wait_start_ns > ns_per_s) {
        if (s.is_host) {
            uint32_t frame = s.next_frame;
            std::string names = waiting_names(
                [frame](int i) { return frame < s.end_frames[i] && s.inputs[i].count(frame) == 0; });
            if (!names.empty()) {
                int64_t left = std::max<int64_t>(0, (s.last_progress_ns + silence_ns - now) / ns_per_s);
                return "Waiting for " + names + "... (they leave the race in " + std::to_string(left) +
                       " s if their game doesn't answer)";
            }
        }
        return notice ? s.notice : "Waiting for the other players...";
    }
    return notice ? s.notice : std::string();
}

} // namespace vessik::online
