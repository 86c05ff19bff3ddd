#pragma once
// The runtime's small process-wide state: whether the program is ending, whether a game was
// asked to start, which game, and the program's version.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "ozarur/callbacks.hpp"

namespace ozarur {

enum class GameStatus : uint32_t {
    waiting = 0,        // no start request yet
    start_requested = 1, // and then running
    exit_before_start = 2,
};

// Set once, never cleared; every runtime loop reads it.
bool exit_requested();
// Sets the exit flag, turns a still-waiting status into exit_before_start and clears the
// chosen game. Safe from any thread.
void request_exit();

GameStatus game_status();
bool is_game_started();
// Blocks while the status is `waiting`; returns the status that ended the wait.
GameStatus wait_for_start_request();
// Stores the chosen game and mode and moves the status to start_requested, waking waiters.
// The caller holding the current-game lock ordering (see `current_game_mutex`) tells the mod
// context afterwards.
void set_start_request(const std::string& game_id, const std::string& game_mode_id);
// A start that failed before the game ran (a mod-loading error): back to waiting.
void reset_start_request();

// Copies, taken under the current-game mutex. `get_chosen_game_id` throws
// std::bad_optional_access when no game was chosen.
std::string get_chosen_game_id();
std::optional<std::string> chosen_game_id();
std::string get_game_mode_id();

void set_project_version(const ProjectVersion& version);
ProjectVersion get_project_version();

// Signalled once by the runtime's main loop when it has left; the Gfx Thread waits for it
// before it shuts the renderer down.
void signal_stop_semaphore();
void wait_stop_semaphore();

// Clears everything above (tests only: the exit flag is otherwise never cleared).
void reset_runtime_state_for_tests();

} // namespace ozarur
