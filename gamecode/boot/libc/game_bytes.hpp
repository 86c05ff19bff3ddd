#pragma once
// Byte-range copies and fills in game memory. Byte A lives at host A ^ 3, so a run of whole
// words is the same run of host bytes: when source and destination share their alignment the
// aligned middle moves as one host block, and only the unaligned ends go byte by byte.
#include <cstdint>
#include <cstring>

#include "ozarur/game_memory.hpp"

namespace gamecode::libc {

inline bool overlaps(uint32_t a, uint32_t b, uint32_t n) { return a - b < n || b - a < n; }

// Lowest address first; overlapping ranges repeat bytes as the game's byte loop does.
inline void copy_forward(uint8_t* rdram, uint32_t dst, uint32_t src, uint32_t n) {
    if (n >= 16 && ((dst ^ src) & 3) == 0 && !overlaps(dst, src, n)) {
        while (dst & 3) {
            ozarur::game_byte(rdram, dst++) = ozarur::game_byte(rdram, src++);
            --n;
        }
        uint32_t words = n & ~3u;
        std::memcpy(ozarur::game_pointer(rdram, dst), ozarur::game_pointer(rdram, src), words);
        dst += words, src += words, n -= words;
    }
    for (uint32_t i = 0; i < n; ++i) {
        ozarur::game_byte(rdram, dst + i) = ozarur::game_byte(rdram, src + i);
    }
}

// Every destination byte receives the source byte as it was before the call.
inline void move_bytes(uint8_t* rdram, uint32_t dst, uint32_t src, uint32_t n, bool backward) {
    uint32_t head = 0, words = 0;
    if (n >= 16 && ((dst ^ src) & 3) == 0) {
        head = (4 - (dst & 3)) & 3;
        words = (n - head) & ~3u;
    }
    uint32_t tail_start = head + words;
    auto bytes = [&](uint32_t from, uint32_t to, bool down) {
        if (down) {
            for (uint32_t i = to; i-- > from;) ozarur::game_byte(rdram, dst + i) = ozarur::game_byte(rdram, src + i);
        } else {
            for (uint32_t i = from; i < to; ++i) ozarur::game_byte(rdram, dst + i) = ozarur::game_byte(rdram, src + i);
        }
    };
    if (backward) {
        bytes(tail_start, n, true);
    } else {
        bytes(0, head, false);
    }
    if (words != 0) {
        std::memmove(ozarur::game_pointer(rdram, dst + head), ozarur::game_pointer(rdram, src + head), words);
    }
    if (backward) {
        bytes(0, head, true);
    } else {
        bytes(tail_start, n, false);
    }
}

inline void fill(uint8_t* rdram, uint32_t dst, uint8_t value, uint32_t n) {
    if (n >= 16) {
        while (dst & 3) {
            ozarur::game_byte(rdram, dst++) = value;
            --n;
        }
        uint32_t words = n & ~3u;
        std::memset(ozarur::game_pointer(rdram, dst), value, words);
        dst += words, n -= words;
    }
    for (uint32_t i = 0; i < n; ++i) {
        ozarur::game_byte(rdram, dst + i) = value;
    }
}

} // namespace gamecode::libc
