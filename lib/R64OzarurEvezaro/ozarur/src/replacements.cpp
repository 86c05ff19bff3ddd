// Replacements of the console's thread, queue, event, video, signal-processor and timer
// routines: thin adapters from the game's registers onto the runtime.
#include "ozarur/replacements.hpp"

#include "ozarur/clock.hpp"
#include "ozarur/events.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/threads.hpp"
#include "ozarur/timers.hpp"

namespace ozarur {

namespace {
uint32_t a(const GameContext* ctx, int n) { return arg_u32(*ctx, reg::a0 + n); }
// The n-th stack argument word (the fifth argument is stack word 0, at sp+16).
uint32_t stack_arg(uint8_t* rdram, const GameContext* ctx, int n) {
    return game_word(rdram, arg_u32(*ctx, reg::sp) + 16 + uint32_t(n) * 4);
}
uint64_t pair(uint32_t high, uint32_t low) { return (uint64_t(high) << 32) | low; }
} // namespace

void osInitialize_zarnik(uint8_t*, GameContext*) {}

void osCreateThread_zarnik(uint8_t* rdram, GameContext* ctx) {
    create_thread(rdram, a(ctx, 0), int32_t(a(ctx, 1)), a(ctx, 2), a(ctx, 3), stack_arg(rdram, ctx, 0),
                  int32_t(stack_arg(rdram, ctx, 1)));
}

void osSetThreadPri_zarnik(uint8_t* rdram, GameContext* ctx) { set_thread_priority(rdram, a(ctx, 0), int32_t(a(ctx, 1))); }

void osGetThreadPri_zarnik(uint8_t* rdram, GameContext* ctx) {
    set_result(*ctx, uint32_t(get_thread_priority(rdram, a(ctx, 0))));
}

void osDestroyThread_zarnik(uint8_t* rdram, GameContext* ctx) { destroy_thread(rdram, a(ctx, 0)); }

void osStopThread_zarnik(uint8_t* rdram, GameContext* ctx) {
    GameAddress thread = a(ctx, 0);
    if (thread == 0 || thread == current_game_thread()) {
        // Nothing in the system releases a stopped thread again.
        block_current_thread(rdram);
    }
}

void osCreateMesgQueue_zarnik(uint8_t* rdram, GameContext* ctx) {
    create_mesg_queue(rdram, a(ctx, 0), a(ctx, 1), int32_t(a(ctx, 2)));
}

void osRecvMesg_zarnik(uint8_t* rdram, GameContext* ctx) {
    set_result(*ctx, uint32_t(recv_message(rdram, a(ctx, 0), a(ctx, 1), a(ctx, 2))));
}

void osSendMesg_zarnik(uint8_t* rdram, GameContext* ctx) {
    set_result(*ctx, uint32_t(send_message(rdram, a(ctx, 0), a(ctx, 1), a(ctx, 2))));
}

void osJamMesg_zarnik(uint8_t* rdram, GameContext* ctx) {
    set_result(*ctx, uint32_t(jam_message(rdram, a(ctx, 0), a(ctx, 1), a(ctx, 2))));
}

void osSetEventMesg_zarnik(uint8_t*, GameContext* ctx) { set_event_message(a(ctx, 0), a(ctx, 1), a(ctx, 2)); }
void osSetIntMask_zarnik(uint8_t*, GameContext*) {}

void osViSetEvent_zarnik(uint8_t*, GameContext* ctx) { vi_set_event(a(ctx, 0), a(ctx, 1), int32_t(a(ctx, 2))); }
void osViSetMode_zarnik(uint8_t* rdram, GameContext* ctx) { vi_set_mode(rdram, a(ctx, 0)); }
void osViBlack_zarnik(uint8_t*, GameContext* ctx) { vi_black((a(ctx, 0) & 0xFF) != 0); }
void osViSwapBuffer_zarnik(uint8_t*, GameContext* ctx) { vi_swap_buffer(a(ctx, 0)); }
void osViSetSpecialFeatures_zarnik(uint8_t*, GameContext* ctx) { vi_set_special_features(a(ctx, 0)); }
void osViGetCurrentFramebuffer_zarnik(uint8_t*, GameContext* ctx) { set_result(*ctx, vi_current_framebuffer()); }
void osViGetNextFramebuffer_zarnik(uint8_t*, GameContext* ctx) { set_result(*ctx, vi_next_framebuffer()); }
void vi_setup_stub_800067E0(uint8_t*, GameContext*) {}

void osSpTaskStartGo_zarnik(uint8_t* rdram, GameContext* ctx) { submit_rsp_task(rdram, a(ctx, 0)); }
void task_prepare_stub_80007220(uint8_t*, GameContext*) {}
void task_load_stub_8000736C(uint8_t*, GameContext*) {}
void task_yield_stub_800075F0(uint8_t*, GameContext*) {}
void task_yielded_stub_80007120(uint8_t*, GameContext* ctx) { set_result(*ctx, 0); }
void rdp_buffer_stub_80007540(uint8_t*, GameContext*) {}

void osGetCount_zarnik(uint8_t*, GameContext* ctx) { set_result(*ctx, get_count()); }

void osGetTime_zarnik(uint8_t*, GameContext* ctx) {
    uint64_t time = get_time();
    set_gpr32(*ctx, reg::v0, uint32_t(time >> 32));
    set_gpr32(*ctx, reg::v1, uint32_t(time));
}

void osSetTimer_zarnik(uint8_t* rdram, GameContext* ctx) {
    uint64_t countdown = pair(a(ctx, 2), a(ctx, 3));
    uint64_t interval = pair(stack_arg(rdram, ctx, 0), stack_arg(rdram, ctx, 1));
    set_result(*ctx, uint32_t(set_timer(rdram, a(ctx, 0), countdown, interval, stack_arg(rdram, ctx, 2),
                                        stack_arg(rdram, ctx, 3))));
}

void osVirtualToPhysical_zarnik(uint8_t*, GameContext* ctx) { set_result(*ctx, virtual_to_physical(a(ctx, 0))); }
void osInvalICache_zarnik(uint8_t*, GameContext*) {}
void osInvalDCache_zarnik(uint8_t*, GameContext*) {}
void pak_buffer_stub_800100E0(uint8_t*, GameContext*) {}

void stub_80010480(uint8_t*, GameContext*) {}
void stub_800104A0(uint8_t*, GameContext*) {}
void stub_80011C20(uint8_t*, GameContext*) {}
void zero_stub_8000F720(uint8_t*, GameContext* ctx) { set_result(*ctx, 0); }

void start_thread_if_stopped(uint8_t* rdram, GameContext* ctx) {
    GameAddress thread = a(ctx, 0);
    if (game_half(rdram, thread + thread_record::state) == 0) {
        start_thread(rdram, thread);
    }
}

void stop_thread_hook(uint8_t* rdram, GameContext* ctx) {
    GameAddress thread = a(ctx, 0);
    if (thread == 0 || thread == current_game_thread()) {
        osStopThread_zarnik(rdram, ctx);
    }
}

void pak_query_stub(uint8_t*, GameContext* ctx) { set_result(*ctx, 1); }

} // namespace ozarur
