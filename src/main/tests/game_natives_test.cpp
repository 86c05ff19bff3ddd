#include "vessik/game_natives.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamecode/frontend/front_end.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/cars/car_addons.hpp"
#include "vessik/cars/pellix_cars.hpp"
#include "vessik/progress/collectibles.hpp"
#include "vessik/progress/player_records.hpp"
#include "temp_data_folder.hpp"
#include "zarnik/sections.hpp"

namespace vessik {
namespace {

using ozarur::GameContext;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace reg = ozarur::reg;

std::vector<uint32_t> calls;
std::vector<uint32_t> paint_resets;

// Game functions that clobber what a callee may clobber, so the natives must restore it.
void clobbering_function(uint32_t vram, GameContext* context) {
    calls.push_back(vram);
    for (int r : {reg::a0, reg::s0, reg::s1, reg::sp, reg::ra, reg::v0}) context->gpr[r] = 0x1234;
}
void fake_saved_registers_call_target(uint8_t*, GameContext* c) { clobbering_function(0x800B22B8, c); }
void fake_player_select_enter(uint8_t*, GameContext* c) { clobbering_function(0x803B36A8, c); }
void fake_player_select_update(uint8_t*, GameContext* c) { clobbering_function(0x803B4740, c); }
void fake_file_load(uint8_t* rdram, GameContext* c) {
    calls.push_back(uint32_t(c->gpr[reg::a0]));
    calls.push_back(uint32_t(c->gpr[reg::a1]));
    calls.push_back(uint32_t(c->gpr[reg::a2]));
    game_byte(rdram, 0x803CAF60) = 0xAB;  // data the load leaves in the overlay's zeroed area
}
void record_paint_reset(uint8_t*, uint32_t record) { paint_resets.push_back(record); }

class GameNativesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rdram = ozarur::reserve_game_memory();
        zarnik::register_function_at_vram(0x800B22B8, fake_saved_registers_call_target);
        zarnik::register_function_at_vram(0x803B36A8, fake_player_select_enter);
        zarnik::register_function_at_vram(0x803B4740, fake_player_select_update);
        zarnik::register_function_at_vram(0x80077F20, fake_file_load);
    }
    static void TearDownTestSuite() { ozarur::release_game_memory(rdram); }
    void SetUp() override {
        std::memset(rdram, 0, 0x400000);
        calls.clear();
        paint_resets.clear();
        context = GameContext{};
        ozarur::set_gpr32(context, reg::sp, 0x80300000);
        ozarur::set_gpr32(context, reg::ra, 0x80001234);
    }
    static inline uint8_t* rdram = nullptr;
    GameContext context;
};

TEST_F(GameNativesTest, TrackSlotResetsReachEveryFeature) {
    testing_support::ScopedDataFolder folder;
    collectibles::reset_for_tests();
    uint32_t record = 0x8004B220 + 3 * 8704 + 4 * 1728;
    EXPECT_EQ(progress::player_record_address(19), record);
    ozarur::copy_to_game(rdram, record + 2, "ZED", 4);
    cars::pellix_car_set_slot(record, 2);
    cars::ufo_set_slot(record, true);
    collectibles::set_profile_slots("ZED", {{7}});
    set_car_paint_reset_slot(record_paint_reset);
    ozarur::set_gpr32(context, reg::a0, 20);
    track_slot_state_reset(rdram, &context);
    EXPECT_TRUE(paint_resets.empty());
    ozarur::set_gpr32(context, reg::a0, 19);
    track_slot_state_reset(rdram, &context);
    EXPECT_EQ(paint_resets, std::vector<uint32_t>{record});
    EXPECT_FALSE(cars::pellix_car_slot(record).has_value());
    EXPECT_FALSE(cars::ufo_slot(record));
    EXPECT_FALSE(collectibles::has_profile("ZED"));
    set_car_paint_reset_slot(nullptr);
    collectibles::reset_for_tests();
}

TEST_F(GameNativesTest, SlotResetByAddressNeedsARecordStart) {
    set_car_paint_reset_slot(record_paint_reset);
    for (uint32_t offset : {1728u, 1729u, 8640u, 4u * 8704u, 8704u}) {
        ozarur::set_gpr32(context, reg::s2, 0x8004B220 + offset);
        track_slot_state_reset_by_address(rdram, &context);
    }
    EXPECT_EQ(paint_resets, (std::vector<uint32_t>{0x8004B220 + 1728, 0x8004B220 + 8704}));
    set_car_paint_reset_slot(nullptr);
}

TEST_F(GameNativesTest, GameStateRequestFilter) {
    struct Case {
        uint32_t state, request, expected;
    } cases[] = {{13, 14, 16}, {13, 12, 12}, {13, 13, 16}, {13, 0xFFFF, 16}, {13, 0x10005, 5}, {12, 3, 12}};
    for (const Case& c : cases) {
        game_word(rdram, 0x800E7BB4) = c.state;
        ozarur::set_gpr32(context, reg::a0, c.request);
        game_state_request_filter(rdram, &context);
        EXPECT_EQ(game_word(rdram, 0x800E7BB4), c.expected) << c.state << " " << c.request;
    }
}

TEST_F(GameNativesTest, StateHookLeavesOtherStatesAlone) {
    ozarur::set_gpr32(context, reg::a0, 3);
    GameContext before = context;
    EXPECT_EQ(player_select_state_hook(rdram, &context), 0);
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(GameNativesTest, StateHookTakesOverOrRedirects) {
    struct Case {
        uint32_t player_state;
        uint8_t pak_ready, pak_has_note;
        uint16_t free_records;
        int32_t result;
        int64_t a0;
        std::vector<uint32_t> calls;
    } cases[] = {
        {1, 1, 0, 0, 1, 2, {0x800B22B8, 0x803B36A8}},  // take-over: the caller's a0 is back
        {1, 1, 1, 3, 0, 8, {0x800B22B8}},
        {1, 1, 1, 0, 0, 4, {0x800B22B8}},
        {1, 0, 0, 0, 0, 1, {0x800B22B8}},
        {2, 1, 0, 0, 0, 1, {0x800B22B8}},
    };
    for (const Case& c : cases) {
        calls.clear();
        ozarur::set_gpr32(context, reg::a0, 2);
        ozarur::set_gpr32(context, reg::s0, 1);
        game_word(rdram, 0x803D0598 + 4) = c.player_state;
        game_half(rdram, 0x803D05C8 + 2) = 0x55;
        game_byte(rdram, 0x800D9D98) = c.pak_ready;
        game_byte(rdram, 0x800D9D9A) = c.pak_has_note;
        game_half(rdram, 0x800D9D9E) = c.free_records;
        GameContext before = context;
        EXPECT_EQ(player_select_state_hook(rdram, &context), c.result);
        EXPECT_EQ(context.gpr[reg::a0], c.a0);
        for (int r : {reg::s0, reg::s1, reg::sp, reg::ra, reg::v0}) EXPECT_EQ(context.gpr[r], before.gpr[r]);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(game_half(rdram, 0x803D05C8 + 2), c.pak_ready && c.player_state == 1 ? 0 : 0x55);
    }
}

TEST_F(GameNativesTest, PlayerSelectDefaultAndUpdateHooks) {
    ozarur::set_gpr32(context, reg::t4, 0x80200000);
    for (int32_t count : {2, 3}) {
        ozarur::set_gpr32(context, reg::v1, uint32_t(count));
        player_select_default_hook(rdram, &context);
        EXPECT_EQ(game_half(rdram, 0x80200000), count >= 3 ? 2 : 0);
    }
    game_half(rdram, 0x800C2142 + 40) = 0x0800;
    game_half(rdram, 0x803D05C0 + 2) = 2;
    for (uint32_t player : {1u, 0u, 2u}) {
        ozarur::set_gpr32(context, reg::a0, player);
        player_select_update_hook(rdram, &context);
        EXPECT_EQ(context.gpr[reg::s0], 0);
    }
    EXPECT_EQ(calls, std::vector<uint32_t>{0x803B4740});
}

TEST_F(GameNativesTest, PlayerMaskAndPakRecord) {
    game_byte(rdram, 0x800BD428) = 0x0A;
    spread_player_mask(rdram, &context);
    EXPECT_EQ(game_byte(rdram, 0x800D393C), 0);
    EXPECT_EQ(game_byte(rdram, 0x800D393D), 1);
    EXPECT_EQ(game_byte(rdram, 0x800D393F), 1);
    EXPECT_EQ(game_byte(rdram, 0x800D3E93), 0);
    game_byte(rdram, 0x800BD428) = 0;
    spread_player_mask(rdram, &context);
    EXPECT_EQ(game_byte(rdram, 0x800D3E93), 1);

    for (uint32_t i = 0; i < 26; i++) game_word(rdram, 0x80300000 + 0xD0 + 4 * i) = 0x1000 + i;
    for (uint32_t port : {2u, 4u}) {
        ozarur::set_gpr32(context, reg::s1, port);
        keep_pak_record(rdram, &context);
    }
    EXPECT_EQ(game_word(rdram, 0x800D5298 + 2 * 104), 0x1000u);
    EXPECT_EQ(game_word(rdram, 0x800D5298 + 2 * 104 + 100), 0x1000u + 25);
    EXPECT_EQ(game_word(rdram, 0x800D5298 + 3 * 104), 0u);
    EXPECT_EQ(game_byte(rdram, 0x800D4E75), 0x04);
}

TEST_F(GameNativesTest, OverlayLoadPatchesTextsOnce) {
    game_word(rdram, gamecode::front_end::overlay_rom_address) = 0x00B00000;
    ozarur::set_gpr32(context, reg::a0, 1);
    front_end_overlay_load_800A62C0(rdram, &context);
    EXPECT_EQ(calls, (std::vector<uint32_t>{0x00B00000, 0x803AA800, 1}));
    EXPECT_EQ(game_byte(rdram, 0x800C1A20), 1);
    EXPECT_EQ(game_word(rdram, 0x8010C454), 0x80AA0000u);
    char text[4] = {};
    ozarur::copy_from_game(rdram, text, 0x803CA1E8, 3);
    EXPECT_STREQ(text, "%s");
    ozarur::copy_from_game(rdram, text, 0x803CA294, 2);
    EXPECT_STREQ(text, "?");
    char line[37] = {};
    ozarur::copy_from_game(rdram, line, 0x800CD170, 36);
    EXPECT_EQ(std::strlen(line), 36u);
    EXPECT_EQ(game_byte(rdram, 0x800CD194), 0);
    EXPECT_EQ(game_byte(rdram, 0x803CAF60), 0);  // the overlay's zeroed data is cleared after the load
    calls.clear();
    ozarur::set_gpr32(context, reg::a0, 1);
    front_end_overlay_load_800A62C0(rdram, &context);
    EXPECT_TRUE(calls.empty());
    game_word(rdram, 0x8010C470) = 0x803AA800;
    ozarur::set_gpr32(context, reg::a0, 0);
    front_end_overlay_load_800A62C0(rdram, &context);
    EXPECT_EQ(game_byte(rdram, 0x800C1A20), 0);
    EXPECT_EQ(game_word(rdram, 0x8010C470), 0x803DA800u);
    EXPECT_EQ(game_word(rdram, 0x8010C454), 0x80AA0000u);
}

} // namespace
} // namespace vessik
