// Canonical Huffman lookup tables for the DEFLATE decoder: a first-level table indexed by the
// lookup width, and sub-tables for longer codes, all taken from the decoder's work pool.
// Codes are kept bit-reversed (their first bit in bit 0), as the stream delivers them.
#include "boot/loaders/deflate_bits.hpp"

using namespace gamecode;
using namespace gamecode::loaders;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t max_bits = 16;
constexpr uint32_t value_order_bytes = 1152;

enum BuildResult : uint32_t { complete = 0, incomplete = 1, over_subscribed = 2, no_memory = 3 };

uint32_t pool_alloc(uint8_t* rdram, GameContext* ctx, uint32_t size) {
    set_args(ctx, size);
    pool_alloc_80003F10(rdram, ctx);
    return v0_u32(ctx);
}

void write_entry(uint8_t* rdram, uint32_t address, uint32_t operation, uint32_t bits, uint32_t word) {
    game_byte(rdram, address) = uint8_t(operation);
    game_byte(rdram, address + 1) = uint8_t(bits);
    game_word(rdram, address + 4) = word;
}

} // namespace

// a0 lengths (words), a1 n, a2 s (codes below s are literals or end of block), a3 base values,
// sp+16 extra bits, sp+20 -> table word, sp+24 -> width word (requested in, used out).
extern "C" void huffman_table_build_80003F58(uint8_t* rdram, GameContext* ctx) {
    uint32_t lengths = a_u32(ctx, reg::a0);
    uint32_t n = a_u32(ctx, reg::a1);
    uint32_t s = a_u32(ctx, reg::a2);
    uint32_t base_table = a_u32(ctx, reg::a3);
    uint32_t sp = a_u32(ctx, reg::sp);
    uint32_t extra_table = game_word(rdram, sp + 16);
    uint32_t table_word = game_word(rdram, sp + 20);
    uint32_t width_word = game_word(rdram, sp + 24);
    auto result = [&](uint32_t code) { set_reg(ctx, reg::v0, code); };

    // 1. Count the code lengths.
    uint32_t c[max_bits + 1] = {};
    for (uint32_t i = 0; i < n; ++i) {
        c[game_word(rdram, lengths + 4 * i)]++;
    }
    if (c[0] == n) {
        game_word(rdram, table_word) = 0;
        game_word(rdram, width_word) = 0;
        return result(complete);
    }

    // 2. The lookup width, kept between the shortest and the longest length.
    uint32_t shortest = 1;
    while (shortest <= max_bits && c[shortest] == 0) {
        ++shortest;
    }
    uint32_t g = max_bits;
    while (g > 0 && c[g] == 0) {
        --g;
    }
    int32_t width = int32_t(game_word(rdram, width_word));
    if (width < int32_t(shortest)) {
        width = int32_t(shortest);
    }
    if (width > int32_t(g)) {
        width = int32_t(g);
    }
    game_word(rdram, width_word) = uint32_t(width);

    // 3. Check the code space; what is left over counts as value-less codes of length g.
    int32_t y = 1 << shortest;
    for (uint32_t length = shortest; length < g; ++length) {
        y -= int32_t(c[length]);
        if (y < 0) {
            return result(over_subscribed);
        }
        y <<= 1;
    }
    y -= int32_t(c[g]);
    if (y < 0) {
        return result(over_subscribed);
    }
    c[g] += uint32_t(y);

    // 4. The values in order of length (ties by index), listed in the work pool.
    uint32_t offsets[max_bits + 2] = {};
    for (uint32_t length = 1; length < g; ++length) {
        offsets[length + 1] = offsets[length] + c[length];
    }
    uint32_t order = pool_alloc(rdram, ctx, value_order_bytes);
    uint32_t values[288 + 32];
    uint32_t listed = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t length = game_word(rdram, lengths + 4 * i);
        if (length != 0) {
            uint32_t slot = offsets[length]++;
            values[slot] = i;
            game_word(rdram, order + 4 * slot) = i;
            ++listed;
        }
    }

    // 5. Fill the tables level by level.
    uint32_t W = uint32_t(width);
    uint32_t i = 0;                  // the current code, bit-reversed
    int32_t h = -1;                  // current level
    int32_t w = -int32_t(W);         // code bits covered by the open levels
    uint32_t x[max_bits + 1] = {};   // code prefix at which each level was opened
    uint32_t u[max_bits + 1] = {};   // each level's table (address of its entry 1)
    uint32_t z = 0;                  // entries of the table most recently allocated
    uint32_t next_value = 0;
    uint32_t chain_link = table_word;
    // One entry record carried from code to code, as the game's code does; an invalid entry
    // keeps the word of the entry before it.
    uint32_t entry_word = 0;

    for (uint32_t k = shortest; k <= g; ++k) {
        uint32_t a = c[k];
        while (a-- != 0) {
            // a. Open levels until this code fits.
            while (int32_t(k) > w + int32_t(W)) {
                ++h;
                w += int32_t(W);
                uint32_t cap = g - uint32_t(w) < W ? g - uint32_t(w) : W;
                uint32_t j = k - uint32_t(w);
                uint32_t f = 1u << j;
                if (f > a + 1) {
                    f -= a + 1;
                    uint32_t xp = k;
                    // Kept: no check of j against the cap before the first step, so a level
                    // whose first width equals the cap comes out one bit wider.
                    for (;;) {
                        ++j;
                        if (j >= cap) {
                            break;
                        }
                        f <<= 1;
                        if (f <= c[++xp]) {
                            break;
                        }
                        f -= c[xp];
                    }
                }
                z = 1u << j;
                uint32_t block = pool_alloc(rdram, ctx, (z + 1) * 8);
                if (block == 0) {
                    return result(no_memory);
                }
                game_word(rdram, chain_link) = block + 8;
                chain_link = block + 4;
                game_word(rdram, chain_link) = 0;
                u[h] = block + 8;
                if (h > 0) {
                    x[h] = i;
                    entry_word = u[h];
                    uint32_t index = i >> (uint32_t(w) - W);
                    write_entry(rdram, u[h - 1] + 8 * index, 16 + j, W, entry_word);
                }
            }

            // b. The code's entry.
            uint32_t bits = k - uint32_t(w);
            uint32_t operation;
            if (next_value >= listed) {
                operation = operation_invalid;
            } else {
                uint32_t v = values[next_value++];
                if (v < s) {
                    operation = v < 256 ? operation_literal : operation_end_of_block;
                    entry_word = v << 16;
                } else {
                    operation = game_half(rdram, extra_table + 2 * (v - s)) & 0xFF;
                    entry_word = uint32_t(game_half(rdram, base_table + 2 * (v - s))) << 16;
                }
            }

            // c. Repeat it at every index that ends in this code.
            uint32_t step = 1u << bits;
            for (uint32_t j = i >> uint32_t(w); j < z; j += step) {
                write_entry(rdram, u[h] + 8 * j, operation, bits, entry_word);
            }

            // d. Next code, as a bit-reversed k-bit counter.
            uint32_t bit = 1u << (k - 1);
            while (i & bit) {
                i ^= bit;
                bit >>= 1;
            }
            i ^= bit;

            // e. Close the levels this code has left.
            while ((i & ((1u << uint32_t(w)) - 1u)) != x[h]) {
                --h;
                w -= int32_t(W);
            }
        }
    }
    result(y != 0 && g != 1 ? incomplete : complete);
}
