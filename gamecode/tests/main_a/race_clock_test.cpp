// Race clock readings, packed record times and the triangle winding flip.
#include <gtest/gtest.h>

#include "gamecode/main_a/race_clock.hpp"
#include "gamecode/testing/game_code_test.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace k = gamecode::race_clock;

namespace {

class RaceClockTest : public GameCodeTest {};

TEST_F(RaceClockTest, ElapsedAndRemainingDropAMarkBeyondTheClock) {
    mem.put_f32(k::timer_game_time, 30.5f);
    mem.put_f32(k::race_time_accum, 10.25f);
    mem.put_f32(k::race_time_float, 90.0f);
    EXPECT_EQ(run(race_clock_elapsed_8005FF94).f0(), 20.25f);
    EXPECT_EQ(run(race_clock_remaining_8005FFDC).f0(), 69.75f);
    EXPECT_EQ(mem.f32(k::race_time_accum), 10.25f);

    mem.put_f32(k::timer_game_time, 10.0f);
    mem.put_f32(k::race_time_accum, 12.0f);
    EXPECT_EQ(run(race_clock_remaining_8005FFDC).f0(), 80.0f);
    EXPECT_EQ(mem.f32(k::race_time_accum), 0.0f);
}

TEST_F(RaceClockTest, PackedTimesUnpackAndConvertToSeconds) {
    struct Case {
        uint16_t packed;
        uint32_t minutes, seconds, hundredths;
        float total;
    };
    const Case cases[] = {
        {0xFFFF, 7, 63, 127, (7 * 60.0f + 63.0f) + 127 / 100.0f},   // 484.27
        {0x22AB, 1, 5, 43, (60.0f + 5.0f) + 43 / 100.0f},          // 1:05.43
        {0x0000, 0, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        uint32_t time = mem.alloc(4);
        mem.put_u16(time + 2, c.packed);   // at an address that is not word-aligned
        uint32_t out = mem.new_words({9, 9, 9});
        run(packed_fields_unpack_8006002C, time + 2, out, out + 4, out + 8);
        EXPECT_EQ(mem.words(out, 3), (std::vector<uint32_t>{c.minutes, c.seconds, c.hundredths})) << c.packed;
        EXPECT_EQ(run(packed_fields_to_float_8006005C, time + 2).f0(), c.total) << c.packed;
    }
    EXPECT_NEAR(run(packed_fields_to_float_8006005C, mem.new_halves({0xFFFF})).f0(), 484.27f, 1e-4);
}

TEST_F(RaceClockTest, WindingFlipSwapsTriangleIndicesAndStepsTwoWords) {
    struct Case {
        uint32_t w0, w1, out0, out1;
    };
    const Case cases[] = {
        {0x05020406, 0x11223344, 0x05020604, 0x11223344},   // one triangle: second word untouched
        {0x05FF0102, 0, 0x05FF0201, 0},
        {0x06000204, 0x00060810, 0x06000402, 0x00061008},   // two triangles
        {0x07102030, 0x00405060, 0x07103020, 0x00406050},   // a quadrangle
        {0x01020406, 0x00060810, 0x01020406, 0x00060810},   // a vertex load stays
        {0xDF000000, 0x12345678, 0xDF000000, 0x12345678},
    };
    for (const Case& c : cases) {
        uint32_t command = mem.new_words({c.w0, c.w1});
        EXPECT_EQ(run(triangle_winding_flip_8006121C, command).v0(), 2u);
        EXPECT_EQ(mem.words(command, 2), (std::vector<uint32_t>{c.out0, c.out1})) << std::hex << c.w0;
    }
}

} // namespace
