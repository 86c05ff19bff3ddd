#include "vessik/cars/game_natives.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/cars/pellix_cars.hpp"

namespace {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_word;
using ozarur::GameContext;
using ozarur::set_gpr32;
namespace reg = ozarur::reg;

const std::vector<testsupport::NativeEntry> car_natives = {
#include "native_names.inc"
};


class CarNatives : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = testsupport::bench_memory();
        std::memset(rdram, 0, testsupport::bench_memory_size);
        vessik::cars::reset_local_records();
        ozarur::reset_context(context);
        set_gpr32(context, reg::sp, 0x80380000);
    }
    void TearDown() override { vessik::cars::reset_local_records(); }

    uint8_t* rdram = nullptr;
    GameContext context{};
};

TEST_F(CarNatives, FeatureOffAnswers) {
    std::map<std::string, testsupport::NativeAnswer> answers = {
        {"added_cars_transform_table_hook", {0, [](uint8_t* m, GameContext&) { game_word(m, 0x8011921C) = 0x80199650; }}},
    };
    std::set<std::string> apart = {
        "car_store_save_hook", "class_offset_a_hook", "class_offset_b_hook", "class_factor_hook",
        "car_id_resolve_hook", "added_car_name_hook", "vessik::cars::car_record_address_hook",
        // Other forms.
        "vessik::cars::mod_car_flag_hook", "vessik::cars::shift_car_index_hook", "vessik::cars::car_tables",
        "car_model_size_entry_hook", "car_select_paint_check", "car_addon_setting_hook",
        "vessik::fancy_ufo::car_pick_hook",
    };
    testsupport::check_natives(car_natives, answers, apart);
}

TEST_F(CarNatives, OtherFormsOfAddedCarsChangeNothingWithoutThem) {
    for (uint32_t car : {0u, 56u, 57u, 120u}) {
        EXPECT_EQ(vessik::cars::mod_car_flag_hook(rdram, car, 0x3F800000), 0x3F800000u) << car;
    }
    set_gpr32(context, reg::a2, 12);
    set_gpr32(context, reg::v0, 5);
    GameContext before = context;
    car_select_paint_check(rdram, &context, 3, 1);
    car_addon_setting_hook(rdram, &context, 0x8004B7A5, 60, 0);
    vessik::fancy_ufo::car_pick_hook(rdram, &context, 0x8004B7A5, 60, 1, &context.gpr[reg::v0]);
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
    EXPECT_EQ(vessik::cars::car_tables.base, 0x80200000u);
    EXPECT_EQ(vessik::cars::car_tables.ids_per_row, 121u);
}

TEST_F(CarNatives, AddedCarsLoadTheirOwnModelFiles) {
    struct Case { int64_t in, out; };
    for (Case c : std::vector<Case>{{51, 51}, {52, 113}, {64, 125}, {65, 128}, {85, 148}, {86, 160}, {149, 223},
                                    {150, 150}, {-1, -1}}) {
        int64_t slot = c.in;
        vessik::cars::shift_car_index_hook(rdram, &context, &slot);
        EXPECT_EQ(slot, c.out) << c.in;
    }
    // The model-size entry of car c is the file the shifted bank c + 29 names.
    const uint32_t sizes = 0x80218400;
    set_gpr32(context, reg::s5, sizes);
    for (int32_t car = 0; car <= 130; car++) {
        int64_t bank = car + 29;
        vessik::cars::shift_car_index_hook(rdram, &context, &bank);
        set_gpr32(context, reg::v1, uint32_t(car));
        car_model_size_entry_hook(rdram, &context, reg::t6);
        EXPECT_EQ(ozarur::arg_u32(context, reg::t6) + 0x74, sizes + 4 * uint32_t(bank)) << car;
    }
}

TEST_F(CarNatives, AddedCarSettingsLiveInRecordsOfTheirOwn) {
    const uint32_t profiles[3] = {0x8004B220, 0x8004B220 + 1728, 0x8010D740};
    for (uint32_t byte = 0; byte < 13; byte++) game_byte(rdram, profiles[0] + 1412 + byte) = uint8_t(0xA0 + byte);
    auto address_for = [&](uint32_t profile, uint32_t car) {
        set_gpr32(context, reg::a0, profile);
        set_gpr32(context, reg::a1, car);
        vessik::cars::car_record_address_hook(rdram, &context);
        return ozarur::arg_u32(context, reg::a0);
    };
    // The game's cars keep their entries in the profile (only the low byte of a1 counts).
    EXPECT_EQ(address_for(profiles[0], 21), profiles[0]);
    EXPECT_EQ(address_for(profiles[0], 0x115), profiles[0]);
    // Added cars: the game's own arithmetic lands in the profile's record.
    uint32_t base = address_for(profiles[0], 22);
    EXPECT_EQ(base + 1412 + 13 * 22, 0x80226000u);
    EXPECT_EQ(address_for(profiles[0], 0x178), base);
    EXPECT_EQ(address_for(profiles[1], 40) + 1412 + 13 * 22, 0x80226000u + 1296);
    // A fresh record starts every entry from the profile's game car 0 for the bytes it keeps.
    uint32_t entry = 0x80226000 + 13 * (120 - 22);
    EXPECT_EQ(game_byte(rdram, entry + 0), 0xA0);
    EXPECT_EQ(game_byte(rdram, entry + 9), 0xA9);
    EXPECT_EQ(game_byte(rdram, entry + 1), 0);
    // A cleared profile gives its record up to the next profile.
    pellix_car_reset_slot(rdram, profiles[0]);
    EXPECT_EQ(address_for(profiles[2], 30), base);
    // Sixteen records at most: the seventeenth profile shares one.
    for (uint32_t i = 0; i < 14; i++) address_for(0x80200000 + 4 * i, 30);
    EXPECT_EQ(vessik::cars::local_record_index(rdram, 0x80300000), 0u);
}

TEST_F(CarNatives, CarDataRecordsAreSavedByTheRegistry) {
    for (auto [start, handled] : std::vector<std::pair<uint32_t, int32_t>>{
             {0x80225FFF, 0}, {0x80226000, 1}, {0x8022B0FF, 1}, {0x8022B100, 0}, {0x8004B220, 0}}) {
        set_gpr32(context, reg::a0, start);
        GameContext before = context;
        EXPECT_EQ(car_store_save_hook(rdram, &context), handled) << std::hex << start;
        EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
    }
}

TEST_F(CarNatives, CarClassesAndIdsBeyondTheGamesOwn) {
    game_float(rdram, 0x800C0DF0 + 16) = 1.5f;
    game_float(rdram, 0x800C0E1C + 16) = 2.5f;
    for (auto [cls, loaded] : std::vector<std::pair<int32_t, bool>>{{10, false}, {11, true}, {12, true}}) {
        context.fpr[4].fl = 9.0f;
        context.fpr[8].fl = 9.0f;
        set_gpr32(context, reg::t9, uint32_t(cls));
        set_gpr32(context, reg::t7, uint32_t(cls));
        class_offset_a_hook(rdram, &context);
        class_offset_b_hook(rdram, &context);
        EXPECT_EQ(context.fpr[4].fl, loaded ? 1.5f : 9.0f) << cls;
        EXPECT_EQ(context.fpr[8].fl, loaded ? 2.5f : 9.0f) << cls;
    }
    for (auto [cls, handled, factor] : std::vector<std::tuple<int32_t, int32_t, float>>{
             {10, 0, 7.0f}, {11, 1, -0.25f}, {12, 1, -0.5f}, {13, 0, 7.0f}}) {
        context.fpr[0].fl = 7.0f;
        set_gpr32(context, reg::v0, uint32_t(cls));
        EXPECT_EQ(class_factor_hook(rdram, &context), handled) << cls;
        EXPECT_EQ(context.fpr[0].fl, factor) << cls;
    }

    const uint32_t car = 0x800F5470 + 2076 * 2;
    set_gpr32(context, reg::s0, car);
    for (auto [in, out] : std::vector<std::pair<uint8_t, uint8_t>>{{0, 0}, {21, 21}, {22, 0}, {31, 0}}) {
        game_byte(rdram, car + 0x7EA) = in;
        car_id_resolve_hook(rdram, &context);
        EXPECT_EQ(game_byte(rdram, car + 0x7EA), out) << int(in);
    }

    const uint32_t car_byte = 0x803CB362;
    set_gpr32(context, reg::v0, car_byte);
    for (uint32_t c = 0; c < 130; c++) game_word(rdram, 0x803C7688 + 4 * c) = 0x80390000 + c;
    for (auto [c, names] : std::vector<std::pair<uint8_t, uint32_t>>{
             {5, 0x80390005}, {22, 0x80390016}, {23, 0x80207E90 + 16 * 23}, {120, 0x80207E90 + 16 * 120}, {121, 0x80390079}}) {
        game_byte(rdram, car_byte) = c;
        added_car_name_hook(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, reg::a1), names) << int(c);
    }
}

} // namespace
