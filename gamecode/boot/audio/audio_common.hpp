#pragma once
// Helpers shared by the sound library's translated routines: calls of the library's own
// routines with their argument registers, command words, and the interrupt-mask brackets.
#include <cstdint>
#include <cstring>

#include "gamecode/boot/audio.hpp"
#include "gamecode/boot/audio_records.hpp"
#include "gamecode/boot/system_routines.hpp"
#include "gamecode/game_calls.hpp"

namespace gamecode::audio {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

inline int16_t game_s16(uint8_t* rdram, uint32_t address) { return int16_t(game_half(rdram, address)); }
inline int32_t game_s32(uint8_t* rdram, uint32_t address) { return int32_t(game_word(rdram, address)); }

// The two calls of osSetIntMask_zarnik around a critical section: 1 first, then whatever the
// first call left in v0 (the replacement writes nothing there).
inline uint32_t mask_interrupts(uint8_t* rdram, GameContext* ctx) {
    set_args(ctx, 1);
    osSetIntMask_zarnik(rdram, ctx);
    return v0_u32(ctx);
}
inline void restore_interrupts(uint8_t* rdram, GameContext* ctx, uint32_t mask) {
    set_args(ctx, mask);
    osSetIntMask_zarnik(rdram, ctx);
}

inline void list_unlink(uint8_t* rdram, GameContext* ctx, uint32_t element) {
    set_args(ctx, element);
    list_unlink_80009D50(rdram, ctx);
}
inline void list_link(uint8_t* rdram, GameContext* ctx, uint32_t element, uint32_t after) {
    set_args(ctx, element, after);
    list_link_80009D80(rdram, ctx);
}

// audio_heap_alloc with a0 = 0, a1 = 0 and the element size in the first stack word.
inline uint32_t heap_alloc(uint8_t* rdram, GameContext* ctx, uint32_t heap, int32_t count, int32_t size) {
    GameStackFrame frame(ctx, 0x18);
    frame.set_stack_arg(rdram, 4, uint32_t(size));
    set_args(ctx, 0, 0, heap, uint32_t(count));
    audio_heap_alloc(rdram, ctx);
    return v0_u32(ctx);
}

// The same for blocks the caller writes through at once: a heap too small for them would make
// the game write at game address 0, so the program stops with the sound library's message.
uint32_t heap_alloc_or_stop(uint8_t* rdram, GameContext* ctx, uint32_t heap, int32_t count, int32_t size);

inline uint32_t virtual_to_physical(uint8_t* rdram, GameContext* ctx, uint32_t address) {
    set_args(ctx, address);
    osVirtualToPhysical_zarnik(rdram, ctx);
    return v0_u32(ctx);
}

// A filter's parameter handler, through the function lookup.
inline void filter_parameter(uint8_t* rdram, GameContext* ctx, uint32_t filter_record, int32_t number, uint32_t value) {
    set_args(ctx, filter_record, uint32_t(number), value);
    call_by_address(rdram, ctx, game_word(rdram, filter_record + filter::parameter));
}

// A filter's pull handler, through the function lookup; returns the next command address.
inline uint32_t filter_pull(uint8_t* rdram, GameContext* ctx, uint32_t filter_record, uint32_t out_offset_address,
                            int32_t samples, int32_t start_time, uint32_t next_command) {
    GameStackFrame frame(ctx, 0x18);
    frame.set_stack_arg(rdram, 4, next_command);
    set_args(ctx, filter_record, out_offset_address, uint32_t(samples), uint32_t(start_time));
    call_by_address(rdram, ctx, game_word(rdram, filter_record + filter::pull));
    return v0_u32(ctx);
}

// Writes one command and returns the address after it.
inline uint32_t put_command(uint8_t* rdram, uint32_t at, uint32_t w0, uint32_t w1) {
    game_word(rdram, at) = w0;
    game_word(rdram, at + 4) = w1;
    return at + 8;
}
inline uint32_t op_word(uint32_t opcode, uint32_t flags, uint32_t low16) {
    return (opcode << 24) | ((flags & 0xFF) << 16) | (low16 & 0xFFFF);
}
inline uint32_t set_buffer_command(uint8_t* rdram, uint32_t at, uint32_t input, uint32_t output, uint32_t count) {
    return put_command(rdram, at, op_word(command::set_buffer, 0, input), ((output & 0xFFFF) << 16) | (count & 0xFFFF));
}
inline uint32_t clear_command(uint8_t* rdram, uint32_t at, uint32_t offset, uint32_t count) {
    return put_command(rdram, at, (command::clear << 24) | (offset & 0xFFFFFF), count);
}
inline uint32_t mix_command(uint8_t* rdram, uint32_t at, uint32_t gain, uint32_t input, uint32_t output) {
    return put_command(rdram, at, op_word(command::mix, 0, gain), ((input & 0xFFFF) << 16) | (output & 0xFFFF));
}

inline uint32_t dmem_move_command(uint8_t* rdram, uint32_t at, uint32_t from, uint32_t to, uint32_t count) {
    return put_command(rdram, at, (command::dmem_move << 24) | (from & 0xFFFFFF), ((to & 0xFFFF) << 16) | (count & 0xFFFF));
}

// The gain of the equal-power table for a pan or effect-mix value (no bounds: the game's
// callers keep the values within 0..127).
inline int32_t equal_power(uint8_t* rdram, int32_t index) {
    return game_s16(rdram, equal_power_table + 2 * uint32_t(index));
}

// Posts a 16-byte event at a delta into a player's queue.
inline void post_event(uint8_t* rdram, GameContext* ctx, uint32_t queue, uint32_t event, int32_t delta) {
    set_args(ctx, queue, event, uint32_t(delta));
    event_queue_post_800120CC(rdram, ctx);
}

} // namespace gamecode::audio
