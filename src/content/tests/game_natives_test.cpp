#include "vessik/content/game_natives.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ozarur/game_memory.hpp"
#include "testsupport/native_bench.hpp"
#include "zarnik/game_heap.hpp"

namespace {

using ozarur::game_byte;
using ozarur::GameContext;
using ozarur::set_gpr32;
namespace reg = ozarur::reg;

const std::vector<testsupport::NativeEntry> content_natives = {
#include "native_names.inc"
};

class ContentNatives : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = testsupport::bench_memory();
        std::memset(rdram, 0, testsupport::bench_memory_size);
        vessik::content::reset_game_natives();
        ozarur::reset_context(context);
    }
    void TearDown() override { vessik::content::reset_game_natives(); }
    uint8_t* rdram = nullptr;
    GameContext context{};
};

TEST_F(ContentNatives, FeatureOffAnswers) {
    std::map<std::string, testsupport::NativeAnswer> answers = {
        {"corvane_stripe_hook", {1, [](uint8_t* m, GameContext& c) {
             set_gpr32(c, reg::v0, game_byte(m, uint32_t(c.gpr[reg::t8]) + 0x587) & 7u);
         }}},
    };
    // The arm changes what the label hook does next: tested together below.
    std::set<std::string> apart = {"corvane_value_arm", "corvane_value_label_hook", "stunt_end_combo",
                                   "draw_stunt_panel", "pellix_menu_flag_set"};
    testsupport::check_natives(content_natives, answers, apart);
}

TEST_F(ContentNatives, OtherFormsDoNothingWhileTheContentIsOff) {
    set_gpr32(context, reg::a0, 3);
    set_gpr32(context, reg::s6, 1);
    GameContext before = context;
    stunt_end_combo(rdram, 3);
    draw_stunt_panel(rdram, &context, 2);
    pellix_menu_flag_set(rdram, &context, 4);
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
}

TEST_F(ContentNatives, TheFirstGamesStyleValuesAStoredSaveMayHold) {
    // Decal style 8 is drawn as style 1 with nothing stamped over it.
    for (auto [style, out, stamps] : std::vector<std::tuple<int32_t, int32_t, bool>>{{8, 1, false}, {3, 3, true}}) {
        set_gpr32(context, reg::t0, uint32_t(style));
        corvane_decal_style_hook(rdram, &context);
        EXPECT_EQ(int32_t(context.gpr[reg::t0]), out);
        set_gpr32(context, reg::v0, 0x80300000);
        stamp_corvane_decals(rdram, &context);
        EXPECT_EQ(context.gpr[reg::v0] != 0, stamps) << style;
        set_gpr32(context, reg::v0, 0x80300000);
        stamp_corvane_decals(rdram, &context);  // the note is used once
        EXPECT_NE(context.gpr[reg::v0], 0);
    }
    // Stripes: always the game's three bits.
    const uint32_t entry = 0x80200000 + 13 * 5;
    game_byte(rdram, entry + 0x587) = 0xFD;
    set_gpr32(context, reg::t8, entry);
    EXPECT_EQ(corvane_stripe_hook(rdram, &context), 1);
    EXPECT_EQ(context.gpr[reg::v0], 5);

    // The label of value 8, once armed, then disarmed.
    ASSERT_TRUE(zarnik::init_heap(rdram, 0x81000000));
    set_gpr32(context, reg::s0, 0x80301000);
    set_gpr32(context, reg::t3, 8);
    corvane_value_label_hook(rdram, &context);
    EXPECT_EQ(uint32_t(context.gpr[reg::s0]), 0x80301000u);
    corvane_value_arm(rdram, &context);
    set_gpr32(context, reg::t3, 7);
    corvane_value_label_hook(rdram, &context);
    EXPECT_EQ(uint32_t(context.gpr[reg::s0]), 0x80301000u);
    corvane_value_arm(rdram, &context);
    set_gpr32(context, reg::t3, 8);
    corvane_value_label_hook(rdram, &context);
    uint32_t label = uint32_t(context.gpr[reg::s0]);
    ASSERT_NE(label, 0x80301000u);
    char text[16] = {};
    ozarur::copy_from_game(rdram, text, label, 16);
    EXPECT_STREQ(text, "CORVANE");
    corvane_value_arm(rdram, &context);
    set_gpr32(context, reg::s0, 0x80301000);
    corvane_value_label_hook(rdram, &context);
    EXPECT_EQ(uint32_t(context.gpr[reg::s0]), label);  // written once, the same text after
}

} // namespace
