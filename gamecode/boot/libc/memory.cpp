// The game's memory and text routines. Byte-wise work goes through the game's byte mapping,
// so every routine behaves the same at any alignment; the word-at-a-time paths of the game's
// own code have the same effect as the byte loops written here.
#include "boot/libc/game_bytes.hpp"
#include "gamecode/boot/library.hpp"
#include "gamecode/game_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;

extern "C" void memory_copy(uint8_t* rdram, GameContext* ctx) {
    uint32_t dst = a_u32(ctx, reg::a0);
    uint32_t src = a_u32(ctx, reg::a1);
    uint32_t count = a_u32(ctx, reg::a2);
    // Kept on purpose: lowest address first, so an overlapping destination above the source
    // repeats the source's first bytes.
    libc::copy_forward(rdram, dst, src, count);
    set_reg(ctx, reg::v0, dst);
}

extern "C" void string_length(uint8_t* rdram, GameContext* ctx) {
    uint32_t text = a_u32(ctx, reg::a0);
    uint32_t n = 0;
    while (game_byte(rdram, text + n) != 0) {
        ++n;
    }
    set_reg(ctx, reg::v0, n);
}

extern "C" void memory_set(uint8_t* rdram, GameContext* ctx) {
    uint32_t dst = a_u32(ctx, reg::a0);
    uint8_t value = uint8_t(a_u32(ctx, reg::a1));
    libc::fill(rdram, dst, value, a_u32(ctx, reg::a2));
    set_reg(ctx, reg::v0, dst);
}

extern "C" void memory_clear_800064F0(uint8_t* rdram, GameContext* ctx) {
    uint32_t dst = a_u32(ctx, reg::a0);
    int32_t count = a_s32(ctx, reg::a1);
    if (count > 0) {
        libc::fill(rdram, dst, 0, uint32_t(count));
    }
}

extern "C" void memory_find_byte_80003660(uint8_t* rdram, GameContext* ctx) {
    uint32_t start = a_u32(ctx, reg::a0);
    uint32_t value = a_u32(ctx, reg::a1);
    uint32_t count = a_u32(ctx, reg::a2);
    uint32_t found = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (game_byte(rdram, start + i) == value) {
            found = start + i;
            break;
        }
    }
    set_reg(ctx, reg::v0, found);
}

extern "C" void memory_move_80011880(uint8_t* rdram, GameContext* ctx) {
    uint32_t src = a_u32(ctx, reg::a0);
    uint32_t dst = a_u32(ctx, reg::a1);
    int32_t count = a_s32(ctx, reg::a2);
    set_reg(ctx, reg::v0, dst);
    if (count <= 0 || src == dst) {
        return;
    }
    // Signed comparison, as the game's code does: it orders the cached and uncached segments
    // like unsigned addresses.
    int32_t s = int32_t(src);
    int32_t d = int32_t(dst);
    bool backward = d > s && d < int32_t(src + uint32_t(count));
    libc::move_bytes(rdram, dst, src, uint32_t(count), backward);
}

extern "C" void string_find_char_80007664(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    uint8_t c = uint8_t(a_u32(ctx, reg::a1));
    uint32_t result = 0;
    for (;; ++p) {
        uint8_t byte = game_byte(rdram, p);
        if (byte == c) {
            result = p;
            break;
        }
        if (byte == 0) {
            break;
        }
    }
    // The walk's pointer stays in a0.
    set_reg(ctx, reg::a0, p);
    set_reg(ctx, reg::v0, result);
}
