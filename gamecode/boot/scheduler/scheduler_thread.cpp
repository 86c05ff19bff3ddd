// The scheduler's creation, its thread and the handlers of its interrupt-queue messages.
#include "boot/os_calls.hpp"
#include "boot/scheduler/scheduler_calls.hpp"
#include "gamecode/boot/scheduler.hpp"
#include "ozarur/replacements.hpp"

using namespace gamecode;
using namespace gamecode::scheduler;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

extern "C" void scheduler_create_800007F0(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t stack_top = a_u32(ctx, reg::a1);
    uint32_t priority = a_u32(ctx, reg::a2);
    uint32_t video_mode = a_u32(ctx, reg::a3) & 0xFF;
    uint32_t retrace_interval = game_word(rdram, a_u32(ctx, reg::sp) + 16) & 0xFF;

    for (uint32_t field : {record::rsp_task, record::rdp_task, record::clients, record::frame_count,
                           record::audio_head, record::graphics_head, record::audio_tail, record::graphics_tail}) {
        game_word(rdram, s + field) = 0;
    }
    game_half(rdram, s + record::retrace_message) = 1;
    game_half(rdram, s + record::notice_message) = 4;
    os::create_mesg_queue(rdram, ctx, s + record::interrupt_queue, s + record::interrupt_array, 8);
    os::create_mesg_queue(rdram, ctx, s + record::command_queue, s + record::command_array, 8);

    set_args(ctx, 254);
    os::call(rdram, ctx, os::address::vi_setup_stub);
    set_args(ctx, globals::video_modes + 80 * video_mode);
    os::call(rdram, ctx, os::address::osViSetMode);
    set_args(ctx, 1);
    os::call(rdram, ctx, os::address::osViBlack);

    static constexpr uint32_t events[4][2] = {{4, message_rsp_done}, {9, message_rdp_done}, {14, message_notice},
                                              {0, message_new_tasks}};
    for (const auto& event : events) {
        set_args(ctx, event[0], s + record::interrupt_queue, event[1]);
        os::call(rdram, ctx, os::address::osSetEventMesg);
    }
    set_args(ctx, s + record::interrupt_queue, message_retrace, retrace_interval);
    os::call(rdram, ctx, os::address::osViSetEvent);

    os::create_thread(rdram, ctx, s + record::thread, 4, 0x800009EC, s, stack_top, priority);
    set_args(ctx, s + record::thread);
    ozarur::start_thread_if_stopped(rdram, ctx);
}

extern "C" void masked_list_insert(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t client = a_u32(ctx, reg::a1);
    uint32_t queue = a_u32(ctx, reg::a2);
    set_args(ctx, 1);
    os::call(rdram, ctx, os::address::osSetIntMask);
    uint32_t mask = v0_u32(ctx);
    game_word(rdram, client + 4) = queue;
    game_word(rdram, client) = game_word(rdram, s + record::clients);
    game_word(rdram, s + record::clients) = client;
    set_args(ctx, mask);
    os::call(rdram, ctx, os::address::osSetIntMask);
}

extern "C" void scheduler_command_queue_800009D4(uint8_t*, GameContext* ctx) {
    set_reg(ctx, reg::v0, a_u32(ctx, reg::a0) + record::command_queue);
}

extern "C" void scheduler_noop_800009DC(uint8_t*, GameContext*) {}
extern "C" void scheduler_noop_800009E4(uint8_t*, GameContext*) {}

extern "C" void scheduler_thread_800009EC(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x28);
    uint32_t slot = frame.address(0x20);
    for (;;) {
        os::recv_message(rdram, ctx, s + record::interrupt_queue, slot, 1);
        switch (game_word(rdram, slot)) {
        case message_retrace: {
            uint32_t per_retrace = game_word(rdram, globals::television_type) != 0 ? globals::retrace_time
                                                                                    : globals::retrace_time + 4;
            game_float(rdram, globals::running_time) += game_float(rdram, per_retrace);
            call_scheduler(rdram, ctx, scheduler_retrace_80000C74, s);
            break;
        }
        case message_rsp_done:
            call_scheduler(rdram, ctx, scheduler_rsp_done_80000E30, s);
            break;
        case message_rdp_done:
            stamp(rdram, ctx, globals::stamp_rdp_end);
            call_scheduler(rdram, ctx, scheduler_rdp_done_80000FC4, s);
            break;
        case message_notice: {
            uint32_t mode = game_word(rdram, globals::notice_mode);
            uint32_t first = game_word(rdram, globals::notice_values);
            uint32_t second = game_word(rdram, globals::notice_values + 4);
            game_word(rdram, mode + 0x30) = first;
            game_word(rdram, mode + 0x44) = first;
            game_word(rdram, mode + 0x2C) = second;
            game_word(rdram, mode + 0x40) = second;
            game_word(rdram, globals::notice_copies) = first;
            game_word(rdram, globals::notice_copies + 4) = second;
            for (uint32_t c = game_word(rdram, s + record::clients); c != 0; c = game_word(rdram, c)) {
                os::jam_message(rdram, ctx, game_word(rdram, c + 4), s + record::notice_message, 1);
            }
            break;
        }
        case message_new_tasks:
            add_submitted_tasks(rdram, ctx, s, slot);
            if (game_word(rdram, globals::audio_immediate) == 0) {
                game_word(rdram, s + record::audio_due) = 0;
            }
            choose_and_start(rdram, ctx, s);
            break;
        default:
            break;  // any other message is consumed and ignored
        }
    }
}

extern "C" void scheduler_retrace_80000C74(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t frames = game_word(rdram, s + record::frame_count) + 1;
    game_word(rdram, s + record::frame_count) = frames;
    {
        GameStackFrame frame(ctx, 0x28);
        add_submitted_tasks(rdram, ctx, s, frame.address(0x20));
    }
    uint32_t deferred = game_word(rdram, globals::deferred_framebuffer);
    // At most one deferred swap per two retraces.
    if (deferred != 0 && frames - game_word(rdram, globals::last_swap) >= 2) {
        set_args(ctx, deferred);
        os::call(rdram, ctx, os::address::osViSwapBuffer);
        game_word(rdram, globals::last_swap) = frames;
        game_word(rdram, globals::deferred_framebuffer) = 0;
    }
    if (game_word(rdram, s + record::audio_head) != 0 && game_word(rdram, globals::audio_immediate) == 0) {
        game_word(rdram, s + record::audio_due) = 1;
    }
    if (game_word(rdram, s + record::audio_due) != 0 && game_word(rdram, s + record::rsp_task) != 0) {
        call_scheduler(rdram, ctx, scheduler_task_yield_80001498, s);
    } else {
        choose_and_start(rdram, ctx, s);
    }
    // Retrace messages are not blocking: a client whose queue is full misses this one.
    for (uint32_t c = game_word(rdram, s + record::clients); c != 0; c = game_word(rdram, c)) {
        os::send_message(rdram, ctx, game_word(rdram, c + 4), s + record::retrace_message, 0);
    }
}

extern "C" void scheduler_rsp_done_80000E30(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t t = game_word(rdram, s + record::rsp_task);
    game_word(rdram, s + record::rsp_task) = 0;
    uint32_t yielded = 0;
    if (game_word(rdram, t + task::state) & 0x10) {
        set_args(ctx, t + task::rsp_task);
        os::call(rdram, ctx, os::address::task_yielded_stub);
        yielded = v0_u32(ctx);
    }
    if (yielded != 0) {
        game_word(rdram, t + task::state) |= 0x20;
        if ((game_word(rdram, t + task::flags) & 7) == 3) {
            game_word(rdram, t + task::next) = game_word(rdram, s + record::graphics_head);
            game_word(rdram, s + record::graphics_head) = t;
            if (game_word(rdram, s + record::graphics_tail) == 0) {
                game_word(rdram, s + record::graphics_tail) = t;
            }
        }
    } else {
        if (game_word(rdram, t + task::flags) & 0x40) {
            stamp(rdram, ctx, globals::stamp_rsp_end);
        }
        game_word(rdram, t + task::state) &= ~2u;
        call_scheduler(rdram, ctx, scheduler_task_done_8000114C, s, t);
    }
    choose_and_start(rdram, ctx, s);
}

extern "C" void scheduler_rdp_done_80000FC4(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t t = game_word(rdram, s + record::rdp_task);
    game_word(rdram, s + record::rdp_task) = 0;
    game_word(rdram, t + task::state) &= ~1u;
    call_scheduler(rdram, ctx, scheduler_task_done_8000114C, s, t);
    choose_and_start(rdram, ctx, s);
}
