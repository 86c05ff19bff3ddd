// The main segment's routines that the boot segment relies on, in their smallest form.
#include "boot/os_calls.hpp"
#include "gamecode/boot/entry.hpp"
#include "gamecode/boot/library.hpp"
#include "gamecode/main_d/main_segment_d.hpp"
#include "ozarur/replacements.hpp"

using namespace gamecode;
using ozarur::game_word;

extern "C" void top_alloc_800AF36C(uint8_t* rdram, GameContext* ctx) {
    // No limit check: the caller reads its block's address from the pointer word.
    uint32_t size = (a_u32(ctx, reg::a0) + 15) & ~15u;
    game_word(rdram, main_d::top_pointer) -= size;
    set_reg(ctx, reg::v0, main_d::top_pointer);
}

extern "C" void top_reset_800AF358(uint8_t* rdram, GameContext*) {
    game_word(rdram, main_d::top_pointer) = game_word(rdram, main_d::top_saved);
}

extern "C" void saved_registers_call_target(uint8_t*, GameContext*) {}

extern "C" void thread7_entry_800B03D8(uint8_t* rdram, GameContext* ctx) {
    set_args(ctx, 0);
    fpu_rounding_mode_set(rdram, ctx);
}

// Starts thread 7 and then follows the scheduler's retraces on the main thread's client queue,
// the frame pace on which the game's main loop runs.
extern "C" void game_main_800B4EB0(uint8_t* rdram, GameContext* ctx) {
    set_args(ctx, boot::thread7);
    ozarur::start_thread_if_stopped(rdram, ctx);
    for (;;) {
        os::recv_message(rdram, ctx, boot::main_client_queue, 0, 1);
    }
}
