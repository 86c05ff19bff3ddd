// The scheduler's task lists: adding, choosing for the free coprocessors, starting, yielding
// and completing tasks, with the frame-buffer swap that a finished graphics task asks for.
#include "boot/os_calls.hpp"
#include "boot/scheduler/scheduler_calls.hpp"
#include "gamecode/boot/scheduler.hpp"

using namespace gamecode;
using namespace gamecode::scheduler;
using ozarur::game_dword;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t rsp_free = 2;
constexpr uint32_t rdp_free = 1;

uint32_t& field(uint8_t* rdram, uint32_t base, uint32_t offset) { return game_word(rdram, base + offset); }

bool swap_allowed(uint8_t* rdram, uint32_t s) {
    return field(rdram, s, record::frame_count) - game_word(rdram, globals::last_swap) >= 2;
}

void append(uint8_t* rdram, uint32_t s, uint32_t head, uint32_t tail, uint32_t t) {
    uint32_t last = field(rdram, s, tail);
    if (last != 0) {
        field(rdram, last, task::next) = t;
    } else {
        field(rdram, s, head) = t;
    }
    field(rdram, s, tail) = t;
}

// Takes the head of the graphics list off it.
void pop_graphics(uint8_t* rdram, uint32_t s, uint32_t g) {
    uint32_t next = field(rdram, g, task::next);
    field(rdram, s, record::graphics_head) = next;
    if (next == 0) {
        field(rdram, s, record::graphics_tail) = 0;
    }
}

} // namespace

extern "C" void scheduler_task_ready_8000109C(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t t = a_u32(ctx, reg::a1);
    uint32_t result = 0;
    if (t != 0) {
        os::call(rdram, ctx, os::address::osViGetCurrentFramebuffer);
        uint32_t current = v0_u32(ctx);
        os::call(rdram, ctx, os::address::osViGetNextFramebuffer);
        uint32_t next = v0_u32(ctx);
        // A swap still pending in the video interface, or a deferred swap not yet due, holds
        // graphics back.
        if (current == next && (game_word(rdram, globals::deferred_framebuffer) == 0 || swap_allowed(rdram, s))) {
            result = t;
        }
    }
    set_reg(ctx, reg::v0, result);
}

extern "C" void scheduler_task_done_8000114C(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t t = a_u32(ctx, reg::a1);
    if (field(rdram, t, task::state) & 3) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    os::send_message(rdram, ctx, field(rdram, t, task::reply_queue), field(rdram, t, task::reply_message), 1);
    if (field(rdram, t, task::rsp_task) == task::type_graphics) {
        game_half(rdram, globals::graphics_pending) -= 1;
        uint32_t flags = field(rdram, t, task::flags);
        if ((flags & 0x40) && (flags & 0x20)) {
            if (swap_allowed(rdram, s)) {
                game_word(rdram, globals::last_swap) = field(rdram, s, record::frame_count);
                set_args(ctx, field(rdram, t, task::framebuffer));
                os::call(rdram, ctx, os::address::osViSwapBuffer);
            } else {
                game_word(rdram, globals::deferred_framebuffer) = field(rdram, t, task::framebuffer);
            }
            game_word(rdram, globals::swap_done) = 1;
        }
    }
    set_reg(ctx, reg::v0, 1);
}

extern "C" void scheduler_task_add_80001268(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t t = a_u32(ctx, reg::a1);
    if (field(rdram, t, task::rsp_task) == task::type_audio) {
        append(rdram, s, record::audio_head, record::audio_tail, t);
        if (game_word(rdram, globals::audio_immediate) != 0) {
            field(rdram, s, record::audio_due) = 1;
        }
    } else {
        append(rdram, s, record::graphics_head, record::graphics_tail, t);
    }
    field(rdram, t, task::next) = 0;
    field(rdram, t, task::state) = field(rdram, t, task::flags) & 3;
}

extern "C" void scheduler_task_start_80001320(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t rsp = a_u32(ctx, reg::a1);
    uint32_t rdp = a_u32(ctx, reg::a2);
    if (rsp != 0) {
        if (field(rdram, rsp, task::rsp_task) != task::type_audio && game_word(rdram, globals::audio_immediate) == 0 &&
            game_word(rdram, globals::swap_done) != 0) {
            game_word(rdram, globals::swap_done) = 0;
            stamp(rdram, ctx, globals::stamp_graphics_start);
        }
        os::call(rdram, ctx, os::address::task_prepare_stub);
        field(rdram, rsp, task::state) &= ~0x30u;
        set_args(ctx, rsp + task::rsp_task);
        os::call(rdram, ctx, os::address::task_load_stub);
        set_args(ctx, rsp + task::rsp_task);
        os::call(rdram, ctx, os::address::osSpTaskStartGo);
        field(rdram, s, record::rsp_task) = rsp;
        if (rsp == rdp) {
            field(rdram, s, record::rdp_task) = rdp;
        }
    }
    if (rdp != 0 && rdp != rsp) {
        uint64_t size = game_dword(rdram, field(rdram, rdp, task::output_size));
        set_args(ctx, field(rdram, rdp, task::output_buffer), 0, uint32_t(size >> 32), uint32_t(size));
        os::call(rdram, ctx, os::address::rdp_buffer_stub);
        field(rdram, s, record::rdp_task) = rdp;
    }
}

extern "C" void scheduler_task_yield_80001498(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t t = field(rdram, s, record::rsp_task);
    if (field(rdram, t, task::rsp_task) == task::type_graphics) {
        field(rdram, t, task::state) |= 0x10;
        os::call(rdram, ctx, os::address::task_yield_stub);
    }
}

extern "C" void scheduler_task_pick_800014F8(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t rsp_word = a_u32(ctx, reg::a1);
    uint32_t rdp_word = a_u32(ctx, reg::a2);
    uint32_t free = a_u32(ctx, reg::a3);
    uint32_t avail = free;
    uint32_t g = field(rdram, s, record::graphics_head);
    uint32_t a = field(rdram, s, record::audio_head);

    if (field(rdram, s, record::audio_due) != 0 && (avail & rsp_free)) {
        if (g != 0 && (field(rdram, g, task::flags) & 0x10)) {
            game_word(rdram, rsp_word) = g;
            avail &= ~rsp_free;
        } else {
            game_word(rdram, rsp_word) = a;
            avail &= ~rsp_free;
            field(rdram, s, record::audio_due) = 0;
            uint32_t next = field(rdram, a, task::next);
            field(rdram, s, record::audio_head) = next;
            if (next == 0) {
                field(rdram, s, record::audio_tail) = 0;
            }
        }
    } else if (call_scheduler(rdram, ctx, scheduler_task_ready_8000109C, s, g) != 0) {
        uint32_t kind = field(rdram, g, task::flags) & 7;
        uint32_t state = field(rdram, g, task::state);
        if (kind == 2 || kind == 6 || kind == 7) {
            // The RSP part first, then the RDP part; the task leaves the list with the latter.
            if (state & 2) {
                if (avail & rsp_free) {
                    game_word(rdram, rsp_word) = g;
                    avail &= ~rsp_free;
                }
            } else if ((state & 1) && (avail & rdp_free)) {
                game_word(rdram, rdp_word) = g;
                avail &= ~rdp_free;
                pop_graphics(rdram, s, g);
            }
        } else if (kind == 3 && (state & 0x20)) {
            if (avail & rsp_free) {
                game_word(rdram, rsp_word) = g;
                avail &= ~rsp_free;
                if (state & 1) {
                    game_word(rdram, rdp_word) = g;
                    avail &= ~rdp_free;
                }
                pop_graphics(rdram, s, g);
            }
        } else if (kind == 3) {
            // Both processors at once, only when both are free.
            if (avail == (rsp_free | rdp_free)) {
                game_word(rdram, rdp_word) = g;
                game_word(rdram, rsp_word) = g;
                avail = 0;
                pop_graphics(rdram, s, g);
            }
        }
        // Kinds 1, 4 and 5 are never started from the graphics list and hold it back.
    }
    if (avail != free) {
        avail = call_scheduler(rdram, ctx, scheduler_task_pick_800014F8, s, rsp_word, rdp_word, avail);
    }
    set_reg(ctx, reg::v0, avail);
}
