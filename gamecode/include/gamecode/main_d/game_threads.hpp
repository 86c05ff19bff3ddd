#pragma once
// The game's spine: the boot main thread's body (`main_thread_scheduler`), which starts the
// game's threads and then schedules frames on retraces, submitting each finished frame as a
// graphics task; and the game-loop thread (id 7), which computes one frame per pass.
//
// Handshake (plain bytes, each written by one side): the loop sets `frame_done_pending` and
// sends the frame-done message, clears `game_busy` and waits on `frame_start_queue`; the
// scheduler, at a retrace while the loop waits, sets `frame_start_pending` and sends the frame
// start; the loop takes it, sets `game_busy` and clears `frame_start_pending`.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(main_thread_scheduler_800B4EB0);     // a0 the boot main thread's argument; never returns
GAMECODE_ROUTINE(graphics_task_submit_800B4214);      // a0 the task record of the frame
GAMECODE_ROUTINE(frame_timing_reset_800AF30C);        // f0 = 0.0
GAMECODE_ROUTINE(game_thread_entry_800B03D8);         // never returns
GAMECODE_ROUTINE(game_loop_800B0228);                 // never returns

namespace gamecode::main_d {

// One pass of `game_loop` (its once-only resets excluded), for the benchmark of a frame.
void game_loop_pass(uint8_t* rdram, ozarur::GameContext* ctx);

// Thread records the scheduler creates.
inline constexpr uint32_t loader_thread = 0x800D1DF8;
inline constexpr uint32_t music_thread = 0x800D2738;
inline constexpr uint32_t controller_thread = 0x800D1FB0;
inline constexpr uint32_t rumble_thread = 0x800D2480;

} // namespace gamecode::main_d
