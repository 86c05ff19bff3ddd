#pragma once
// The decoder's bit input: the game's globals held in host locals while a routine runs.
// Bits are consumed from bit 0 upward; input arrives 16 bits at a time, little-endian, from
// the current input buffer, and the refill routine takes over when the buffer is used up.
#include <cstdint>

#include "gamecode/boot/loaders.hpp"
#include "gamecode/game_calls.hpp"

namespace gamecode::loaders {

class BitInput {
public:
    BitInput(uint8_t* rdram, GameContext* ctx) : rdram_(rdram), ctx_(ctx) {
        using namespace deflate_globals;
        buffer = ozarur::game_word(rdram, bit_buffer);
        count = ozarur::game_word(rdram, bit_count);
        cursor_ = ozarur::game_word(rdram, input_cursor);
        end_ = ozarur::game_word(rdram, input_end);
    }

    void need(uint32_t n) {
        while (count < n) {
            buffer |= fetch() << count;
            count += 16;
        }
    }
    void drop(uint32_t n) {
        buffer >>= n;
        count -= n;
    }
    uint32_t bits(uint32_t n) const { return buffer & ((1u << n) - 1u); }

    // Writes the bit buffer and count back to the game's globals.
    void store_bits() const {
        ozarur::game_word(rdram_, deflate_globals::bit_buffer) = buffer;
        ozarur::game_word(rdram_, deflate_globals::bit_count) = count;
    }
    // Writes the input cursor back (the refill owns the input end).
    void store_cursor() const { ozarur::game_word(rdram_, deflate_globals::input_cursor) = cursor_; }

    uint32_t buffer;
    uint32_t count;

private:
    uint32_t fetch() {
        if (cursor_ >= end_) {
            store_cursor();
            deflate_input_refill_80005894(rdram_, ctx_);
            cursor_ = ozarur::game_word(rdram_, deflate_globals::input_cursor);
            end_ = ozarur::game_word(rdram_, deflate_globals::input_end);
            return v0_u32(ctx_) & 0xFFFF;
        }
        uint32_t value = ozarur::game_byte(rdram_, cursor_) | (uint32_t(ozarur::game_byte(rdram_, cursor_ + 1)) << 8);
        cursor_ += 2;
        return value;
    }

    uint8_t* rdram_;
    GameContext* ctx_;
    uint32_t cursor_;
    uint32_t end_;
};

// One 8-byte table entry in game memory: operation, bit count, and a 16-bit value in the upper
// half of the word at +4 (or, for a link, the sub-table's address in that word).
struct HuffmanEntry {
    uint32_t operation;
    uint32_t bits;
    uint32_t word;

    static HuffmanEntry read(uint8_t* rdram, uint32_t address) {
        uint32_t head = ozarur::game_word(rdram, address);
        return {head >> 24, (head >> 16) & 0xFF, ozarur::game_word(rdram, address + 4)};
    }
    uint32_t value() const { return word >> 16; }
};

inline constexpr uint32_t operation_end_of_block = 15;
inline constexpr uint32_t operation_literal = 16;
inline constexpr uint32_t operation_invalid = 99;

} // namespace gamecode::loaders
