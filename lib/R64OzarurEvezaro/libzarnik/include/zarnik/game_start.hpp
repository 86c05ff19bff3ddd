#pragma once
// Starting the chosen game's threads: how a game thread runs its entry function, and the
// launcher's request to start a game.
#include <cstdint>
#include <string>

#include "zarnik/save_type.hpp"

namespace zarnik {

// Runs a game thread's entry function in a fresh context: sp and a0 set, FR = 0, the game
// entry's thread-start callback first. Throws std::bad_optional_access when no game was chosen.
void run_thread_function(uint8_t* rdram, uint32_t entry, uint32_t stack_pointer, uint32_t argument);

// Called by the launcher: records the game and mode, wakes the Game Start Thread and tells the
// mod context the game mode.
void request_game_start(const std::string& game_id, const std::string& game_mode_id);

// The running game's save type, stored when the game starts.
void set_save_type(SaveType type);
SaveType get_save_type();
// Whether the running game's save memory is reached through the SRAM window (types 3 and 5).
bool is_sram_save();

} // namespace zarnik
