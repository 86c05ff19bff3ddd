// View records, the screen layouts between the race rules' hooks, projection of points, fog and
// fill colours, and the two-light list, on the bench's tangent and arc tangent.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_a/views.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "vessik/race/game_natives.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace vr = gamecode::view_record;
namespace lt = gamecode::lights;

namespace {

constexpr float degrees = 0.017453292f;
constexpr float default_fov = 1.0f;

class ViewsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        vessik::race::reset_game_natives();
        write_math_constants(mem);
        mem.put_floats(vr::degrees_to_radians_x, {degrees, degrees, default_fov});
        mem.put_floats(vr::project_x_bound, {32767.0f, 32767.0f});
    }
    void TearDown() override {
        vessik::race::reset_game_natives();
        GameCodeTest::TearDown();
    }
    float field(uint32_t view, uint32_t offset) { return mem.f32(vr::address(view) + offset); }
    std::vector<uint16_t> halves(uint32_t address, uint32_t n) {
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < n; ++i) {
            out.push_back(mem.u16(address + 2 * i));
        }
        return out;
    }
};

TEST_F(ViewsTest, ProjectionTakesDegreesAnOverrideOrTheDefaults) {
    struct Case {
        float fov, override_fov;
        int32_t kind;
        float fov_x, fov_y;   // radians; NAN: from the aspect ratio
    };
    const Case cases[] = {
        {60.0f, 0.0f, 0, 60 * degrees, NAN},
        {60.0f, 45.0f, 0, 60 * degrees, 45 * degrees},
        {0.0f, 45.0f, 1, default_fov, default_fov},
        {-10.0f, 0.0f, 1, default_fov, default_fov},
    };
    for (const Case& c : cases) {
        CallResult r = call(view_projection_set_80054A50).args(1u, c.fov, c.override_fov, 320.0f, 120.0f, 160.0f, 180.0f).run();
        EXPECT_EQ(r.v0(), vr::address(1));
        EXPECT_EQ(mem.s32(vr::address(1) + vr::projection_kind), c.kind) << c.fov;
        EXPECT_EQ(mem.f32(vr::view_fov), c.fov);
        float fov_x = field(1, vr::fov_x), fov_y = field(1, vr::fov_y);
        EXPECT_FLOAT_EQ(fov_x, c.fov_x) << c.fov;
        float expected_y = std::isnan(c.fov_y) ? 2 * std::atan(std::tan(c.fov_x / 2) * 120.0f / 320.0f) : c.fov_y;
        EXPECT_NEAR(fov_y, expected_y, 1e-6) << c.fov;
        EXPECT_NEAR(field(1, vr::tan_half_x), std::tan(fov_x / 2), 1e-6);
        EXPECT_EQ(field(1, vr::scale_x), 0.5f / field(1, vr::tan_half_x));
        EXPECT_EQ(field(1, vr::scale_y), 0.5f / field(1, vr::tan_half_y));
        EXPECT_EQ(mem.floats(vr::address(1) + vr::view_width, 4), (std::vector<float>{320, 120, 160, 180}));
    }
}

TEST_F(ViewsTest, ScreenLayoutsLeaveMoreThanTwoViewsToTheExitHook) {
    mem.put_halves(vr::screen_margin_x, {8, 6});
    mem.put_f32(vr::view_fov, 60.0f);
    struct Case {
        int32_t views;
        uint32_t split, viewport0, scissor0;
    };
    const Case cases[] = {
        {1, 0, vr::viewport_full, vr::screen_rect_full},
        {2, 1, vr::viewport_top, vr::screen_rect_top},
        {3, 1, vr::viewport_top, vr::screen_rect_top},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(viewport_setup_80054BB0, c.views).v0(), c.split) << c.views;
        EXPECT_EQ(mem.u8(vr::view_count), uint32_t(c.views));
        EXPECT_EQ(mem.u32(vr::address(0) + vr::viewport), c.viewport0);
        EXPECT_EQ(mem.u32(vr::address(0) + vr::scissor), c.scissor0);
        if (c.views == 2) {
            EXPECT_EQ(halves(vr::screen_rect_full, 4), (std::vector<uint16_t>{8, 6, 312, 234}));
            EXPECT_EQ(halves(vr::screen_rect_top, 4), (std::vector<uint16_t>{8, 6, 312, 119}));
            EXPECT_EQ(halves(vr::screen_rect_bottom, 4), (std::vector<uint16_t>{8, 121, 312, 234}));
            EXPECT_EQ(mem.u32(vr::address(1) + vr::viewport), vr::viewport_bottom);
            EXPECT_EQ(field(1, vr::center_y), 180.0f);
        }
    }
    EXPECT_NE(mem.u32(vr::address(2) + vr::viewport), 0u) << "the exit hook lays out the third view";
    EXPECT_EQ(mem.u32(vr::address(3) + vr::viewport), 0u);

    // No views: nothing laid out, the current split returned.
    mem.put_u32(vr::address(0) + vr::viewport, 0);
    EXPECT_EQ(run(viewport_setup_80054BB0, 0).v0(), 1u);
    EXPECT_EQ(mem.u32(vr::address(0) + vr::viewport), 0u);
    EXPECT_EQ(mem.u8(vr::view_count), 3u);
}

TEST_F(ViewsTest, InitFogFillAndCountSettersWriteTheirFields) {
    call(view_init_80054EF4).args(2u, vr::viewport_full, vr::screen_rect_full, 0.0f, 0.0f, 320.0f, 240.0f, 160.0f, 120.0f).run();
    uint32_t view = vr::address(2);
    EXPECT_EQ(mem.u32(view + vr::viewport), vr::viewport_full);
    EXPECT_EQ(mem.floats(view + vr::near, 6), (std::vector<float>{2.5f, 2000, 0.5f, 1, 1, 1}));
    EXPECT_EQ(mem.f32(vr::far_plane), 2000.0f);
    EXPECT_EQ(halves(view + vr::fog_near, 2), (std::vector<uint16_t>{996, 1000}));
    EXPECT_EQ(mem.u32(view + vr::fog_color), 0x000000FFu);
    EXPECT_EQ(mem.u32(vr::fill_color), 0x00010001u);
    EXPECT_EQ(field(2, vr::center_x), 160.0f);
    EXPECT_EQ(mem.s32(view + vr::projection_kind), 1);

    struct Fog {
        uint32_t r, g, b, a, fill;
    };
    for (const Fog& f : {Fog{0xFF, 0, 0, 0x80, 0xF801F801}, Fog{0x07, 0x0F, 0xFF, 0, 0x007F007F}, Fog{0x1FF, 0, 4, 0, 0xF801F801}}) {
        run(view_fog_set_80054DCC, 0x123400F0u, 0x1F4u, f.r, f.g, f.b, f.a, 1u);
        EXPECT_EQ(mem.u32(vr::fill_color), f.fill) << f.r;
        EXPECT_EQ(mem.u32(vr::address(1) + vr::fog_color), (f.r & 0xFF) << 24 | f.g << 16 | f.b << 8 | f.a);
    }
    EXPECT_EQ(halves(vr::address(1) + vr::fog_near, 2), (std::vector<uint16_t>{0xF0, 0x1F4}));

    run(fill_color_set_80054414, 0xABCD1234u);
    EXPECT_EQ(mem.u32(vr::fill_color), 0x12341234u);

    mem.put_u8(vr::view_count, 2);
    mem.put_u8(vr::view_split, 1);
    EXPECT_EQ(run(view_count_set_80054DA0, 0).v0(), 2u);
    EXPECT_EQ(mem.u8(vr::view_split), 1u);
    EXPECT_EQ(run(view_count_set_80054DA0, 1).v0(), 1u);
    EXPECT_EQ(mem.u8(vr::view_split), 0u);
}

TEST_F(ViewsTest, SaveAndRestoreKeepViewsZeroAndOneApart) {
    for (uint32_t view : {0u, 1u}) {
        mem.put_u32(vr::address(view) + vr::viewport, 0x11110000u + view);
        run(view_save_80054EA8, view);
        mem.put_u32(vr::address(view) + vr::viewport, 0);
    }
    EXPECT_EQ(mem.u32(vr::screen_rect_full), 0u) << "the full-screen rectangle follows the save area";
    run(view_restore_80054E5C, 1u);
    EXPECT_EQ(mem.u32(vr::address(1) + vr::viewport), 0x11110001u);
    EXPECT_EQ(mem.u32(vr::address(0) + vr::viewport), 0u);
}

TEST_F(ViewsTest, ProjectedPointsClampDepthAndSaturate) {
    // Camera at (10, 0, 0) looking along +z with an identity matrix; view 0 at 320 x 240.
    run(view_projection_set_80054A50, 0u, 90.0f, 90.0f, 320.0f, 240.0f, 160.0f, 120.0f);
    uint32_t camera = mem.new_floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0});
    uint32_t screen = mem.alloc(4), vector = mem.alloc(12);
    float s = field(0, vr::scale_x);
    auto sx = [&](float x) { return int16_t(160.0f + 320.0f * (s * x)); };
    auto sy = [&](float y) { return int16_t(120.0f - 240.0f * (s * y)); };
    struct Case {
        float x, y, z;
        int16_t sx, sy;
        float depth;
    };
    const Case cases[] = {
        {10, 0, 50, 160, 120, 50},
        {20, 5, 10, sx(1.0f), sy(0.5f), 10},
        {11, 0, -100, sx(1.0f / 2.5f), 120, 2.5f},      // behind: depth 2.5
        {-1e6f, 1e6f, -5, -32768, -32768, 2.5f},
        {1e6f, -1e6f, 3, 32767, 32767, 3},
    };
    for (const Case& c : cases) {
        uint32_t point = mem.new_floats({c.x, c.y, c.z});
        run(view_project_point_800544E8, 0u, point, camera, vector, screen);
        EXPECT_EQ(mem.s16(screen), c.sx) << c.x << "," << c.z;
        EXPECT_EQ(mem.s16(screen + 2), c.sy) << c.y << "," << c.z;
        EXPECT_EQ(mem.f32(vector + 8), c.depth);
    }
    mem.put_u32(vector, 0xDEADBEEF);
    run(view_project_point_800544E8, 0u, mem.new_floats({1, 2, 3}), camera, 0u, screen);
    EXPECT_EQ(mem.u32(vector), 0xDEADBEEFu);
}

class LightsTest : public GameCodeTest {
protected:
    uint32_t light(uint32_t i) { return lt::table + lt::size * i; }
};

TEST_F(LightsTest, ResetsAddsAndKeepsAtMostTwoLights) {
    mem.put_f32(lt::unstarted_level, 0.25f);
    mem.put_u32(lt::light_count, uint32_t(-1));
    uint32_t dir = mem.new_floats({0, 1, 0}), red = mem.new_floats({1, 0, 0});
    EXPECT_EQ(run(light_add_80053B60, dir, red, 1u).v0(), 0u);
    EXPECT_EQ(mem.f32(vr::address(0) + vr::ambient_level), 0.25f);
    EXPECT_EQ(mem.floats(vr::address(0) + vr::ambient_color, 3), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(mem.floats(light(0), 6), (std::vector<float>{0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(mem.s16(light(0) + lt::kind), 1);
    EXPECT_EQ(run(light_add_80053B60, red, dir, 7u).v0(), 1u);

    // A third light has no room: polygon_count after the table stays as it was.
    mem.put_u32(0x800FAEF0, 0x1234);
    EXPECT_EQ(run(light_add_80053B60, dir, red, 1u).v0_s32(), -1);
    EXPECT_EQ(mem.s32(lt::light_count), 2);
    EXPECT_EQ(mem.u32(0x800FAEF0), 0x1234u);
    run(light_set_800539F0, 2u, dir, red, 1u);
    EXPECT_EQ(mem.u32(0x800FAEF0), 0x1234u);

    // Both addresses 0: only the kind changes.
    run(light_set_800539F0, 1u, 0u, 0u, 0x10005u);
    EXPECT_EQ(mem.floats(light(1), 6), (std::vector<float>{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(mem.s16(light(1) + lt::kind), 5);

    run(lights_clear_800539E0);
    EXPECT_EQ(mem.s32(lt::light_count), -1);
}

TEST_F(LightsTest, ResetClampsTheLevelAndANegativeLevelKeepsTheOldOne) {
    struct Case {
        float level, stored;
    };
    for (const Case& c : {Case{3.0f, 1.0f}, Case{0.5f, 0.5f}, Case{-1.0f, 0.5f}}) {
        mem.put_u32(lt::light_count, 2);
        mem.put_floats(vr::address(0) + vr::ambient_color, {0, 0, 0});
        run(lights_reset_80053AF4, c.level);
        EXPECT_EQ(mem.s32(lt::light_count), 0);
        EXPECT_EQ(mem.f32(vr::address(0) + vr::ambient_level), c.stored) << c.level;
        EXPECT_EQ(mem.floats(vr::address(0) + vr::ambient_color, 3), (std::vector<float>{1, 1, 1}));
    }
    // view_ambient_set starts a list that was not started and copies no colour from 0.
    mem.put_u32(lt::light_count, uint32_t(-1));
    run(view_ambient_set_80053A6C, 1u, 0.75f, 0u);
    EXPECT_EQ(mem.s32(lt::light_count), 0);
    EXPECT_EQ(mem.f32(vr::address(1) + vr::ambient_level), 0.75f);
    EXPECT_EQ(mem.f32(vr::address(1) + vr::ambient_color), 0.0f);
}

TEST_F(LightsTest, CallbackTrueStoresItsArgumentsInTheCallersHomeSlots) {
    CallResult r = run(callback_true_80053BCC, 1u, 2u, 3u, 4u);
    EXPECT_EQ(r.v0(), 1u);
    EXPECT_EQ(mem.words(r.caller_sp, 4), (std::vector<uint32_t>{1, 2, 3, 4}));
}

} // namespace
