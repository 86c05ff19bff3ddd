// The 2-D render state: the command words of each render mode and flag, emitted only when the
// state changes, palette and colour loads keyed by address, and the clip window.
#include <gtest/gtest.h>

#include "gamecode/main_a/draw_2d.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace d = gamecode::draw_2d;
using Words = std::vector<CommandWords>;

namespace {

class RenderStateTest : public GameCodeTest {
protected:
    uint32_t start = 0;
    void SetUp() override {
        GameCodeTest::SetUp();
        start = start_display_list(mem);
    }
    void state(int32_t mode, uint32_t flags) {
        mem.put_u32(d::render_mode, uint32_t(mode));
        mem.put_u32(d::render_flags, flags);
    }
    Words emitted() const { return emitted_commands(mem, start); }
    void restart() { start = start_display_list(mem); }
};

constexpr CommandWords one_cycle{0xE3000A01, 0};

TEST_F(RenderStateTest, RenderModesEmitCycleTypeRenderModeAndCombiner) {
    struct Case {
        int32_t old_mode;
        uint32_t flags;
        int32_t mode;
        Words words;
    };
    const Case cases[] = {
        {1, 0, 0, {{0xE3000A01, 0x00200000}, {0xE200001C, 0x0F0A4000}, {0xFCFFFFFF, 0xFFFCF279}}},
        {0, 0, 0, {{0xE200001C, 0x0F0A4000}, {0xFCFFFFFF, 0xFFFCF279}}},
        {0, 0x20, 1, {one_cycle, {0xE200001C, 0x00504240}, {0xFC119623, 0xFF2FFFFF}}},
        {0, 0x10, 1, {one_cycle, {0xE200001C, 0x00504A50}, {0xFCFFFFFF, 0xFFFCF279}}},
        {4, 0, 1, {one_cycle, {0xE200001C, 0x00504240}, {0xFCFFFFFF, 0xFFFCF279}}},
        {1, 0x20, 2, {{0xE200001C, 0x00504240}, {0xFC119623, 0xFF2FFFFF}}},
        {3, 0x10, 2, {{0xE200001C, 0x00553078}, {0xFC11FE23, 0xFFFFF3F9}}},
        {0, 0, 2, {one_cycle, {0xE200001C, 0x0F0A7008}, {0xFC30FE61, 0x55FEF379}}},
        {-1, 0x20, 3, {one_cycle, {0xE200001C, 0x00504240}, {0xFC11FE23, 0xFFFFF7FB}}},
        {2, 0x10, 3, {{0xE200001C, 0x00552230}, {0xFC11FE23, 0xFFFFF7FB}}},
        {2, 0x30, 3, {{0xE200001C, 0x00504240}, {0xFC11FE23, 0xFFFFF7FB}}},   // 0x20 is tested first
        {1, 0, 3, {{0xE200001C, 0x0F0A4000}, {0xFC30FE61, 0x55FEF379}}},
        {3, 0, 4, {{0xE3000A01, 0x00100000}, {0xE200001C, 0x00504240}, {0xFCFFABFF, 0xFFFC9238}, {0xFB000000, 0x55}}},
        {-1, 0x10, 4, {{0xE3000A01, 0x00100000}, {0xE200001C, 0x00504240}, {0xFCFFABFF, 0xFFFC9238}, {0xFB000000, 0x55}}},
        {4, 0, 4, {{0xE200001C, 0x00504240}, {0xFCFFABFF, 0xFFFC9238}, {0xFB000000, 0x55}}},
        {2, 0, -1, {}},
        {2, 0, 5, {}},
    };
    for (const Case& c : cases) {
        restart();
        state(c.old_mode, c.flags);
        run(render_mode_set_80055944, c.mode);
        EXPECT_EQ(emitted(), c.words) << "mode " << c.mode << " after " << c.old_mode << " flags " << c.flags;
        EXPECT_EQ(mem.s32(d::render_mode), c.mode);
    }
}

TEST_F(RenderStateTest, FlagsEmitTheCommandsOfTheBitsAsked) {
    // 0x11 with 0x10 already set: the depth source and mode again, and the alpha compare.
    state(2, 0x10);
    run(render_flags_set_80055E50, 0x11u);
    EXPECT_EQ(emitted(), (Words{{0xE2001E01, 1}, {0xE2001D00, 4}, {0xE200001C, 0x00553078}, {0xFC11FE23, 0xFFFFF3F9}}));
    EXPECT_EQ(mem.u32(d::render_flags), 0x11u);

    restart();
    run(render_flags_set_80055E50, 0x10u);   // nothing new
    EXPECT_EQ(emitted(), Words{});

    // Flat colour: its combiner, one-cycle unless already one-cycle, and mode -1.
    restart();
    state(0, 0);
    run(render_flags_set_80055E50, 0x4000u);
    EXPECT_EQ(emitted(), (Words{{0xFCFFFFFF, 0xFFFDF6FB}, one_cycle}));
    EXPECT_EQ(mem.s32(d::render_mode), -1);
    restart();
    state(2, 0);
    run(render_flags_set_80055E50, 0x4010u);   // mode -1 before the depth step: no mode commands
    EXPECT_EQ(emitted(), (Words{{0xFCFFFFFF, 0xFFFDF6FB}, {0xE2001D00, 4}}));

    // Clearing: flat colour emits nothing; each bit asked is emitted even if it was not set.
    restart();
    state(1, 0x4020);
    run(render_flags_clear_80058828, 0x4000u);
    EXPECT_EQ(emitted(), Words{});
    EXPECT_EQ(mem.u32(d::render_flags), 0x20u);
    run(render_flags_clear_80058828, 0x21u);
    EXPECT_EQ(emitted(), (Words{{0xE2001E01, 0}, {0xE200001C, 0x00504240}, {0xFCFFFFFF, 0xFFFCF279}}));
    run(render_flags_clear_80058828, 0x31u);   // no bit set any more
    EXPECT_EQ(emitted().size(), 3u);
}

TEST_F(RenderStateTest, PrimitiveDepthAndAlpha) {
    state(1, 0);
    run(prim_depth_set_80058A9C, 0x11234u);
    EXPECT_EQ(emitted(), (Words{{0xEE000000, 0x12340000}, {0xE2001D00, 4}, {0xE200001C, 0x00504A50}, {0xFCFFFFFF, 0xFFFCF279}}));
    EXPECT_EQ(mem.u16(d::prim_depth_current), 0x1234u);
    restart();
    run(prim_depth_set_80058A9C, 0x1234u);   // same depth, flag already set
    EXPECT_EQ(emitted(), Words{});

    // A new alpha goes into the primitive colour and forces the colours out again.
    restart();
    state(2, 0);
    mem.put_words(d::prim_env_colors, {0x10203040, 0x50607080});
    mem.put_u32(d::render_state_key, d::prim_env_colors);
    CallResult r = call(prim_alpha_set_800587D0).args(0x99u).caller_word(0, 0xDEAD).run();
    EXPECT_EQ(r.stack_word(0), 0x99u) << "a0's home slot";
    EXPECT_EQ(emitted(), (Words{{0xFA000000, 0x10203099}, {0xFB000000, 0x50607080}, {0xE200001C, 0x00504240},
                                {0xFC119623, 0xFF2FFFFF}}));
    restart();
    run(prim_alpha_set_800587D0, 0x99u);   // same alpha, same key, flag set: nothing
    EXPECT_EQ(emitted(), Words{});
}

TEST_F(RenderStateTest, PalettesAndColoursLoadOncePerKey) {
    const uint32_t palette = mem.alloc(512), colours = mem.new_words({0x11223344, 0x55667788});
    struct Case {
        uint32_t key;
        int32_t format, size;
        uint32_t number;
        Words words;
    };
    const Words palette_256{{0xFD100000, palette}, {0xE8000000, 0}, {0xF5000100, 0x07000000}, {0xE6000000, 0},
                            {0xF0000000, 0x073FC000}, {0xE7000000, 0}};
    const Case cases[] = {
        {palette, 2, 1, 0, palette_256},
        {palette, 5, 1, 0, palette_256},
        {palette, 5, 0, 0, {}},
        {palette, 2, 0, 0x13, {{0xFD100000, palette}, {0xE8000000, 0}, {0xF5000130, 0x07000000}, {0xE6000000, 0},
                               {0xF0000000, 0x0703C000}, {0xE7000000, 0}}},
        {colours, 3, 2, 0, {{0xFA000000, 0x11223344}, {0xFB000000, 0x55667788}}},
        {colours, 4, 0, 0, {{0xFA000000, 0x11223344}, {0xFB000000, 0x55667788}}},
        {colours, 1, 2, 0, {}},
    };
    for (const Case& c : cases) {
        restart();
        mem.put_u32(d::render_state_key, 0);
        EXPECT_EQ(run(render_state_set_8005858C, c.key, c.format, c.size, c.number).v0(), 0u);
        EXPECT_EQ(emitted(), c.words) << "format " << c.format << " size " << c.size;
        EXPECT_EQ(mem.u32(d::render_state_key), c.key);
        // The same key again answers 2 and emits nothing (kept).
        restart();
        EXPECT_EQ(run(render_state_set_8005858C, c.key, c.format, c.size, c.number).v0(), 2u);
        EXPECT_EQ(emitted(), Words{});
    }
}

TEST_F(RenderStateTest, ClipWindowStaysWithinTheScreenMargins) {
    struct Case {
        int16_t mx, my;
        int32_t l, t, r, b;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {16, 8, 0, 0, 400, 400, 16, 8, 303, 231},
        {16, 8, 40, 30, 100, 90, 40, 30, 100, 90},
        {-10, -20, -100, -100, 1000, 1000, -10, -20, 329, 259},   // negative margins widen the area
    };
    for (const Case& c : cases) {
        mem.put_u16(d::screen_margin_x, uint16_t(c.mx));
        mem.put_u16(d::screen_margin_y, uint16_t(c.my));
        run(clip_rect_set_80058AFC, c.l, c.t, c.r, c.b);
        EXPECT_EQ(mem.s32(d::clip_left), c.left);
        EXPECT_EQ(mem.s32(d::clip_top), c.top);
        EXPECT_EQ(mem.s32(d::clip_right), c.right);
        EXPECT_EQ(mem.s32(d::clip_bottom), c.bottom);
    }
}

} // namespace
