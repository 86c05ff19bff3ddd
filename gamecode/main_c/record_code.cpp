// The record code: fields packed into a bit buffer, a check value appended, and the bits
// written five at a time as characters of a 32-character alphabet (and read back).
#include "gamecode/game_calls.hpp"
#include "gamecode/main_c/save_data.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t bit_buffer = 0x800F'AE78u;
constexpr uint32_t buffer_capacity = 32;
constexpr uint32_t byte_count = 0x800C'4498u;   // u16
constexpr uint32_t data_bits = 0x800C'449Cu;    // u16
constexpr uint32_t check_bits = 0x800C'44A0u;   // u16
constexpr uint32_t cursor = 0x800C'44A4u;       // u16
constexpr uint32_t alphabet_pending = 0x800C'44A8u;
constexpr uint32_t alphabet = 0x800C'4394u;     // address of 32 characters
constexpr uint32_t alphabet_reverse = 0x800C'4398u;
constexpr uint8_t invalid_symbol = 0xFF;

uint32_t bit_at(uint8_t* rdram, uint32_t i) { return (game_byte(rdram, bit_buffer + (i >> 3)) >> (i & 7)) & 1; }

void set_bit(uint8_t* rdram, uint32_t i, uint32_t value) {
    uint8_t& byte = game_byte(rdram, bit_buffer + (i >> 3));
    byte = uint8_t(value ? byte | (1u << (i & 7)) : byte & ~(1u << (i & 7)));
}

void clear_buffer(uint8_t* rdram) {
    for (uint32_t i = 0; i < game_half(rdram, byte_count); ++i) game_byte(rdram, bit_buffer + i) = 0;
}

bool bits_write(uint8_t* rdram, uint32_t value, uint32_t count) {
    uint32_t at = game_half(rdram, cursor);
    if (count > 32 || at + count > game_half(rdram, data_bits)) {
        return false;
    }
    for (uint32_t k = 0; k < count; ++k, ++at, value >>= 1) {
        game_byte(rdram, bit_buffer + (at >> 3)) |= uint8_t((value & 1) << (at & 7));
    }
    game_half(rdram, cursor) = uint16_t(at);
    return true;
}

// The game reduced each weight by shifting it right by c while it stood at 2^c or more; with
// c = 32 that modulus wrapped to 0 and the shift to none, so the loop never ended. The modulus
// is taken as 2^32 there, which no weight reaches.
uint32_t checksum(uint8_t* rdram) {
    const uint32_t n = game_half(rdram, data_bits), c = game_half(rdram, check_bits);
    if (c == 0 || n == 0) {
        return 0;
    }
    const uint64_t modulus = c >= 32 ? uint64_t(1) << 32 : uint64_t(1) << c;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t weight = bit_at(rdram, i) ? uint64_t(1) << (i & 7) : 0;
        while (weight >= modulus) weight >>= c;
        sum += uint32_t(weight);
    }
    return sum;
}

uint32_t low_bits(uint32_t value, uint32_t count) { return count >= 32 ? value : value & ((1u << count) - 1); }

bool text_decode(uint8_t* rdram, uint32_t text) {
    const uint32_t c = game_half(rdram, check_bits);
    clear_buffer(rdram);
    game_half(rdram, cursor) = 0;
    game_half(rdram, data_bits) = uint16_t(game_half(rdram, data_bits) + c);
    bool fits = true;
    for (uint32_t at = text; fits && game_byte(rdram, at) != 0; ++at) {
        const uint8_t symbol = game_byte(rdram, alphabet_reverse + game_byte(rdram, at));
        fits = symbol != invalid_symbol && bits_write(rdram, symbol, 5);
    }
    game_half(rdram, data_bits) = uint16_t(game_half(rdram, data_bits) - c);
    if (!fits) {
        return false;
    }
    if (c != 0) {
        const uint32_t n = game_half(rdram, data_bits);
        uint32_t stored = 0;
        for (uint32_t j = 0; j < c; ++j) stored |= bit_at(rdram, n + j) << j;
        if (low_bits(checksum(rdram), c) != stored) {
            return false;
        }
    }
    game_half(rdram, cursor) = 0;
    return true;
}

void text_encode(uint8_t* rdram, uint32_t out) {
    const uint32_t n = game_half(rdram, data_bits), c = game_half(rdram, check_bits);
    const uint32_t value = checksum(rdram);
    for (uint32_t j = 0; j < c; ++j) set_bit(rdram, n + j, j < 32 ? (value >> j) & 1 : 0);
    const uint32_t letters = game_word(rdram, alphabet);
    uint32_t group = 0, filled = 0;
    for (uint32_t i = 0; i < n + c; ++i) {
        group |= bit_at(rdram, i) << filled;
        if (++filled == 5) {
            game_byte(rdram, out++) = game_byte(rdram, letters + group);
            group = filled = 0;
        }
    }
    if (filled != 0) {
        game_byte(rdram, out++) = game_byte(rdram, letters + group);
    }
    game_byte(rdram, out) = 0;
}

} // namespace

extern "C" void code_checksum_80093484(uint8_t* rdram, GameContext* ctx) { set_reg(ctx, reg::v0, checksum(rdram)); }

extern "C" void code_bits_write_80093510(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, bits_write(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1)));
}

extern "C" void code_text_decode_800935AC(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    set_reg(ctx, reg::v0, text_decode(rdram, a_u32(ctx, reg::a0)));
}

extern "C" void code_text_encode_8009375C(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    text_encode(rdram, a_u32(ctx, reg::a0));
}

extern "C" void code_bits_read_800938E0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t address = a_u32(ctx, reg::a0), count = a_u32(ctx, reg::a1);
    uint32_t at = game_half(rdram, cursor);
    if (count > 32 || at + count > game_half(rdram, data_bits)) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    uint32_t word = 0;
    for (uint32_t k = 0; k < count; ++k, ++at) word |= bit_at(rdram, at) << k;
    game_word(rdram, address) = word;
    game_half(rdram, cursor) = uint16_t(at);
    set_reg(ctx, reg::v0, 1);
}

extern "C" void code_begin_8009398C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t n = a_u32(ctx, reg::a0), c = a_u32(ctx, reg::a1);
    if (game_word(rdram, alphabet_pending) != 0) {
        game_word(rdram, alphabet_pending) = 0;
        const uint32_t letters = game_word(rdram, alphabet);
        for (uint32_t i = 0; i < 32; ++i) game_byte(rdram, alphabet_reverse + game_byte(rdram, letters + i)) = uint8_t(i);
    }
    const uint32_t bytes = (n + c + 7) >> 3;
    game_half(rdram, byte_count) = uint16_t(bytes);
    if (bytes > buffer_capacity || c > 32) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    clear_buffer(rdram);
    game_half(rdram, data_bits) = uint16_t(n);
    game_half(rdram, check_bits) = uint16_t(c);
    game_half(rdram, cursor) = 0;
    set_reg(ctx, reg::v0, 1);
}
