#include "vessik/input/game_natives.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "ozarur/game_memory.hpp"
#include "testsupport/native_bench.hpp"

namespace {

using ozarur::game_word;
using ozarur::GameContext;
using ozarur::set_gpr32;
namespace reg = ozarur::reg;

const std::vector<testsupport::NativeEntry> input_natives = {
#include "native_names.inc"
};

TEST(InputNatives, FeatureOffAnswers) {
    std::map<std::string, testsupport::NativeAnswer> answers = {
        {"bindings_first_player_hook",
         {0, [](uint8_t* m, GameContext& c) { game_word(m, uint32_t(c.gpr[reg::sp]) + 0x54) = 0x800C2140; }}},
        {"controller_layout_view_fit", {0, [](uint8_t*, GameContext& c) {
             set_gpr32(c, reg::a1, 26);
             set_gpr32(c, reg::a3, 214);
         }}},
        {"layout_close_request_take", {0, [](uint8_t*, GameContext& c) { set_gpr32(c, reg::v0, 0); }}},
    };
    // The row geometry depends on the race state in game memory: tested below.
    testsupport::check_natives(input_natives, answers,
                               {"bindings_heading_y_hook", "bindings_row_step_hook", "bindings_rows_top_hook"});
}

// With no binding rows of the program's the screen keeps the game's nine rows 17 apart.
TEST(InputNatives, LayoutScreenKeepsTheGamesNineRows) {
    uint8_t* rdram = testsupport::bench_memory();
    GameContext context{};
    ozarur::reset_context(context);
    for (uint32_t state : {0u, 3u}) {
        bool race = state != 0;
        game_word(rdram, 0x8010C0D0) = state;
        bindings_rows_top_hook(rdram, &context);
        EXPECT_EQ(int32_t(context.gpr[reg::s2]), 48) << state;  // (205 - 153) / 2 + 22, (205 - 153 - 47) / 2 + 46
        set_gpr32(context, reg::a1, 77);
        bindings_heading_y_hook(rdram, &context);
        EXPECT_EQ(int32_t(context.gpr[reg::a1]), race ? 32 : 77);
        for (auto [drawn, after] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {8, 8}, {9, 13}, {12, 13}}) {
            set_gpr32(context, reg::s3, uint32_t(drawn));
            set_gpr32(context, reg::s2, 100);
            bindings_row_step_hook(rdram, &context);
            EXPECT_EQ(int32_t(context.gpr[reg::s3]), after);
            EXPECT_EQ(int32_t(context.gpr[reg::s2]), 100);  // step 17: the game's own spacing
        }
    }
    game_word(rdram, 0x8010C0D0) = 0;
}

} // namespace
