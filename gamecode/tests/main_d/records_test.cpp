// Record tables, lap times, statistics and the random routines.
#include <cstring>

#include "gamecode/main_d/record_tables.hpp"
#include "main_d/flow_test.hpp"

namespace gamecode::main_d::testing {
namespace {

using namespace gamecode::main_d::records;

class RecordsTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        marks = &fakes.at(routine::block_bitmap_mark);
        // Packed times as the game keeps them, read back as seconds.
        fakes.at(routine::packed_time_store).does([](uint8_t* r, GameContext* c) {
            uint32_t m = uint32_t(c->gpr[reg::a1]), s = uint32_t(c->gpr[reg::a2]), h = uint32_t(c->gpr[reg::a3]);
            ozarur::game_half(r, uint32_t(c->gpr[reg::a0])) = uint16_t(m << 13 | (s & 0x3F) << 7 | (h & 0x7F));
        });
        fakes.at(routine::packed_fields_to_float).does([](uint8_t* r, GameContext* c) {
            uint16_t t = ozarur::game_half(r, uint32_t(c->gpr[reg::a0]));
            c->fpr[0].fl = float(t >> 13) * 60.0f + float((t >> 7) & 0x3F) + float(t & 0x7F) / 100.0f;
        });
        fakes.at(routine::cheat_state_apply);
        mem.put_u16(player_count, 1);
        mem.put_u8(car_setups, 2);      // player 0: car 2
        mem.put_u8(car_setups + 1, 1);  // on port 1
        mem.put_u8(race_track, 13);     // record index 13, 12 in a profile
        mem.put_u8(records_kept, 1);
    }
    void give_profile(uint32_t profile) {
        mem.put_u16(port_profile_slot + 2, 0);
        mem.put_u32(car_setups + 0x24, profile);
    }
    static uint32_t bits(float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    }
    FakeRoutine* marks = nullptr;
};

TEST_F(RecordsTest, LapTimesGiveTheAverageAndTheFirstBestLap) {
    mem.put_f32(initial_best_lap, 599.0f);
    mem.put_u8(laps_done + 1, 3);
    mem.put_floats(lap_times + 32, {62.5f, 61.25f, 61.25f});
    run(race_lap_times_compute_800A7AF0, 1u);
    uint32_t average = race_time_entries + 24, best = average + 48;
    EXPECT_EQ(mem.f32(average + 4), (62.5f + 61.25f + 61.25f) / 3.0f);
    EXPECT_EQ(mem.words(average + 0xC, 3), (std::vector<uint32_t>{1, 1, 66}));
    EXPECT_EQ(mem.f32(best + 4), 61.25f);
    EXPECT_EQ(mem.u32(best + 8), 1u);  // the earlier of two equal laps
    EXPECT_EQ(mem.words(best + 0xC, 3), (std::vector<uint32_t>{1, 1, 25}));

    run(race_lap_times_compute_800A7AF0, 0u);  // no lap run
    EXPECT_EQ(mem.f32(race_time_entries + 4), 0.0f);
    EXPECT_EQ(mem.f32(race_time_entries + 48 + 4), 599.0f);
    EXPECT_EQ(mem.u32(race_time_entries + 48 + 8), 1000u);
    EXPECT_EQ(mem.words(race_time_entries + 48 + 0xC, 3), (std::vector<uint32_t>{9, 59, 0}));

    // The table has no room for players 2 and 3: their figures must not land on 0's and 1's.
    std::vector<uint8_t> table = mem.bytes(race_time_entries, 96);
    run(race_lap_times_compute_800A7AF0, 2u);
    EXPECT_EQ(mem.bytes(race_time_entries, 96), table);
}

TEST_F(RecordsTest, TheAverageFoldsTheRaceIn) {
    uint32_t record = statistics_default + 32 * 13;
    run(record_average_update_800A7804, 0u, bits(60.0f), 0u, 0u);  // no laps, empty record: no division
    EXPECT_EQ(mem.u16(record + 4), 0);
    EXPECT_EQ(mem.u16(record + 6), 0);
    mem.put_u16(record + 4, 1 << 13);  // 1:00.00 over 2 laps
    mem.put_u16(record + 6, 2);
    run(record_average_update_800A7804, 0u, bits(66.0f), 4u, 0u);
    EXPECT_EQ(mem.u16(record + 6), 6);
    EXPECT_EQ(mem.u16(record + 4), uint16_t(1 << 13 | 4 << 7));  // (120 + 264) / 6 = 64 s
    // Demo races and race types 2 and 3 keep no average.
    mem.put_u32(race_type, 3);
    run(record_average_update_800A7804, 0u, bits(66.0f), 4u, 0u);
    EXPECT_EQ(mem.u16(record + 6), 6);
}

TEST_F(RecordsTest, AProfilesRecordIsMarkedAndKeepsTheLapsOfAFirstPlace) {
    uint32_t profile = pak_note_images + 64;
    give_profile(profile);
    uint32_t record = profile + profile_statistics + 32 * 12;
    run(record_average_update_800A7804, 0u, bits(50.0f), 3u, 0u);
    EXPECT_EQ(mem.u8(record + 1), 3);
    EXPECT_EQ(mem.u16(record + 6), 3);
    EXPECT_EQ(marks->last().a(0), record);
    EXPECT_EQ(marks->last().a(1), 32u);
}

// A port with no profile at all (-2) has no profile pointer: the game wrote its statistics at
// game address 0x1F0 on. They go to the default records, as a guest's do.
TEST_F(RecordsTest, StatisticsOfAPlayerWithoutAProfileGoToTheDefaultRecords) {
    for (int16_t code : {int16_t(-1), int16_t(-2)}) {
        mem.put_u16(port_profile_slot + 2, uint16_t(code));
        uint32_t record = statistics_default + 32 * 13;
        mem.put_u16(record + 8, 0);
        run(race_statistics_update_800A9250);
        EXPECT_EQ(mem.u16(record + 8), 1) << code;
    }
}

TEST_F(RecordsTest, PlacesCountWithEnoughCarsAndTheMaximumRises) {
    struct Case {
        uint8_t finished, place, cars;
        uint16_t firsts, seconds, thirds;
    } cases[] = {
        {1, 0, 2, 1, 0, 0}, {1, 0, 1, 0, 0, 0}, {1, 1, 2, 0, 1, 0}, {1, 2, 2, 0, 0, 0}, {1, 2, 3, 0, 0, 1},
        {0, 0, 8, 0, 0, 0},
    };
    uint32_t record = statistics_default + 32 * 13;
    uint32_t body = car_body + car_body_size * 2;
    mem.put_u16(car_setups + 0x1E, 5);
    for (const Case& c : cases) {
        mem.put_words(record, {0, 0, 0, 0, 0, 0, 0, 0});
        mem.put_u8(body + 0xEA, c.finished);
        mem.put_u8(body + 0xE9, c.place);
        mem.put_u8(cars_present, c.cars);
        run(race_statistics_update_800A9250);
        EXPECT_EQ(mem.u16(record + 8), 1);
        EXPECT_EQ((std::vector<uint16_t>{mem.u16(record + 10), mem.u16(record + 12), mem.u16(record + 14)}),
                  (std::vector<uint16_t>{c.firsts, c.seconds, c.thirds}))
            << int(c.place) << " of " << int(c.cars);
        EXPECT_EQ(mem.u16(record + 16), 5);
    }
    mem.put_u16(stunt_row_second, 300);
    run(race_statistics_update_800A9250);
    EXPECT_EQ(mem.u16(record + 30), 300);
    mem.put_u16(stunt_row_second, 200);
    run(race_statistics_update_800A9250);
    EXPECT_EQ(mem.u16(record + 30), 300);
}

TEST_F(RecordsTest, ClearingEmptiesBestTimesRegistryAndMarks) {
    mem.put_bytes(records_table + category_stride + entry_size * 21, std::vector<uint8_t>(18, 0x55));
    mem.put_text(name_registry + 13 * 19, "ZED");
    mem.put_u16(name_ages + 2 * 19, 4);
    mem.put_u8(new_record_marks + 9, 1);
    run(records_clear_all_800AA974);
    EXPECT_EQ(mem.bytes(records_table + category_stride + entry_size * 21, 18),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x55}));
    EXPECT_EQ(mem.u8(name_registry + 13 * 19), 0);
    EXPECT_EQ(mem.u16(name_ages + 2 * 19), 0);
    EXPECT_EQ(mem.u8(new_record_marks + 9), 0);
}

TEST_F(RecordsTest, RandomRoutinesStepTheirSeeds) {
    uint32_t seed = mem.new_words({1});
    EXPECT_EQ(run(random_next_800A7D40, seed).v0(), 0x41C6u);
    EXPECT_EQ(mem.u32(seed), 0x41C67EA6u);
    for (uint32_t limit : {0u, 0x10000u}) {
        mem.put_u32(circuit_seed, 1);
        EXPECT_EQ(run(random_up_to_800A7D68, limit).v0(), 0u) << limit;  // a limit of 0 (low half) gives 0
    }
    mem.put_u32(circuit_seed, 1);
    EXPECT_EQ(run(random_up_to_800A7D68, 0xFFFFu).v0(), 0x41C6u);
    mem.put_u32(circuit_seed, 1);
    EXPECT_EQ(run(random_up_to_800A7D68, 6u).v0(), 0x41C6u % 7);
}

} // namespace
} // namespace gamecode::main_d::testing
