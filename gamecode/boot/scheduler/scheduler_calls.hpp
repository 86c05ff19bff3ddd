#pragma once
// Steps the scheduler's routines share: calls of its own routines, time stamps, taking
// submitted tasks from the command queue, and "choose and start".
#include "boot/os_calls.hpp"
#include "gamecode/boot/scheduler.hpp"

namespace gamecode::scheduler {

inline uint32_t call_scheduler(uint8_t* rdram, GameContext* ctx, GameFunction* routine, uint32_t s,
                               uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0) {
    set_args(ctx, s, a1, a2, a3);
    routine(rdram, ctx);
    return v0_u32(ctx);
}

// The low word of (time - time base) into `address`.
inline void stamp(uint8_t* rdram, GameContext* ctx, uint32_t address) {
    uint64_t now = os::get_time(rdram, ctx);
    ozarur::game_word(rdram, address) = uint32_t(now - ozarur::game_dword(rdram, globals::time_base));
}

// Every task waiting in the command queue goes to its list.
inline void add_submitted_tasks(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t slot) {
    while (os::recv_message(rdram, ctx, s + record::command_queue, slot, 0) != -1) {
        call_scheduler(rdram, ctx, scheduler_task_add_80001268, s, ozarur::game_word(rdram, slot));
    }
}

// Offers the free coprocessors to the lists and starts what was chosen.
inline void choose_and_start(uint8_t* rdram, GameContext* ctx, uint32_t s) {
    uint32_t free = (ozarur::game_word(rdram, s + record::rsp_task) == 0 ? 2u : 0u) |
                    (ozarur::game_word(rdram, s + record::rdp_task) == 0 ? 1u : 0u);
    GameStackFrame frame(ctx, 0x28);
    uint32_t rsp = frame.address(0x20);
    uint32_t rdp = frame.address(0x24);
    ozarur::game_word(rdram, rsp) = 0;
    ozarur::game_word(rdram, rdp) = 0;
    if (call_scheduler(rdram, ctx, scheduler_task_pick_800014F8, s, rsp, rdp, free) != free) {
        call_scheduler(rdram, ctx, scheduler_task_start_80001320, s, ozarur::game_word(rdram, rsp),
                       ozarur::game_word(rdram, rdp));
    }
}

} // namespace gamecode::scheduler
