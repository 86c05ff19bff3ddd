#pragma once
// Calls of the console's system routines from the boot segment's translated code. They go
// through the function lookup to the runtime's replacements at the routines' game addresses,
// as the game's own calls do, with the arguments in the registers and stack words the
// replacements read.
#include <cstdint>

#include "gamecode/game_calls.hpp"

namespace gamecode::os {

namespace address {
inline constexpr uint32_t osInitialize = 0x80005B90;
inline constexpr uint32_t osCreateThread = 0x80005E80;
inline constexpr uint32_t osSetThreadPri = 0x800062B0;
inline constexpr uint32_t osCreateMesgQueue = 0x80006390;
inline constexpr uint32_t osRecvMesg = 0x800066A0;
inline constexpr uint32_t osSendMesg = 0x80006FD0;
inline constexpr uint32_t osJamMesg = 0x80006E30;
inline constexpr uint32_t osSetEventMesg = 0x80006C20;
inline constexpr uint32_t osSetIntMask = 0x80006D00;
inline constexpr uint32_t osViSetEvent = 0x80006C90;
inline constexpr uint32_t osViSetMode = 0x80006B40;
inline constexpr uint32_t osViBlack = 0x80006BB0;
inline constexpr uint32_t osViSwapBuffer = 0x80006F80;
inline constexpr uint32_t osViGetCurrentFramebuffer = 0x800071A0;
inline constexpr uint32_t osViGetNextFramebuffer = 0x800071E0;
inline constexpr uint32_t vi_setup_stub = 0x800067E0;
inline constexpr uint32_t osSpTaskStartGo = 0x800074FC;
inline constexpr uint32_t task_prepare_stub = 0x80007220;
inline constexpr uint32_t task_load_stub = 0x8000736C;
inline constexpr uint32_t task_yield_stub = 0x800075F0;
inline constexpr uint32_t task_yielded_stub = 0x80007120;
inline constexpr uint32_t rdp_buffer_stub = 0x80007540;
inline constexpr uint32_t osGetTime = 0x80006DA0;
inline constexpr uint32_t osInvalICache = 0x800063C0;
inline constexpr uint32_t osInvalDCache = 0x80006440;
inline constexpr uint32_t pi_manager_stub = 0x80006120;
inline constexpr uint32_t osPiStartDma = 0x80006590;
} // namespace address

inline void call(uint8_t* rdram, GameContext* ctx, uint32_t routine) { call_by_address(rdram, ctx, routine); }

inline int32_t recv_message(uint8_t* rdram, GameContext* ctx, uint32_t queue, uint32_t out, uint32_t flags) {
    set_args(ctx, queue, out, flags);
    call(rdram, ctx, address::osRecvMesg);
    return int32_t(v0_u32(ctx));
}

// Receives without blocking until a message is taken: the loaders' wait for a transfer that
// the runtime has already completed.
inline void poll_message(uint8_t* rdram, GameContext* ctx, uint32_t queue) {
    while (recv_message(rdram, ctx, queue, 0, 0) != 0) {
    }
}

inline int32_t send_message(uint8_t* rdram, GameContext* ctx, uint32_t queue, uint32_t message, uint32_t flags) {
    set_args(ctx, queue, message, flags);
    call(rdram, ctx, address::osSendMesg);
    return int32_t(v0_u32(ctx));
}

inline int32_t jam_message(uint8_t* rdram, GameContext* ctx, uint32_t queue, uint32_t message, uint32_t flags) {
    set_args(ctx, queue, message, flags);
    call(rdram, ctx, address::osJamMesg);
    return int32_t(v0_u32(ctx));
}

inline void create_mesg_queue(uint8_t* rdram, GameContext* ctx, uint32_t queue, uint32_t array, uint32_t capacity) {
    set_args(ctx, queue, array, capacity);
    call(rdram, ctx, address::osCreateMesgQueue);
}

inline void invalidate_dcache(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t size) {
    set_args(ctx, address, size);
    call(rdram, ctx, address::osInvalDCache);
}

inline void invalidate_icache(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t size) {
    set_args(ctx, address, size);
    call(rdram, ctx, address::osInvalICache);
}

// A cartridge read (priority 0, direction 0) reporting to `queue`.
inline void pi_read(uint8_t* rdram, GameContext* ctx, uint32_t request, uint32_t cartridge_offset,
                    uint32_t destination, uint32_t size, uint32_t queue) {
    GameStackFrame frame(ctx, 0x20);
    frame.set_stack_arg(rdram, 4, destination);
    frame.set_stack_arg(rdram, 5, size);
    frame.set_stack_arg(rdram, 6, queue);
    set_args(ctx, request, 0, 0, cartridge_offset);
    call(rdram, ctx, address::osPiStartDma);
}

inline void create_thread(uint8_t* rdram, GameContext* ctx, uint32_t thread, uint32_t id, uint32_t entry,
                          uint32_t argument, uint32_t stack_top, uint32_t priority) {
    GameStackFrame frame(ctx, 0x20);
    frame.set_stack_arg(rdram, 4, stack_top);
    frame.set_stack_arg(rdram, 5, priority);
    set_args(ctx, thread, id, entry, argument);
    call(rdram, ctx, address::osCreateThread);
}

// The runtime's 64-bit time (v0 high word, v1 low word).
inline uint64_t get_time(uint8_t* rdram, GameContext* ctx) {
    call(rdram, ctx, address::osGetTime);
    return (uint64_t(uint32_t(ctx->gpr[reg::v0])) << 32) | uint32_t(ctx->gpr[reg::v1]);
}

} // namespace gamecode::os
