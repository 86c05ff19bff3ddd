// Fonts, the frame hand-off with its queues faked, the framebuffer override, the random mask
// bit, the fog zones of a view, and the per-frame camera copies, sky and countdown.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>

#include "gamecode/main_a/views.hpp"
#include "gamecode/main_c/frame_services.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "vessik/race/game_natives.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace fs = gamecode::frame_services;
namespace vr = gamecode::view_record;

namespace {

constexpr uint32_t os_recv = 0x800066A0, os_send = 0x80006FD0;
constexpr uint32_t text_init_once = 0x80073728, text_style_set = 0x800737E4, players_update = 0x80080788;

class FrameServicesTest : public GameCodeTest {};

TEST_F(FrameServicesTest, FontSelectReturnsThePreviousFontForARoundTrip) {
    for (uint32_t f : {0u, 5u, 6u, 8u}) {
        mem.put_bytes(fs::font_table + 16 * f + 4, {uint8_t(10 + f), 0, uint8_t(0xF0 + f)});
    }
    mem.put_u8(fs::current_font, 0);
    EXPECT_EQ(run(font_select_80088C24, 0x105u).v0(), 0u);
    EXPECT_EQ(mem.u8(fs::current_font), 5u);
    EXPECT_EQ(mem.s8(fs::line_spacing), 15);
    EXPECT_EQ(mem.s8(fs::letter_spacing), int8_t(0xF5));
    EXPECT_EQ(run(font_select_80088C24, 0u).v0(), 5u);
    EXPECT_EQ(mem.s8(fs::line_spacing), 10);
    EXPECT_EQ(mem.s8(fs::letter_spacing), int8_t(0xF0));
}

TEST_F(FrameServicesTest, HandOffWaitsForAFreshFrameStartAndRestoresTextState) {
    for (int32_t set_index : {1, 2}) {
        fakes.restore();
        std::vector<uint32_t> recv_flags;
        uint32_t message = 0;
        int queued = 3;   // stale frame starts already waiting
        fakes.at(os_send).does([&](uint8_t* rdram, GameContext* c) {
            message = ozarur::game_half(rdram, uint32_t(c->gpr[reg::a1]));
            c->gpr[reg::v0] = 0;
        });
        fakes.at(os_recv).does([&](uint8_t*, GameContext* c) {
            recv_flags.push_back(uint32_t(c->gpr[reg::a2]));
            bool blocking = c->gpr[reg::a2] != 0;
            c->gpr[reg::v0] = queued > 0 || blocking ? 0 : -1;
            queued -= queued > 0 ? 1 : 0;
        });
        FakeRoutine& style = fakes.at(text_style_set);
        FakeRoutine& players = fakes.at(players_update);
        FakeRoutine& init = fakes.at(text_init_once);
        FakeRoutine& callback = fakes.at(0x80F40000);
        mem.put_words(fs::frame_callbacks, {0, 0x80F40000, 0, 0, 0, 0, 0, 0, 0, 0x80F40000});
        mem.put_u32(fs::text_set_index, uint32_t(set_index));
        mem.put_words(fs::list_pointers, {0x80300000, 0x80310000});
        mem.put_u8(fs::frame_started, 1);
        mem.put_u8(fs::text_ready, 1);

        run(frame_handoff_sync_80088C64);
        EXPECT_EQ(message, 2750u);
        EXPECT_EQ(recv_flags, (std::vector<uint32_t>{0, 1, 0, 0})) << "one dropped, one awaited, the rest drained";
        EXPECT_EQ(mem.u8(fs::handoff_pending), 1u);
        EXPECT_EQ(mem.u8(fs::frame_start_block), 1u);
        EXPECT_EQ(mem.u8(fs::frame_started), 0u);
        EXPECT_EQ(mem.u32(fs::list_pointer_copies[0]), 0x80300000u);
        EXPECT_EQ(mem.u32(fs::list_pointer_copies[1]), 0x80310000u);
        EXPECT_EQ(mem.u8(fs::current_font), set_index == 1 ? 6u : 8u);
        EXPECT_EQ(style.last().a(0), 1u);
        EXPECT_EQ(players.count(), 1u);
        EXPECT_EQ(init.count(), 0u);
        EXPECT_EQ(callback.count(), 2u);
        EXPECT_EQ(fakes.sequence().back(), 0x80F40000u);
    }
    // Text not ready: initialised once before the callbacks; an empty table calls nothing else.
    fakes.restore();
    FakeRoutine& init = fakes.at(text_init_once);
    mem.put_words(fs::frame_callbacks, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    mem.put_u8(fs::text_ready, 0);
    run(frame_callbacks_run_80088B9C);
    EXPECT_EQ(init.count(), 1u);
    EXPECT_EQ(fakes.sequence(), std::vector<uint32_t>{text_init_once});
}

TEST_F(FrameServicesTest, FramebufferOverrideIsRestoredAndHoldsTheFlip) {
    mem.put_u8(fs::display_index, 1);
    uint32_t slot = fs::display_records + 128 + fs::display_framebuffer;
    mem.put_u32(slot, 0x80380000);
    run(framebuffer_override_begin_80088DA8, 0x80500000u);
    EXPECT_EQ(mem.u32(slot), 0x80500000u);
    EXPECT_EQ(mem.u8(fs::frame_hold), 1u);
    run(framebuffer_override_end_80088B6C);
    EXPECT_EQ(mem.u32(slot), 0x80380000u);
    EXPECT_EQ(mem.u8(fs::frame_hold), 0u);
    run(frame_hold_set_80088D98);
    EXPECT_EQ(mem.u8(fs::frame_hold), 1u);
    run(frame_hold_clear_80088B60);
    EXPECT_EQ(mem.u8(fs::frame_hold), 0u);

    FakeRoutine& remove = fakes.at(0x8007F268);
    mem.put_u16(fs::car_slot0_root, 17);
    run(car_slot0_model_remove_80088B34);
    EXPECT_EQ(remove.last().a(0), 17u);
    EXPECT_EQ(remove.last().a(1), 1u);
    EXPECT_EQ(remove.last().a(2), 0u);
}

TEST_F(FrameServicesTest, RandomMaskBitStepsTheSharedSeedUntilABitIsSet) {
    constexpr uint32_t seed = 0x800BD808;
    auto step = [](uint32_t s) { return s * 1103515245u + 12345u; };
    mem.put_words(fs::mask_table, {0xFFFFFFFF, 1u << 9, 0});
    mem.put_u32(seed, 77);
    EXPECT_EQ(run(random_mask_bit_pick_800889BC, 0x100u).v0(), ((step(77) >> 16) & 0x7FFF) >> 10);
    EXPECT_EQ(mem.u32(seed), step(77));

    uint32_t s = mem.u32(seed);
    int steps = 0;
    do {
        s = step(s);
        ++steps;
    } while (((s >> 16) & 0x7FFF) >> 10 != 9);
    EXPECT_EQ(run(random_mask_bit_pick_800889BC, 1u).v0(), 9u);
    EXPECT_EQ(mem.u32(seed), s) << steps << " draws";

    EXPECT_EQ(run(random_mask_bit_pick_800889BC, 2u).v0(), 0u) << "an empty mask ends at once";
    EXPECT_EQ(mem.u32(seed), s);
}

class FogZonesTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        // Row 0, fog set 0: near 980, far clip 1500, box-cull distance 800; set 1: 970, 1400, 700.
        mem.put_halves(fs::base_fog_near, {980, 970});
        mem.put_halves(fs::base_far_clip, {1500, 1400});
        mem.put_floats(fs::base_lod_distance, {800, 700});
        zones(3, {{0, 0, 300, 900, 500, 400}, {400, 0, 300, 700, 800, 600}});
        zones(5, {{0, 0, 2000, 900, 950, 1000}});
        mem.put_u8(fs::track_number, 3);
    }
    void zones(uint32_t track, std::vector<std::array<int16_t, 6>> list) {
        uint32_t at = mem.alloc(12 * uint32_t(list.size() + 1));
        for (uint32_t i = 0; i < list.size(); ++i) {
            for (uint32_t k = 0; k < 6; ++k) mem.put_u16(at + 12 * i + 2 * k, uint16_t(list[i][k]));
        }
        mem.put_u32(fs::fog_zone_lists + 4 * track, at);
    }
};

TEST_F(FogZonesTest, NearestZoneBlendsTheBaseValuesByDistance) {
    struct Case {
        const char* what;
        uint32_t track;
        int8_t fog_set;
        float x;
        int16_t fog_near, fog_far;
        float far_clip, lod;
    };
    const Case cases[] = {
        {"centre: the zone's values, near kept 4 below far", 3, 0, 0, 496, 500, 400, 400},
        {"tie: the earlier zone", 3, 0, 200, 829, 833, 1500 - 1100.0f / 3, 800 - 400.0f / 3},
        {"nearer second zone", 3, 0, 250, 840, 900, 1050, 700},
        {"outside every zone", 3, 0, 1000, 980, 1000, 1500, 800},
        {"zone wider than the far clip, beyond far clip - zone clip", 5, 0, 600, 980, 1000, 1500, 800},
        {"zone wider than the far clip, inside", 5, 0, 250, 940, 975, 1250, 900},
        {"track 0 takes fog set 1 for set 2", 0, 2, 0, 970, 1000, 1400, 700},
    };
    for (const Case& c : cases) {
        mem.put_u8(fs::track_number, uint8_t(c.track));
        mem.put_u8(fs::fog_set, uint8_t(c.fog_set));
        run(view_fog_update_80081074, 1u, mem.new_floats({c.x, 99, 0}));
        uint32_t view = vr::address(1);
        EXPECT_EQ(mem.s16(view + vr::fog_near), c.fog_near) << c.what;
        EXPECT_EQ(mem.s16(view + vr::fog_far), c.fog_far) << c.what;
        EXPECT_FLOAT_EQ(mem.f32(view + vr::far), c.far_clip) << c.what;
        EXPECT_FLOAT_EQ(mem.f32(fs::lod_distance_far), c.lod) << c.what;
    }
    // Fog set 1 on track 9: fixed fog, far clip untouched.
    mem.put_u8(fs::track_number, 9);
    mem.put_u8(fs::fog_set, 1);
    mem.put_f32(vr::address(2) + vr::far, 123);
    run(view_fog_update_80081074, 2u, mem.new_floats({0, 0, 0}));
    EXPECT_EQ(mem.s16(vr::address(2) + vr::fog_near), 999);
    EXPECT_EQ(mem.s16(vr::address(2) + vr::fog_far), 996);
    EXPECT_EQ(mem.f32(vr::address(2) + vr::far), 123.0f);
}

class ViewsUpdateTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        vessik::race::reset_game_natives();
        mem.put_floats(fs::identity_matrix, {1, 0, 0, 0, 1, 0, 0, 0, 1});
        mem.put_u16(fs::countdown, 0xFFFF);
    }
    void TearDown() override {
        vessik::race::reset_game_natives();
        GameCodeTest::TearDown();
    }
    uint32_t camera(uint32_t v) { return fs::cameras + 64 * v; }
    uint32_t copy(uint32_t v) { return fs::draw_copies + 64 * v; }
};

TEST_F(ViewsUpdateTest, DrawCopiesAreMirroredEvenWhileTheSkyIsPaused) {
    mem.put_u16(fs::view_count, 2);
    mem.put_floats(camera(0), {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7});
    mem.put_floats(camera(1), {1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -2, -3});
    mem.put_u8(fs::pause_flag, 1);
    mem.put_u32(fs::sky_blocks, mem.alloc(88 * 24));
    mem.put_f32(fs::sky_offsets_s, -0.5f);
    run(views_update_80089564);
    EXPECT_EQ(mem.words(copy(0), 9), (std::vector<uint32_t>{0x3F800000, 0x80000000, 0x80000000, 0x80000000, 0x3F800000, 0,
                                                            0x80000000, 0, 0x3F800000}));
    EXPECT_EQ(mem.floats(copy(0) + 0x24, 3), (std::vector<float>{5, 6, 7}));
    EXPECT_EQ(mem.floats(copy(1), 9), (std::vector<float>{1, -2, -3, -4, 5, 6, -7, 8, 9}));
    EXPECT_EQ(mem.f32(fs::sky_offsets_s), -0.5f) << "no sky moves while paused";
}

TEST_F(ViewsUpdateTest, SkyOffsetsWrapAndStripsFadeByTheThreshold) {
    uint32_t strips = mem.alloc(88 * 24);
    mem.put_u32(fs::sky_blocks + 96, strips);
    mem.put_u16(strips, 1);
    mem.put_u8(fs::sky_strip_vertices, 2);                // strip 0, vertex 0: template 2
    mem.put_floats(fs::sky_template_positions + 24, {10, 20, 30});
    mem.put_floats(fs::sky_template_coords + 16, {0.25f, 0.5f});
    mem.put_u8(fs::sky_template_alpha + 2, 200);
    mem.put_floats(camera(1) + 0x24, {1, 2, 3});
    struct Case {
        float s, t;
        int8_t layout;
        uint16_t fog_near;   // threshold = 1992 - 2 fog_near (slope 0)
        float s_after, t_after;
        uint8_t alpha;
    };
    const Case cases[] = {
        {-0.5f, 4.5f, 0, 871, 3.5f, 0.5f, 0},    // threshold 250
        {4.0f, 1.0f, 1, 921, 4.0f, 1.0f, 50},    // threshold 150
        {2.0f, 0.0f, 2, 921, 2.0f, 0.0f, 0x77},  // no fade: alpha kept
    };
    for (const Case& c : cases) {
        mem.put_floats(fs::sky_offsets_s + 4, {c.s});
        mem.put_floats(fs::sky_offsets_t + 4, {c.t});
        mem.put_u8(fs::screen_layout, uint8_t(c.layout));
        mem.put_u16(vr::address(1) + vr::fog_near, c.fog_near);
        mem.put_u8(strips + 8 + 0x13, 0x77);
        run(sky_update_8008918C, 1u);
        EXPECT_EQ(mem.f32(fs::sky_offsets_s + 4), c.s_after) << c.s;
        EXPECT_EQ(mem.f32(fs::sky_offsets_t + 4), c.t_after) << c.t;
        EXPECT_EQ(mem.u8(strips + 8 + 0x13), c.alpha) << c.s;
        EXPECT_EQ(mem.u16(strips + 2), c.layout < 2 ? 0x100u : 0u);
        EXPECT_EQ(mem.floats(strips + 8, 3), (std::vector<float>{26, 20, 78}));
        EXPECT_EQ(mem.s16(strips + 8 + 0x0C), int16_t(((c.s_after + 0.25f) + 4.0f) * 512.0f - 16.0f));
    }
    EXPECT_EQ(mem.f32(fs::sky_camera_x + 4), 1.0f);
    EXPECT_EQ(mem.f32(fs::sky_camera_z + 4), 3.0f);

    // A sky model follows the camera in x and z.
    uint32_t model = mem.alloc(48);
    mem.put_u32(fs::sky_models, model);
    mem.put_floats(camera(0) + 0x24, {7, 8, 9});
    run(sky_update_8008918C, 0u);
    EXPECT_EQ(mem.floats(model + 0x24, 3), (std::vector<float>{7, 0, 9}));
}

TEST_F(ViewsUpdateTest, CountdownAnnouncesEachDigitOnceAcrossTwoViews) {
    mem.put_u16(fs::view_count, 2);
    mem.put_u8(fs::model_bank_count, 3);
    mem.put_floats(camera(0), {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0});
    mem.put_floats(camera(1), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 200});
    mem.put_floats(fs::countdown_vertices, {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0});
    mem.put_f32(fs::countdown_end, 3.5f);
    uint32_t quads[2] = {mem.alloc(64), mem.alloc(64)};
    int made = 0;
    FakeRoutine& spawn = fakes.at(0x800601F8);
    FakeRoutine& batch = fakes.at(0x80054010).does([&](uint8_t* rdram, GameContext* c) {
        ozarur::game_half(rdram, quads[made] + 2) = 0x8080;
        c->gpr[reg::v0] = int32_t(quads[made++]);
    });
    FakeRoutine& move = fakes.at(0x80053D28);
    FakeRoutine& sound = fakes.at(0x80064908);
    FakeRoutine& format = fakes.at(0x80003600);

    mem.put_u16(fs::countdown, 3);
    run(views_update_80089564);
    EXPECT_EQ(batch.count(), 2u);
    EXPECT_EQ(batch.call(1).a(4), 0x8082u);
    EXPECT_EQ(spawn.last().a(3), 2u);
    EXPECT_EQ(mem.u16(fs::countdown_shown), 4u);
    // Clock 0: d = 3.5, so the digit stands 12 x 0.5 = 6 units in front of camera 1.
    EXPECT_EQ(mem.floats(batch.last().a(1), 3), (std::vector<float>{-1, 1, 206}));

    run(views_update_80089564);   // 3 < 4: announced in the second view's pass only
    EXPECT_EQ(format.count(), 1u);
    EXPECT_EQ(format.last().a(2), 3u);
    EXPECT_EQ(sound.last().a(0), 0x71u);
    EXPECT_EQ(move.count(), 2u);
    EXPECT_EQ(mem.u16(quads[0] + 2), 0x0080u);
    EXPECT_EQ(mem.u16(quads[1] + 2), 0x0080u);

    mem.put_u16(fs::countdown, 2);
    run(views_update_80089564);
    EXPECT_EQ(sound.count(), 2u);
    EXPECT_EQ(sound.last().a(0), 0x72u);
    EXPECT_EQ(format.last().a(2), 2u);
    run(views_update_80089564);   // unchanged: only moved
    EXPECT_EQ(sound.count(), 2u);
    EXPECT_EQ(move.count(), 6u);

    mem.put_u16(fs::countdown, 0);
    run(views_update_80089564);
    EXPECT_EQ(mem.s16(fs::countdown), -1);
    EXPECT_EQ(mem.u16(quads[0]), 0u);
    EXPECT_EQ(mem.u32(fs::countdown_quads), 0u);
    EXPECT_EQ(mem.u32(fs::countdown_quads + 4), 0u);
}

TEST_F(ViewsUpdateTest, CameraBackupRestoreAndResetPickTheOtherCamera) {
    mem.put_floats(camera(0), {2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3});
    mem.put_u8(fs::camera_modes, 5);
    run(camera_backup_800896CC, 1u);
    mem.put_floats(camera(0), {0, 0, 0});
    mem.put_u8(fs::camera_modes, 0);
    run(camera_restore_80088AC8, 3u);
    EXPECT_EQ(mem.floats(camera(0), 12), (std::vector<float>{2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3}));
    EXPECT_EQ(mem.u8(fs::camera_modes), 5u);

    mem.put_floats(camera(1), {3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4});
    mem.put_u32(camera(1) + 0x30, 0x1234);
    run(camera_reset_8008965C, 0u);
    EXPECT_EQ(mem.floats(camera(1), 12), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(mem.u32(camera(1) + 0x30), 0u);
    EXPECT_EQ(mem.u8(fs::camera_modes + 1), 1u);
}

} // namespace
