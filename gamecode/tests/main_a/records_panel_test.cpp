// The records panel: rows of a record table, made-up rows drawn from the game's generator, the
// deadline against the race clock, the alternation of the two tables and the take-down.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "gamecode/main_a/hud_objects.hpp"
#include "gamecode/main_a/race_clock.hpp"
#include "gamecode/main_a/records_panel.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"
#include "main_a/records_panel_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace rp = gamecode::records_panel;
namespace rc = gamecode::race_clock;
namespace od = gamecode::object_desc;

namespace {

class RecordsPanelTest : public GameCodeTest {
protected:
    std::optional<RecordsPanelFixture> panel;
    void SetUp() override {
        GameCodeTest::SetUp();
        panel.emplace(mem, fakes);   // on the cleared memory
    }
    void build(uint32_t show) { run(object_list_build_800606A8, show); }
    void clock(float t) { mem.put_f32(rc::timer_game_time, t); }
};

TEST_F(RecordsPanelTest, EmptyRowsGetMadeUpNamesAndTimesFromTheBaseTime) {
    panel->row(0, 3, {255, 255, 255, 255, 255}, {});
    mem.put_u32(rp::game_rand_state, 12345);
    build(1);
    // The game's generator, stepped as the panel steps it: once for the start, twice a row.
    GameRand rand{12345};
    float t = float(rand.next()) * 2.0f / 32768.0f + 1.0f + 80.0f;
    float previous = 80.0f;
    for (uint32_t e = 0; e < 5; ++e) {
        uint32_t r1 = rand.next(), r2 = rand.next();
        uint32_t m = uint32_t(float(r1) * 53.0f / 32768.0f);
        t += float(r2) / 32768.0f;
        EXPECT_EQ(mem.u32(rp::name_cells + 4 * e), panel->filler_name(m)) << e;
        int32_t whole = int32_t(t), hundredths = int32_t(t * 100.0f);
        char text[48];
        std::snprintf(text, sizeof text, "%d:%02d.%02d", whole / 60, whole % 60, hundredths % 100);
        EXPECT_EQ(panel->time_text(e), text) << e;
        EXPECT_GT(t, previous);
        EXPECT_LT(t - previous, e == 0 ? 4.0f : 1.0f);
        previous = t;
    }
    EXPECT_EQ(mem.u32(rp::game_rand_state), rand.state);
    EXPECT_EQ(mem.s16(rp::row_index), 3);
}

TEST_F(RecordsPanelTest, RowIndexAndNameSources) {
    // Backwards on track 7: row 7 + 12 - 1 = 18; names of saved players and built-in names.
    mem.put_u8(rp::track_number, 7);
    mem.put_u8(rp::track_backward, 1);
    panel->row(0, 18, {0, 7, 19, 20, 254}, {0x22AB, 0x0000, 0x2000, 0xFFFF, 0x0081});
    build(1);
    EXPECT_EQ(mem.s16(rp::row_index), 18);
    const uint32_t expected[5] = {rp::player_names, rp::player_names + 0x2200 + 2 * 0x6C0, rp::player_names + 3 * 0x2200 + 4 * 0x6C0,
                                  0x800D2630, 0x800D2630 + 13 * 234};
    const char* texts[5] = {"1:05.43", "0:00.00", "1:00.00", "7:63.127", "0:01.01"};
    for (uint32_t e = 0; e < 5; ++e) {
        EXPECT_EQ(mem.u32(rp::name_cells + 4 * e), expected[e]) << e;
        EXPECT_EQ(panel->time_text(e), texts[e]) << e;
    }
}

TEST_F(RecordsPanelTest, ShowingsExpireAlternateAndRearm) {
    panel->row(0, 3, {255, 255, 255, 255, 255}, {});
    panel->row(1, 3, {21, 21, 21, 21, 21}, {0x22AB, 0x22AB, 0x22AB, 0x22AB, 0x22AB});
    mem.put_u8(rp::panel_rearm, 1);
    // The per-track word is the image name of the layout's fourth entry.
    const uint32_t track_picture = mem.new_text("TRACK3");
    mem.put_u32(rp::track_words + 4 * 3, track_picture);
    mem.put_f32(rc::race_time_float, 100.0f);
    clock(10.0f);

    build(1);   // a new showing of table 0, due at half the remaining 90 seconds
    EXPECT_NE(mem.u32(rp::panel_list), 0u);
    EXPECT_EQ(mem.s32(od::count), 20);
    EXPECT_EQ(mem.u32(rp::track_word), track_picture);
    EXPECT_EQ(mem.u32(rp::panel_layout + 3 * 40), track_picture);
    EXPECT_EQ(mem.f32(rp::panel_deadline), 45.0f);
    EXPECT_EQ(mem.f32(rp::panel_fade), 0.75f);
    EXPECT_EQ(mem.f32(rp::panel_fade_step), 0.25f);
    build(1);
    EXPECT_EQ(mem.f32(rp::panel_fade), 0.25f);

    clock(56.0f);   // 44 remain: expired and removed
    build(1);
    EXPECT_EQ(mem.u32(rp::panel_list), 0u);
    EXPECT_EQ(mem.s32(od::count), 0);
    EXPECT_EQ(mem.f32(rp::panel_deadline), -1.0f);
    EXPECT_EQ(mem.u8(rp::panel_expired), 1u);

    build(1);   // the other table, without a deadline
    EXPECT_EQ(mem.s8(rp::table_select), 1);
    EXPECT_NE(mem.u32(rp::panel_list), 0u);
    EXPECT_EQ(panel->time_text(0), "1:05.43");
    clock(101.0f);   // remaining -1.0: not below the deadline
    build(1);
    EXPECT_NE(mem.u32(rp::panel_list), 0u);

    build(0);   // taken down: the next build is a new showing of the same table
    EXPECT_EQ(mem.u32(rp::panel_list), 0u);
    EXPECT_EQ(mem.u8(rp::panel_rearm), 1u);
    clock(20.0f);
    build(1);
    EXPECT_EQ(mem.s8(rp::table_select), 1);
    EXPECT_EQ(mem.f32(rp::panel_deadline), 40.0f);

    // Taking down an absent panel changes only the fade and the deadline test.
    build(0);
    mem.put_u8(rp::panel_rearm, 0);
    build(0);
    EXPECT_EQ(mem.u8(rp::panel_rearm), 0u);
    EXPECT_EQ(mem.u32(rp::panel_list), 0u);
}

TEST_F(RecordsPanelTest, TheElementCallbackHidesInModeSixAndKeepsThePanelUp) {
    panel->row(0, 3, {255, 255, 255, 255, 255}, {});
    const uint32_t carrier = run(object_create_b_80060418, 0u, 0, 0).v0();
    mem.put_u32(rp::game_mode, 6);
    mem.put_u8(rp::hidden_in_mode_6, 1);
    EXPECT_EQ(run(records_panel_update_80060DE4, carrier).v0(), 1u);
    EXPECT_EQ(mem.s8(carrier + od::hidden), 1);
    EXPECT_EQ(mem.u32(rp::panel_list), 0u);
    mem.put_u8(rp::panel_wanted, 1);
    mem.put_u32(rp::game_mode, 2);
    mem.put_u8(rp::hidden_in_mode_6, 0);
    run(records_panel_update_80060DE4, carrier);
    EXPECT_EQ(mem.s8(carrier + od::hidden), 1);
    EXPECT_NE(mem.u32(rp::panel_list), 0u);
}

} // namespace
