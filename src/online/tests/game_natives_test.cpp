#include "vessik/online/game_natives.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "testsupport/native_bench.hpp"

namespace {

using ozarur::GameContext;
using ozarur::set_gpr32;
namespace reg = ozarur::reg;

const std::vector<testsupport::NativeEntry> online_natives = {
#include "native_names.inc"
};

int32_t pattern_s32(int r) { return int32_t(testsupport::patterned_context().gpr[r]); }

TEST(OnlineNatives, FeatureOffAnswersAreTheOfflineOnes) {
    std::map<std::string, testsupport::NativeAnswer> answers = {
        {"online_race_active", {0, [](uint8_t*, GameContext& c) { set_gpr32(c, reg::v0, 0); }}},
        {"online_start_buttons", {0, [](uint8_t*, GameContext& c) { c.gpr[reg::v0] = c.gpr[reg::a0]; }}},
        {"online_remote_car_place", {pattern_s32(reg::t2), nullptr}},
        {"vessik::online::hook_car_lane", {pattern_s32(reg::t7), nullptr}},
    };
    std::set<std::string> apart = {
        "online_engine_sound_slot", "vessik::online::hook_car_lane_wreck",
        // Plain routines.
        "online_view_mark_hook", "online_marker_view_hook", "marker_view_flags_hook", "online_break_hook",
        "online_race_player_count_get", "vessik::online::engine_car_for_player",
    };
    testsupport::check_natives(online_natives, answers, apart);
}

TEST(OnlineNatives, OfflineAnswers) {
    uint8_t* rdram = testsupport::bench_memory();
    for (int32_t value : {-1, 0, 1, 3, 64}) {
        EXPECT_EQ(online_view_mark_hook(rdram, 0x800F5470, -1, value), value);
        EXPECT_EQ(online_marker_view_hook(rdram, value), value);
        EXPECT_EQ(marker_view_flags_hook(rdram, 2, uint32_t(value)), uint32_t(value));
        EXPECT_EQ(online_break_hook(value), value);
        EXPECT_EQ(online_race_player_count_get(value), value);
        EXPECT_EQ(vessik::online::engine_car_for_player(rdram, value, 0x800F5470 + 2076), 0x800F5470u + 2076);
    }

    // Engine voices: two, for the first two players' cars.
    GameContext context{};
    ozarur::reset_context(context);
    struct Case { int32_t player, slot, handled; };
    for (Case c : std::vector<Case>{{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {0, 2, 1}, {0, 7, 1}}) {
        set_gpr32(context, reg::a0, uint32_t(c.player));
        set_gpr32(context, reg::s4, uint32_t(c.slot));
        GameContext before = context;
        EXPECT_EQ(online_engine_sound_slot(rdram, &context), c.handled) << c.player << " " << c.slot;
        EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
    }

    // A car without a view keeps its negative view number offline.
    const uint32_t car_object = 0x801124A0 + 852 * 3;
    ozarur::game_byte(rdram, car_object + 0x347) = 0xFF;
    set_gpr32(context, reg::a3, car_object);
    EXPECT_EQ(vessik::online::hook_car_lane_wreck(rdram, &context), -1);
    ozarur::game_byte(rdram, car_object + 0x347) = 2;
    EXPECT_EQ(vessik::online::hook_car_lane_wreck(rdram, &context), 2);
}

} // namespace
