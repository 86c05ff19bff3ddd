// Main-segment routines that other parts of the program rely on in their smallest form, until
// their own translation replaces them.
#include "gamecode/main_d/main_segment_d.hpp"

extern "C" void saved_registers_call_target(uint8_t*, ozarur::GameContext*) {}

#include "gamecode/boot/entry.hpp"
#include "gamecode/boot/library.hpp"
#include "gamecode/game_calls.hpp"
#include "ozarur/replacements.hpp"

using namespace gamecode;

extern "C" void thread7_entry_800B03D8(uint8_t* rdram, GameContext* ctx) {
    set_args(ctx, 0);
    fpu_rounding_mode_set(rdram, ctx);
}

// Starts thread 7 and then follows the scheduler's retraces on the main thread's client queue.
extern "C" void game_main_800B4EB0(uint8_t* rdram, GameContext* ctx) {
    set_args(ctx, boot::thread7);
    ozarur::start_thread_if_stopped(rdram, ctx);
    for (;;) {
        set_args(ctx, boot::main_client_queue, 0, 1);
        call_by_address(rdram, ctx, 0x800066A0);
    }
}
