// Memory, text, number-splitting and checksum routines of the boot segment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

#include "boot/boot_test_support.hpp"
#include "gamecode/boot/library.hpp"

using namespace boot_test;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t area = 0x80500000;

void fill(uint32_t address, uint32_t size, uint8_t value) {
    for (uint32_t i = 0; i < size; ++i) game_byte(rdram(), address + i) = value;
}

uint32_t bits_of(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
uint64_t bits_of(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

} // namespace

TEST(MemoryRoutines, CopySetClearAndFind) {
    GameContext ctx = fresh_context();
    write_bytes(area, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(call(memory_copy, ctx, {area + 1, area, 0}), area + 1);
    EXPECT_EQ(read_bytes(area, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    // Lowest address first: an overlapping destination above repeats the first bytes.
    call(memory_copy, ctx, {area + 1, area, 5});
    EXPECT_EQ(read_bytes(area, 6), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1}));
    // Long copies, aligned alike or not, overlapping or not, match a byte-at-a-time copy.
    for (auto [to, from, n] : {std::tuple{40u, 1u, 37u}, std::tuple{5u, 1u, 40u}, std::tuple{2u, 61u, 50u},
                               std::tuple{3u, 0u, 60u}}) {
        std::vector<uint8_t> bytes(128);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i + 1);
        write_bytes(area, bytes);
        call(memory_copy, ctx, {area + to, area + from, n});
        for (uint32_t i = 0; i < n; ++i) bytes[to + i] = bytes[from + i];
        EXPECT_EQ(read_bytes(area, 128), bytes) << to << " " << from;
    }
    fill(area, 64, 0xCC);
    call(memory_set, ctx, {area + 3, 0x5A, 50});
    std::vector<uint8_t> filled(64, 0xCC);
    std::fill(filled.begin() + 3, filled.begin() + 53, 0x5A);
    EXPECT_EQ(read_bytes(area, 64), filled);

    fill(area, 16, 0xCC);
    EXPECT_EQ(call(memory_set, ctx, {area + 1, 0, 7}), area + 1);
    EXPECT_EQ(read_bytes(area, 9), (std::vector<uint8_t>{0xCC, 0, 0, 0, 0, 0, 0, 0, 0xCC}));
    call(memory_set, ctx, {area + 1, 0x141, 7});
    EXPECT_EQ(read_bytes(area, 9), (std::vector<uint8_t>{0xCC, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0xCC}));

    for (uint32_t count : {0u, 11u, 100u}) {
        fill(area, 128, 0xCC);
        ctx.gpr[ozarur::reg::v0] = 77;
        call(memory_clear_800064F0, ctx, {area + 3, count});
        EXPECT_EQ(v0(ctx), 77u);
        std::vector<uint8_t> expected(128, 0xCC);
        std::fill(expected.begin() + 3, expected.begin() + 3 + count, 0);
        EXPECT_EQ(read_bytes(area, 128), expected);
    }

    write_text(area, "ab");
    EXPECT_EQ(call(memory_find_byte_80003660, ctx, {area, 'b', 0}), 0u);
    EXPECT_EQ(call(memory_find_byte_80003660, ctx, {area, 0, 2}), 0u);
    EXPECT_EQ(call(memory_find_byte_80003660, ctx, {area, 0, 3}), area + 2);
    EXPECT_EQ(call(memory_find_byte_80003660, ctx, {area, 'b' + 0x100, 3}), 0u);
    EXPECT_EQ(call(string_length, ctx, {area}), 2u);

    write_text(area, "abc");
    EXPECT_EQ(call(string_find_char_80007664, ctx, {area, 'c'}), area + 2);
    EXPECT_EQ(call(string_find_char_80007664, ctx, {area, 'x'}), 0u);
    EXPECT_EQ(uint32_t(ctx.gpr[ozarur::reg::a0]), area + 3);
    EXPECT_EQ(call(string_find_char_80007664, ctx, {area, 0}), area + 3);
    EXPECT_EQ(call(string_find_char_80007664, ctx, {area, 0x163}), area + 2);
}

TEST(MemoryRoutines, MoveIsOverlapSafe) {
    GameContext ctx = fresh_context();
    struct Case {
        int32_t shift;
        uint32_t start, length;
    };
    for (Case c : {Case{-7, 16, 21}, Case{-2, 16, 21}, Case{0, 16, 21}, Case{2, 16, 21}, Case{5, 16, 21},
                   Case{40, 16, 21}, Case{-8, 17, 45}, Case{4, 18, 45}, Case{8, 19, 40}, Case{64, 1, 50}}) {
        std::vector<uint8_t> before(160);
        for (size_t i = 0; i < before.size(); ++i) before[i] = uint8_t(i * 7 + 1);
        write_bytes(area, before);
        uint32_t src = area + 16 + c.start;
        uint32_t dst = src + uint32_t(c.shift);
        EXPECT_EQ(call(memory_move_80011880, ctx, {src, dst, c.length}), dst);
        std::vector<uint8_t> expected = before;
        std::memmove(expected.data() + 16 + c.start + c.shift, before.data() + 16 + c.start, c.length);
        EXPECT_EQ(read_bytes(area, 160), expected) << "shift " << c.shift;
    }
}

TEST(MemoryRoutines, SplitDoubleAndFloat) {
    GameContext ctx = fresh_context();
    struct Case {
        double x, integral, fraction;
    };
    for (Case c : {Case{2.75, 2.0, 0.75}, Case{-2.75, -2.0, -0.75}, Case{9007199254740992.0, 9007199254740992.0, 0.0},
                   Case{INFINITY, INFINITY, 0.0}, Case{0.5, 0.0, 0.5}, Case{1.0, 1.0, 0.0}, Case{-3.0, -3.0, 0.0},
                   Case{4503599627370495.5, 4503599627370495.0, 0.5}}) {
        ctx.fpr[12].d = c.x;
        call(double_split_800037D0, ctx, {0, 0, area});
        EXPECT_EQ(ozarur::game_double(rdram(), area), c.integral) << c.x;
        EXPECT_EQ(ctx.fpr[0].d, c.fraction) << c.x;
    }
    ctx.fpr[12].d = 0.0;
    call(double_split_800037D0, ctx, {0, 0, area});
    EXPECT_EQ(bits_of(ozarur::game_double(rdram(), area)), bits_of(-0.0));
    EXPECT_EQ(bits_of(ctx.fpr[0].d), bits_of(0.0));

    ctx.fpr[12].fl = -0.5f;
    call(float_split_80003994, ctx, {0, area});
    EXPECT_EQ(bits_of(ozarur::game_float(rdram(), area)), bits_of(0.0f));
    EXPECT_EQ(ctx.fpr[0].fl, -0.5f);
    ctx.fpr[12].fl = 8388608.0f;
    call(float_split_80003994, ctx, {0, area});
    EXPECT_EQ(ozarur::game_float(rdram(), area), 8388608.0f);
    EXPECT_EQ(ctx.fpr[0].fl, 0.0f);
    ctx.fpr[12].fl = 3.25f;
    call(float_split_80003994, ctx, {0, area});
    EXPECT_EQ(ozarur::game_float(rdram(), area), 3.0f);
    EXPECT_EQ(ctx.fpr[0].fl, 0.25f);
}

TEST(MemoryRoutines, Checksums) {
    GameContext ctx = fresh_context();
    fill(area, 0x100, 0xFF);
    EXPECT_EQ(call(byte_sum_80015370, ctx, {area, 0x100}), 0xFF00u);
    EXPECT_EQ(call(byte_sum_80015370, ctx, {area, uint32_t(-4)}), 0u);

    fill(area, 28, 0);
    call(id_block_checksum_800153CC, ctx, {area, area + 0x40, area + 0x44});
    EXPECT_EQ(game_half(rdram(), area + 0x40), 0u);
    EXPECT_EQ(game_half(rdram(), area + 0x44), 0xFFF2u);
    EXPECT_EQ(v0(ctx), 0u);
    game_half(rdram(), area) = 0x1234;
    game_half(rdram(), area + 26) = 0xF000;
    call(id_block_checksum_800153CC, ctx, {area, area + 0x40, area + 0x44});
    EXPECT_EQ(game_half(rdram(), area + 0x40), (0x1234u + 0xF000u) & 0xFFFF);
    EXPECT_EQ(game_half(rdram(), area + 0x44), (0xFFF2u - 0x1234u - 0xF000u) & 0xFFFF);

    game_word(rdram(), 0x8001BAA0) = 0xCAFEF00D;
    EXPECT_EQ(call(os_global_get_800114F0, ctx), 0xCAFEF00Du);
}
