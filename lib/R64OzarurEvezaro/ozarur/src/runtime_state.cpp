#include "ozarur/runtime_state.hpp"

#include <mutex>
#include <semaphore>

namespace ozarur {

namespace {
struct RuntimeState {
    std::atomic<bool> exit_flag{false};
    std::atomic<uint32_t> game_status{uint32_t(GameStatus::waiting)};
    std::mutex current_game_mutex;  // chosen_game_id, game_mode_id
    std::optional<std::string> chosen_game_id;
    std::string game_mode_id;
    std::mutex version_mutex;
    ProjectVersion version;
    std::counting_semaphore<> stop_semaphore{0};
};
RuntimeState g_state;
} // namespace

bool exit_requested() { return g_state.exit_flag.load(); }

void request_exit() {
    g_state.exit_flag.store(true);
    uint32_t expected = uint32_t(GameStatus::waiting);
    g_state.game_status.compare_exchange_strong(expected, uint32_t(GameStatus::exit_before_start));
    g_state.game_status.notify_all();
    std::lock_guard lock(g_state.current_game_mutex);
    g_state.chosen_game_id.reset();
}

GameStatus game_status() { return GameStatus(g_state.game_status.load()); }
bool is_game_started() { return game_status() != GameStatus::waiting; }

GameStatus wait_for_start_request() {
    g_state.game_status.wait(uint32_t(GameStatus::waiting));
    return game_status();
}

void set_start_request(const std::string& game_id, const std::string& game_mode_id) {
    std::lock_guard lock(g_state.current_game_mutex);
    g_state.game_mode_id = game_mode_id;
    g_state.chosen_game_id = game_id;
    g_state.game_status.exchange(uint32_t(GameStatus::start_requested));
    g_state.game_status.notify_all();
}

void reset_start_request() {
    g_state.game_status.store(uint32_t(GameStatus::waiting));
    g_state.game_status.notify_all();
}

std::string get_chosen_game_id() {
    std::lock_guard lock(g_state.current_game_mutex);
    return g_state.chosen_game_id.value();
}

std::optional<std::string> chosen_game_id() {
    std::lock_guard lock(g_state.current_game_mutex);
    return g_state.chosen_game_id;
}

std::string get_game_mode_id() {
    std::lock_guard lock(g_state.current_game_mutex);
    return g_state.game_mode_id;
}

void set_project_version(const ProjectVersion& version) {
    std::lock_guard lock(g_state.version_mutex);
    g_state.version = version;
}

ProjectVersion get_project_version() {
    std::lock_guard lock(g_state.version_mutex);
    return g_state.version;
}

void signal_stop_semaphore() { g_state.stop_semaphore.release(); }
void wait_stop_semaphore() { g_state.stop_semaphore.acquire(); }

void reset_runtime_state_for_tests() {
    g_state.exit_flag.store(false);
    g_state.game_status.store(uint32_t(GameStatus::waiting));
    std::lock_guard lock(g_state.current_game_mutex);
    g_state.chosen_game_id.reset();
    g_state.game_mode_id.clear();
}

} // namespace ozarur
