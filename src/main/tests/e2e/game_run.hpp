#pragma once
// The end-to-end executable's game run: the real boot and the game's flow on the synthetic
// cartridge, with stand-ins at the game addresses of routines not translated yet, under the
// VI-driven clock. The run prints what it checks as "[e2e] ..." lines on standard output (a
// failed check as "[e2e] FAIL ...") and ends the program after `run_frames` frames
// ("VESSIK_E2E_FRAMES" sets another count).
#include <cstdint>
#include <span>

#include "ozarur/game_context.hpp"

namespace vessik::e2e {

inline constexpr uint32_t run_frames = 600;
// The frame whose controller input holds START on port 0 (three frames long).
inline constexpr uint32_t start_press_frame = 400;

// The stand-ins of the main segment and the front-end overlay, by game address.
struct StandIn {
    uint32_t vram;
    ozarur::GameFunction* function;
};
std::span<const StandIn> stand_ins();

// The e2e game's pre-entry callback: the program's own reset, the stand-ins in the section
// table, the VI-driven clock, the frame-keyed input, and a PAL console with
// "VESSIK_E2E_TELEVISION=pal".
void prepare_game_run(uint8_t* rdram, ozarur::GameContext* context);

// The state probe at the top of each pass (false once the run is over: the pass waits for the
// program's end) and the frame's checks once it has started; both from the frame-sync stand-in.
bool frame_probe(uint8_t* rdram, uint32_t frame);
void frame_checks(uint8_t* rdram, uint32_t frame);
uint32_t current_frame();
void report(const char* format, ...);

} // namespace vessik::e2e
