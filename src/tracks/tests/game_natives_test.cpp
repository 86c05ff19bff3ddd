#include "vessik/tracks/game_natives.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "testsupport/native_bench.hpp"

namespace {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_word;
using ozarur::GameContext;
using ozarur::set_gpr32;
namespace reg = ozarur::reg;

const std::vector<testsupport::NativeEntry> track_natives = {
#include "native_names.inc"
};

int32_t reg_s32(const GameContext& context, int r) { return int32_t(context.gpr[r]); }

std::string game_string(uint8_t* rdram, uint32_t address) {
    std::string text;
    while (char c = char(game_byte(rdram, address + uint32_t(text.size())))) text.push_back(c);
    return text;
}

class TrackNatives : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = testsupport::bench_memory();
        std::memset(rdram, 0, testsupport::bench_memory_size);
        ozarur::reset_context(context);
    }
    uint8_t* rdram = nullptr;
    GameContext context{};
};

TEST_F(TrackNatives, FeatureOffAnswers) {
    std::map<std::string, testsupport::NativeAnswer> answers = {
        {"backdrop_depth_hook", {0, [](uint8_t*, GameContext& c) { set_gpr32(c, reg::s7, 0x7FFE); }}},
        {"backdrop_enable_hook", {0, [](uint8_t*, GameContext& c) { set_gpr32(c, reg::t8, 1); }}},
        {"overlay_menu_labels_hook", {0, [](uint8_t* m, GameContext& c) { overlay_menu_labels_hook(m, &c); }}},
    };
    std::set<std::string> apart = {
        "map_extent_guard", "race_time_limit_hook", "added_track_kind_hook", "added_track_kind_hook_b",
        "collectible_count_takeover", "arena_rule_hook", "profile_track_hook", "profile_track2_hook",
        "row_window_hook", "settings_fixed_track_hook", "settings_list_end_hook", "settings_row_hidden_hook",
        "settings_slider7_hide_hook", "settings_slider8_hide_hook", "settings_track29_hook_a",
        "settings_track29_hook_b", "settings_track_class_hook",
        // Plain routine.
        "vessik::trackpellix::apply_gravity",
        // With the kind of crossing.
        "vessik::track_mod::on_checkpoint_crossing",
    };
    testsupport::check_natives(track_natives, answers, apart);
}

TEST_F(TrackNatives, CheckpointCrossingsAreTheGamesWithNoAddedTrack) {
    for (bool lane : {false, true}) {
        GameContext before = context;
        EXPECT_EQ(vessik::track_mod::on_checkpoint_crossing(rdram, &context, lane), 0);
        EXPECT_EQ(context.gpr[reg::v0], before.gpr[reg::v0]);
    }
}

TEST_F(TrackNatives, MenuLabelsOfTheFrontEnd) {
    game_byte(rdram, 0x80312C00 + 1020) = 0x12;
    overlay_menu_labels_hook(rdram, &context);
    for (auto [address, text] : std::vector<std::pair<uint32_t, std::string>>{
             {0x80300D00, "STUNT"}, {0x80300D20, "UNLOCKS"}, {0x80300D40, "GHOST RACE"}, {0x80300D60, "BATTLE"}}) {
        EXPECT_EQ(game_string(rdram, address), text);
        EXPECT_EQ(game_word(rdram, address + 16), address);
    }
    EXPECT_EQ(game_byte(rdram, 0x80312C00), 0xFF);
    EXPECT_EQ(game_byte(rdram, 0x80312C00 + 1019), 0xFF);
    EXPECT_EQ(game_byte(rdram, 0x80312C00 + 1020), 0x12);
}

// The rules that stand for the game's own tracks: track numbers in one register each.
TEST_F(TrackNatives, TrackNumberRules) {
    struct Case { ozarur::GameFunction* native; int r; int32_t in, out; };
    for (Case c : std::vector<Case>{{added_track_kind_hook, reg::t8, 29, 11}, {added_track_kind_hook, reg::t8, 28, 28},
                                    {added_track_kind_hook_b, reg::t6, 29, 11}, {added_track_kind_hook_b, reg::t6, 11, 11},
                                    {settings_slider7_hide_hook, reg::t9, 25, 11}, {settings_slider7_hide_hook, reg::t9, 29, 11},
                                    {settings_slider7_hide_hook, reg::t9, 30, 30}, {settings_slider7_hide_hook, reg::t9, 24, 24},
                                    {settings_slider8_hide_hook, reg::t8, 37, 11}, {settings_slider8_hide_hook, reg::t8, 38, 38},
                                    {settings_track29_hook_a, reg::t4, 29, 0}, {settings_track29_hook_a, reg::t4, 28, 28},
                                    {settings_track29_hook_b, reg::t0, 29, 0}, {settings_track_class_hook, reg::t4, 30, 0},
                                    {settings_track_class_hook, reg::t4, 37, 0}, {settings_track_class_hook, reg::t4, 29, 29}}) {
        set_gpr32(context, c.r, uint32_t(c.in));
        c.native(rdram, &context);
        EXPECT_EQ(reg_s32(context, c.r), c.out) << c.in;
    }
    // The fixed-track rule takes the current track (s5 keeps 11 otherwise).
    for (auto [track, s5] : std::vector<std::pair<uint8_t, int32_t>>{{24, 11}, {25, 25}, {37, 37}, {38, 11}}) {
        game_byte(rdram, 0x8010C3F0) = track;
        set_gpr32(context, reg::s5, 11);
        settings_fixed_track_hook(rdram, &context);
        EXPECT_EQ(reg_s32(context, reg::s5), s5) << int(track);
    }
    // Track 29 follows track 11's row rule except on the row of id 10.
    game_word(rdram, 0x803D05D8) = 3;
    game_word(rdram, 0x803D05DC) = 10;
    for (auto [track, row, t0] : std::vector<std::tuple<int32_t, uint32_t, int32_t>>{{29, 0, 29}, {29, 1, 11}, {28, 0, 11}}) {
        game_word(rdram, 0x803D05BC) = row;
        set_gpr32(context, reg::a2, uint32_t(track));
        set_gpr32(context, reg::t0, 11);
        arena_rule_hook(rdram, &context);
        EXPECT_EQ(reg_s32(context, reg::t0), t0) << track << " " << row;
    }
    // The profile's four-bit track field keeps its old byte for tracks above 11.
    for (auto [track, kept] : std::vector<std::pair<int32_t, bool>>{{11, false}, {12, true}, {29, true}}) {
        set_gpr32(context, reg::a2, uint32_t(track));
        set_gpr32(context, reg::t7, 0x31);
        set_gpr32(context, reg::t9, 0x3C);
        set_gpr32(context, reg::t6, 0x3C);
        profile_track_hook(rdram, &context);
        profile_track2_hook(rdram, &context);
        EXPECT_EQ(reg_s32(context, reg::t9), kept ? 0x31 : 0x3C) << track;
        EXPECT_EQ(reg_s32(context, reg::t6), kept ? 0x31 : 0x3C) << track;
    }
}

TEST_F(TrackNatives, RaceSetUpRules) {
    set_gpr32(context, reg::s6, 0);
    set_gpr32(context, reg::s7, 300);
    map_extent_guard(rdram, &context);
    EXPECT_EQ(reg_s32(context, reg::s6), 1);
    EXPECT_EQ(reg_s32(context, reg::s7), 300);
    set_gpr32(context, reg::s6, 200);
    set_gpr32(context, reg::s7, 0);
    map_extent_guard(rdram, &context);
    EXPECT_EQ(reg_s32(context, reg::s6), 200);
    EXPECT_EQ(reg_s32(context, reg::s7), 1);

    for (auto [track, limit] : std::vector<std::pair<uint8_t, float>>{{29, 300.0f}, {2, 45.0f}}) {
        game_byte(rdram, 0x8010C3F0) = track;
        game_float(rdram, 0x8010C204) = 45.0f;
        race_time_limit_hook(rdram, &context);
        EXPECT_EQ(game_float(rdram, 0x8010C204), limit) << int(track);
    }

    const uint32_t result = 0x80250000;
    struct Case { uint8_t track; int32_t handled; };
    for (Case c : std::vector<Case>{{11, 0}, {12, 1}, {29, 1}, {0xF9, 1}, {0xFE, 1}, {0xF8, 1}}) {
        game_byte(rdram, 0x8010C3F0) = c.track;
        game_byte(rdram, result) = 9;
        set_gpr32(context, reg::a1, result);
        set_gpr32(context, reg::sp, 0x80380000);
        GameContext before = context;
        EXPECT_EQ(collectible_count_takeover(rdram, &context), c.handled) << int(c.track);
        EXPECT_EQ(game_byte(rdram, result), c.handled ? 0 : 9);
        EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
    }
}

TEST_F(TrackNatives, TrackSettingsPanelShowsExactlyItsRows) {
    game_word(rdram, 0x803D05C4) = 1;  // top
    game_word(rdram, 0x803D05CC) = 3;  // count: two option rows below the top
    for (auto [y, out] : std::vector<std::pair<int32_t, int32_t>>{{188, 188}, {199, 221}, {210, 221}}) {
        set_gpr32(context, reg::t0, uint32_t(y));
        settings_list_end_hook(rdram, &context);
        EXPECT_EQ(reg_s32(context, reg::t0), out) << y;
    }
    for (auto [position, hidden] : std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {3, 1}, {5, 1}}) {
        set_gpr32(context, reg::a1, 0);
        set_gpr32(context, reg::a2, uint32_t(position));
        settings_row_hidden_hook(rdram, &context);
        EXPECT_EQ(reg_s32(context, reg::a1), hidden) << position;
    }
    for (auto [count, a0] : std::vector<std::pair<int32_t, int32_t>>{{3, 6}, {4, 6}, {5, 5}}) {
        set_gpr32(context, reg::a0, uint32_t(count));
        set_gpr32(context, reg::v0, 2);
        row_window_hook(rdram, &context);
        EXPECT_EQ(reg_s32(context, reg::a0), a0) << count;
    }
    game_float(rdram, 0x80300000) = 32.2f;
    vessik::trackpellix::apply_gravity(rdram, 0x80300000);
    EXPECT_EQ(game_float(rdram, 0x80300000), 32.2f);
}

} // namespace
