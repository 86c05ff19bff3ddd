// HUD element callbacks: the stunt boxes' visibility by mode, track and player, the BONUS TIME
// box's blink, fade and one-time move, the state-hidden element, and the rising sprite's path.
#include <gtest/gtest.h>

#include "gamecode/main_a/element_callbacks.hpp"
#include "gamecode/main_a/hud_objects.hpp"
#include "gamecode/main_a/image_banks.hpp"
#include "gamecode/main_a/race_clock.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace ec = gamecode::element_callbacks;
namespace od = gamecode::object_desc;
namespace os = gamecode::object_slot;

namespace {

class ElementCallbacksTest : public GameCodeTest {
protected:
    uint32_t desc = 0;
    void SetUp() override {
        GameCodeTest::SetUp();
        reset_object_pool(mem);
        desc = run(object_create_b_80060418, 0u, 100, 200).v0();
    }
    uint8_t state() const { return mem.u8(os::address(mem.u16(desc + od::slot_index)) + os::slot_state); }
};

TEST_F(ElementCallbacksTest, StuntBoxesShowOnlyInStuntPlayForPresentPlayers) {
    struct Case {
        int32_t mode;
        int8_t all_tracks;
        uint8_t track;
        uint32_t player, kind;
        uint8_t scoring;
        uint8_t hidden;
    };
    const Case cases[] = {
        {0, 1, 11, 0, 0, 0, 1},   // modes 0 and 2 hide
        {2, 1, 11, 0, 0, 0, 1},
        {1, 0, 11, 0, 0, 0, 0},   // the stunt arena
        {1, 0, 11, 1, 1, 1, 0},   // trick name while scoring
        {1, 0, 11, 1, 1, 0, 1},
        {1, 0, 11, 2, 0, 0, 1},   // player 2 of a two-player race
        {1, 0, 5, 0, 0, 0, 1},    // another own track
        {1, 1, 5, 0, 0, 0, 0},    // stunts on every track
        {4, 1, 5, 3, 0, 0, 1},
    };
    mem.put_u16(ec::player_count, 2);
    for (const Case& c : cases) {
        mem.put_u32(ec::game_mode, uint32_t(c.mode));
        mem.put_u8(ec::stunts_on_all_tracks, uint8_t(c.all_tracks));
        mem.put_u8(ec::track_number, c.track);
        mem.put_u8(ec::trick_scoring + c.player, c.scoring);
        mem.put_u32(desc + od::update_arg, c.player * 16 + c.kind);
        mem.put_u8(desc + od::hidden, 7);   // so that every call applies its value
        EXPECT_EQ(run(stunt_box_update_80060E34, desc).v0(), 1u);
        EXPECT_EQ(mem.u8(desc + od::hidden), c.hidden) << "mode " << c.mode << " track " << int(c.track) << " player " << c.player;
        EXPECT_EQ(state(), c.hidden);
    }
}

TEST_F(ElementCallbacksTest, BonusTimeBlinksFadesAndMovesUpOnce) {
    const uint32_t colour = mem.new_words({0x11223344});
    mem.put_u32(desc + od::color_ptr, colour);
    mem.put_u16(ec::player_count, 2);
    mem.put_f32(ec::bonus_time_end, 10.0f);
    struct Case {
        float clock;
        uint32_t kind;
        uint8_t hidden;
        uint8_t alpha;
    };
    const Case cases[] = {
        {8.375f, 0, 0, 159},   // x = 0.625: 4x = 2.5, shown, faded
        {8.375f, 1, 0, 120},
        {6.875f, 1, 0, 192},   // x = 2.125: full alpha (and a box hidden half the time)
        {6.75f, 0, 1, 0},      // x = 2.25: 4x = 9.0, hidden
        {9.5f, 0, 1, 0},       // below 0: hidden
    };
    for (const Case& c : cases) {
        mem.put_f32(race_clock::timer_game_time, c.clock);
        mem.put_u32(desc + od::update_arg, c.kind | 0xF0);
        mem.put_u8(desc + od::hidden, c.hidden ^ 1);
        mem.put_u8(desc + od::alpha, 0);
        run(bonus_time_box_update_80060F24, desc);
        EXPECT_EQ(mem.u8(desc + od::hidden), c.hidden) << c.clock;
        if (!c.hidden) {
            EXPECT_EQ(mem.u8(desc + od::alpha), c.alpha) << c.clock << " kind " << c.kind;
            EXPECT_EQ(mem.u32(desc + od::update_memo), c.alpha);
        }
    }
    EXPECT_EQ(mem.u8(colour + 3), 192u) << "the box's colour takes the alpha";

    // The first visible change moves it up 50 pixels, never again.
    mem.put_u32(desc + od::update_arg, 1);
    mem.put_u32(desc + od::update_memo, 0xFFFFFFFF);
    mem.put_u8(desc + od::hidden, 1);
    mem.put_f32(race_clock::timer_game_time, 6.875f);
    run(bonus_time_box_update_80060F24, desc);
    EXPECT_EQ(mem.s16(desc + od::y), 150);
    mem.put_f32(race_clock::timer_game_time, 8.375f);
    run(bonus_time_box_update_80060F24, desc);
    EXPECT_EQ(mem.s16(desc + od::y), 150);
    EXPECT_EQ(mem.u8(desc + od::alpha), 120u);

    mem.put_u32(ec::bonus_time_stop, 3);
    mem.put_u32(desc + od::update_fn, 0x80F10000);
    run(bonus_time_box_update_80060F24, desc);
    EXPECT_EQ(mem.u32(desc + od::update_fn), 0u);
    EXPECT_EQ(mem.u8(desc + od::hidden), 1u);
}

TEST_F(ElementCallbacksTest, HiddenWhileTheStateByteIsTwoOrMore) {
    for (auto [value, hidden] : {std::pair{int8_t(2), 1}, {int8_t(1), 0}, {int8_t(-3), 0}, {int8_t(5), 1}}) {
        mem.put_u8(ec::hide_state, uint8_t(value));
        EXPECT_EQ(run(hide_on_state_update_800612C0, desc).v0(), 1u);
        EXPECT_EQ(state(), hidden) << int(value);
    }
}

TEST_F(ElementCallbacksTest, RisingSpriteSwaysAwayFromItsHomeAndRestartsBelowTheScreen) {
    write_palette_bank(mem, 0, {{"P0"}, {"P1"}, {"P2"}, {"P3"}, {"P4"}, {"P5"}, {"P6"}});
    for (uint32_t i = 0; i < 7; ++i) {
        mem.put_u32(ec::rising_sprite_palettes + 4 * i, mem.new_text("P" + std::to_string(i)));
    }
    const uint32_t s = mem.alloc(20);
    mem.put_u32(desc + od::update_state, s);
    mem.put_f32(ec::frame_time_scale, 1.0f);

    // Start: a palette, a home x clear of the centre, the y of the element, a wait.
    run(rising_sprite_update_80061440, desc);
    EXPECT_EQ(mem.s8(s + ec::sprite_phase), 1);
    const uint32_t palette = mem.u32(desc + od::color_ptr);
    EXPECT_NE(palette, 0u);
    const int16_t home = mem.s16(s + ec::sprite_home_x);
    EXPECT_TRUE((home >= 20 && home <= 90) || (home >= 227 && home <= 295)) << home;
    EXPECT_EQ(mem.s16(desc + od::x), home);
    EXPECT_EQ(mem.f32(s + ec::sprite_y), 200.0f);
    for (int8_t wait = mem.s8(s + ec::sprite_wait); wait > 0; --wait) {
        run(rising_sprite_update_80061440, desc);
        EXPECT_EQ(mem.s8(s + ec::sprite_wait), wait - 1);
    }
    run(rising_sprite_update_80061440, desc);
    EXPECT_EQ(mem.s8(s + ec::sprite_phase), 2);

    // Home 30, sideways 100: 5.859375 pixels a frame, turning 9 or more pixels from home.
    mem.record(s).f32(ec::sprite_x, 30.0f).f32(ec::sprite_y, 300.0f).u16(ec::sprite_home_x, 30).u8(ec::sprite_sideways, 100).u8(ec::sprite_rising, 32);
    const float path[] = {35.859375f, 41.71875f, 35.859375f, 30.0f, 24.140625f, 18.28125f, 24.140625f, 30.0f};
    float y = 300.0f;
    for (float x : path) {
        run(rising_sprite_update_80061440, desc);
        y -= 64.0f / 64.0f * 30.0f;
        EXPECT_EQ(mem.f32(s + ec::sprite_x), x);
        EXPECT_EQ(mem.f32(s + ec::sprite_y), y);
        EXPECT_EQ(mem.s16(desc + od::x), int16_t(x));
        EXPECT_EQ(mem.s16(desc + od::y), int16_t(y));
    }
    // A rising sprite near the centre band turns away from it.
    mem.record(s).f32(ec::sprite_x, 100.0f).u16(ec::sprite_home_x, 95).u8(ec::sprite_sideways, 20);
    run(rising_sprite_update_80061440, desc);
    EXPECT_EQ(mem.s8(s + ec::sprite_sideways), -20);

    mem.record(s).f32(ec::sprite_y, 10.0f);
    run(rising_sprite_update_80061440, desc);
    EXPECT_EQ(mem.s8(s + ec::sprite_phase), 0);
    EXPECT_EQ(mem.s16(desc + od::y), 260);
}

} // namespace
