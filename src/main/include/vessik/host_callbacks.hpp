#pragma once
// The built-in game and the small host callbacks: the RSP task's microcode, the host names of
// game threads, and the error message box.
#include <cstdint>
#include <span>
#include <string>

#include "ozarur/callbacks.hpp"
#include "zarnik/game_registry.hpp"

namespace vessik {

inline constexpr const char* game_id = "vessik.n64.us";
inline constexpr const char* mod_game_id = "vessik";

// The one game this program runs, registered at start-up in table order.
std::span<const zarnik::GameEntry> builtin_game_table();

// The built-in game's pre-entry callback, on the Game Start Thread before the game's entry: the
// game starts on fresh game memory, so the program's natives forget what they kept of game
// memory before (heap blocks, added-car records, switches read once, remembered copies).
void game_start_natives_reset(uint8_t* rdram, ozarur::GameContext* context);

// RspCallbacks.get_rsp_microcode: the audio microcode for audio tasks; any other type prints
// "Unknown task: %u" and answers null.
ozarur::RspUcodeFunction* get_rsp_microcode_host(const ozarur::OSTask* task);

// ThreadsCallbacks.get_game_thread_name: "[Game] " and the record's thread id.
std::string game_thread_name_host(uint32_t thread);
// The game memory the thread names are read from (set once the runtime has reserved it).
void set_host_rdram(uint8_t* rdram);
uint8_t* host_rdram();

// ErrorCallbacks.message_box: prints "[ERROR] <text>" to standard output and, outside
// simulation mode, shows the box and returns once the user has closed it, on whichever thread
// raised it, so that a fatal error is read before the program ends.
void host_message_box(const char* text);

} // namespace vessik
