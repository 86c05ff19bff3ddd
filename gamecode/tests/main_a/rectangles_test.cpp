// 2-D rectangles: the texture rectangle's corner, texel origin and step words in copy and
// one-cycle mode (half-step, mirrored, flipped), clipping with and without mirroring, and the
// flat-colour rectangle with the state it leaves.
#include <gtest/gtest.h>

#include "gamecode/main_a/draw_2d.hpp"
#include "gamecode/testing/display_list.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace d = gamecode::draw_2d;
using Words = std::vector<CommandWords>;

namespace {

class RectanglesTest : public GameCodeTest {
protected:
    uint32_t start = 0;
    void SetUp() override {
        GameCodeTest::SetUp();
        start = start_display_list(mem);
        clip(0, 0, 319, 239);
    }
    void clip(int32_t l, int32_t t, int32_t r, int32_t b) {
        mem.put_u32(d::clip_left, uint32_t(l));
        mem.put_u32(d::clip_top, uint32_t(t));
        mem.put_u32(d::clip_right, uint32_t(r));
        mem.put_u32(d::clip_bottom, uint32_t(b));
    }
    Words rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t s, int32_t t) {
        start = start_display_list(mem);
        run(texture_rect_draw_80055000, x0, y0, x1, y1, s, t);
        return emitted_commands(mem, start);
    }
};

constexpr uint32_t texel(uint32_t s, uint32_t t) { return s << 21 | ((t << 5) & 0xFFFF); }

TEST_F(RectanglesTest, TextureRectangleWordsByModeAndFlags) {
    // The 10 x 10 rectangle (20, 30)-(29, 39) from texel (3, 5).
    struct Case {
        const char* what;
        int32_t mode;
        uint32_t flags;
        Words words;
    };
    const uint32_t corner = 20 << 14 | 30 << 2;
    const Case cases[] = {
        {"copy", 0, 0, {{0xE4000000 | 29 << 14 | 39 << 2, corner}, {0xE1000000, texel(3, 5)}, {0xF1000000, 0x10000400}}},
        {"one-cycle", 1, 0, {{0xE4000000 | 30 << 14 | 40 << 2, corner}, {0xE1000000, texel(3, 5)}, {0xF1000000, 0x04000400}}},
        {"copy mirrored in s", 0, 0x4, {{0xE4000000 | 29 << 14 | 39 << 2, corner}, {0xE1000000, texel(12, 5)}, {0xF1000000, 0xF0000400}}},
        {"copy mirrored in t", 0, 0x8, {{0xE4000000 | 29 << 14 | 39 << 2, corner}, {0xE1000000, texel(3, 14)}, {0xF1000000, 0x1000FC00}}},
        {"copy mirrored both", 0, 0xC, {{0xE4000000 | 29 << 14 | 39 << 2, corner}, {0xE1000000, texel(12, 14)}, {0xF1000000, 0xF000FC00}}},
        {"copy flipped", 0, 0xE, {{0xE5000000 | 29 << 14 | 39 << 2, corner}, {0xE1000000, texel(3, 5)}, {0xF1000000, 0x10000400}}},
        {"one-cycle mirrored in s", 3, 0x4, {{0xE4000000 | 30 << 14 | 40 << 2, corner}, {0xE1000000, texel(12, 5)}, {0xF1000000, 0xFC000400}}},
        {"one-cycle mirrored in t", 2, 0x8, {{0xE4000000 | 30 << 14 | 40 << 2, corner}, {0xE1000000, texel(3, 14)}, {0xF1000000, 0x0400FC00}}},
        {"one-cycle mirrored both", 4, 0xC, {{0xE4000000 | 30 << 14 | 40 << 2, corner}, {0xE1000000, texel(12, 14)}, {0xF1000000, 0xFC00FC00}}},
        {"one-cycle flipped", -1, 0x6, {{0xE5000000 | 30 << 14 | 40 << 2, corner}, {0xE1000000, texel(3, 5)}, {0xF1000000, 0x04000400}}},
        // Half steps: every coordinate doubled, step 0x200, the mirror offsets in doubled pixels.
        {"half-step", 1, 0x8000, {{0xE4000000 | 59 << 14 | 79 << 2, 40 << 14 | 60 << 2}, {0xE1000000, texel(3, 5)}, {0xF1000000, 0x02000200}}},
        {"half-step mirrored in s", 1, 0x8004, {{0xE4000000 | 59 << 14 | 79 << 2, 40 << 14 | 60 << 2}, {0xE1000000, texel(21, 5)}, {0xF1000000, 0xFE000200}}},
        {"copy ignores half-step", 0, 0x8000, {{0xE4000000 | 29 << 14 | 39 << 2, corner}, {0xE1000000, texel(3, 5)}, {0xF1000000, 0x10000400}}},
    };
    for (const Case& c : cases) {
        mem.put_u32(d::render_mode, uint32_t(c.mode));
        mem.put_u32(d::render_flags, c.flags);
        EXPECT_EQ(rect(20, 30, 29, 39, 3, 5), c.words) << c.what;
    }
    // The decoder reads the same rectangle back: the one-cycle form in 10.2 with an exclusive corner.
    mem.put_u32(d::render_mode, 1);
    mem.put_u32(d::render_flags, 0);
    rect(20, 30, 29, 39, 3, 5);
    DlCommand r = decode_range(rdram, start, display_list_end(mem))[0];
    EXPECT_EQ(r.text(), "G_TEXRECT lrx=120 lry=160 tile=0 ulx=80 uly=120");
}

TEST_F(RectanglesTest, ClippingMovesTheTexelOriginUnlessMirroredThatWay) {
    clip(25, 32, 27, 36);
    mem.put_u32(d::render_mode, 0);
    mem.put_u16(d::draw_offset_x, uint16_t(-5));
    mem.put_u16(d::draw_offset_y, 100);
    struct Case {
        uint32_t flags;
        uint32_t s, t;
    };
    const Case cases[] = {
        {0, 3 + 5, 5 + 2},     // cut on the near sides: the origin moves by the cut
        {0x4, 3 + 2, 5 + 2},   // mirrored in s: the far cut moves it
        {0x8, 3 + 5, 5 + 3},
    };
    for (const Case& c : cases) {
        mem.put_u32(d::render_flags, c.flags);
        Words words = rect(20, 30, 29, 39, 3, 5);
        ASSERT_EQ(words.size(), 3u);
        // Clipped to (25, 32)-(27, 36), then moved by (-5, 100).
        EXPECT_EQ(words[0], (CommandWords{0xE4000000 | 22 << 14 | 136 << 2, 20 << 14 | 132 << 2}));
        uint32_t mirror_s = c.flags & 0x4 ? 2 : 0, mirror_t = c.flags & 0x8 ? 4 : 0;   // then the mirror offsets
        EXPECT_EQ(words[1].second, texel(c.s + mirror_s, c.t + mirror_t)) << c.flags;
    }
    mem.put_u32(d::render_flags, 0);
    EXPECT_EQ(rect(0, 30, 24, 39, 0, 0), Words{}) << "entirely left of the window";
    EXPECT_EQ(rect(25, 37, 27, 50, 0, 0), Words{}) << "entirely below";
}

TEST_F(RectanglesTest, FlatRectangleLeavesFlatColourClearedAndTheModeUnset) {
    const uint32_t colour = mem.new_bytes({0x12, 0x34, 0x56, 0x78});
    mem.put_u32(d::render_mode, 0);
    clip(10, 10, 200, 200);
    mem.put_u16(d::draw_offset_x, 3);
    run(fill_rect_draw_800588DC, 5, 20, 40, 300, colour);
    EXPECT_EQ(emitted_commands(mem, start),
              (Words{{0xE7000000, 0},
                     {0xFA000000, 0x12345678},
                     {0xFCFFFFFF, 0xFFFDF6FB},
                     {0xE3000A01, 0},
                     {0xF6000000 | 44 << 14 | 201 << 2, 13 << 14 | 20 << 2},
                     {0xE7000000, 0}}));
    EXPECT_EQ(mem.u32(d::render_flags), 0u);
    EXPECT_EQ(mem.s32(d::render_mode), -1);
    EXPECT_EQ(mem.u32(d::render_state_key), colour);

    start = start_display_list(mem);
    run(fill_rect_draw_800588DC, 201, 20, 240, 30, colour);
    EXPECT_EQ(emitted_commands(mem, start), Words{});
}

} // namespace
