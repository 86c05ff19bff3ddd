#include "vessik/hud/game_natives.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "ozarur/game_memory.hpp"
#include "testsupport/native_bench.hpp"

namespace {

using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

const std::vector<testsupport::NativeEntry> hud_natives = {
#include "native_names.inc"
};

TEST(HudNatives, FeatureOffTheGamesOwnHudStands) {
    std::map<std::string, testsupport::NativeAnswer> answers = {
        {"pause_item_positions_hook", {0, [](uint8_t* m, GameContext&) {
             const uint32_t y[6] = {93, 108, 123, 138, 153, 168};
             for (uint32_t d = 1; d <= 12; d++) game_word(m, 0x800BF03C + 40 * d + 4) = y[(d - 1) / 2];
         }}},
    };
    // The overlay buffers follow the game's buffer index: tested below.
    testsupport::check_natives(hud_natives, answers,
                               {"overlay_list_open_hook", "overlay_list_close_hook", "hud_panel_mark",
                                "vessik::hud::hud_catalog_parts"});
    EXPECT_TRUE(vessik::hud::hud_catalog_parts(4).empty());
}

TEST(HudNatives, OverlayListsUseTheirOwnBuffers) {
    uint8_t* rdram = testsupport::bench_memory();
    GameContext context{};
    ozarur::reset_context(context);
    for (uint32_t index : {0u, 1u}) {
        game_word(rdram, 0x80119850) = index;
        game_word(rdram, 0x80125ABC) = 0x8011CDB8 + index * 18000;
        overlay_list_open_hook(rdram, &context);
        EXPECT_EQ(game_word(rdram, 0x80125ABC), 0x80AE0000 + index * 0x10000);
        ozarur::set_gpr32(context, reg::v0, 0x8011CDB8 + index * 18000);
        overlay_list_close_hook(rdram, &context);
        EXPECT_EQ(uint32_t(context.gpr[reg::v0]), 0x80AE0000 + index * 0x10000);
    }
    GameContext before = context;
    hud_panel_mark(rdram, &context, 1);
    hud_panel_mark(rdram, &context, 0);
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
}

} // namespace
