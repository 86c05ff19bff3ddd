// Records of added tracks: the stored member read and written, the slot areas of the records
// block in game memory, custom tracks switched, and the race hooks that point the game's
// records code at them; on small game-memory fixtures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "ozarur/game_memory.hpp"
#include "temp_data_folder.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/content/corvane_tracks.hpp"
#include "vessik/data_store.hpp"
#include "vessik/progress/player_records.hpp"
#include "vessik/progress/records.hpp"
#include "vessik/progress/records_hooks.hpp"
#include "vessik/tracks/track_content.hpp"
#include "zarnik/game_heap.hpp"

namespace vessik::progress {
namespace {

using nlohmann::json;
using ozarur::game_byte;
using ozarur::game_half;
namespace reg = ozarur::reg;

class RecordsTest : public testing_support::TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        rdram = testsupport::bench_memory();
        std::memset(rdram, 0, testsupport::bench_memory_size);
        ASSERT_TRUE(zarnik::init_heap(rdram, 0x80F00000));
        records_reset_for_tests();
        set_selected_track_game(0);
        set_stunt_arena_selected(0);
        ozarur::reset_context(context);
    }
    void TearDown() override {
        set_selected_track_game(0);
        set_stunt_arena_selected(0);
        records_reset_for_tests();
        TempDataFolder::TearDown();
    }
    void store_records(const json& value) {
        testing_support::write_text(data_store_path(data_store_game), json{{"version", 1}, {"records", value}}.dump());
    }
    json saved_document() {
        EXPECT_TRUE(data_store_flush());
        return testing_support::read_json(data_store_path(data_store_game));
    }
    void set_record(uint32_t slot, const char* name) {
        uint32_t record = player_record_address(slot);
        ozarur::copy_to_game(rdram, record + 2, name, uint32_t(std::strlen(name)) + 1);
        game_byte(rdram, record + 1) = 1;
    }
    uint32_t area(uint32_t slot) {
        std::lock_guard lock(records_mutex());
        return records_state().block + record_slot_area_size * slot;
    }
    // The race time j of entry k in a slot area.
    uint16_t& area_time(uint32_t slot, uint32_t entry, uint32_t j) {
        return game_half(rdram, area(slot) + record_slot_times + 20 * entry + 2 * j);
    }
    RecordEntries profile(const std::string& key) {
        std::lock_guard lock(records_mutex());
        auto& profiles = records_state().profiles;
        return profiles.contains(key) ? profiles[key] : RecordEntries{};
    }
    void with_lock(const std::function<void()>& work) {
        std::lock_guard lock(records_mutex());
        work();
    }

    uint8_t* rdram = nullptr;
    ozarur::GameContext context{};
};

TEST(RecordTimesTest, TextsOfGameTimes) {
    struct Case {
        const char* text;
        uint16_t time;
    };
    for (Case c : {Case{"1:02.05", uint16_t(1 << 13 | 2 << 7 | 5)}, {"1:02.5", uint16_t(1 << 13 | 2 << 7 | 5)},
                   {"7:59.99", 64995}, {"1:02", 0}, {"1.02:03", 0}, {":02.05", 0}, {"1:02.05x", 0}}) {
        EXPECT_EQ(parse_game_time(c.text), c.time) << c.text;
    }
    EXPECT_EQ(format_game_time(64995), "7:59.99");
    EXPECT_EQ(format_game_time(1 << 13 | 2 << 7 | 5), "1:02.05");
}

TEST_F(RecordsTest, ReadsCoursesOfEveryKindAndKeepsWhatItCannotRead) {
    json times = {"0:47.10", nullptr, "0:48.00"};
    store_records({{"version", 1},
                   {"profiles",
                    {
                        {{"key", "41"},
                         {"courses",
                          {
                              {{"track", 3}, {"game", "corvane"}, {"race", times}},
                              {{"track", "stunt3"}, {"backward", true}, {"lap", times}},
                              {{"track", "obstacle"}, {"stats", std::string(62, 'a') + "zz"}},
                              {{"track", 2}, {"game", "other"}, {"stats", "0102" + std::string(60, '0')}},
                              {{"mod", "Loop"}, {"backward", true}, {"race", {"1:00.00"}}},
                              {{"track", 8}, {"game", "corvane"}, {"race", times}},
                              {{"track", 17}, {"game", "brimlow"}, {"race", times}},
                              {{"track", "stunt5"}, {"race", times}},
                              {{"track", "stunt0"}, {"race", times}},
                          }}},
                        {{"key", "414"}, {"courses", json::array()}},
                        {{"key", "4g"}, {"courses", json::array()}},
                        {{"key", ""}, {"courses", json::array()}},
                    }}});
    with_lock([&] { records_load(rdram); });
    RecordEntries a = profile("A");
    EXPECT_EQ(a[8].times[0], 47 << 7 | 10);  // the first game's track 3: number 9
    EXPECT_EQ(a[8].times[1], 0);
    EXPECT_EQ(a[52].times[5], 47 << 7 | 10);  // stunt arena 3 backward: number 18, entry 52
    EXPECT_EQ(a[13].stats[30], 0xAA);          // decoded up to the bad pair
    EXPECT_EQ(a[13].stats[31], 0);
    EXPECT_EQ(a[1].stats[1], 0x02);            // an unknown game: the sequel's track 2
    with_lock([&] {
        RecordsState& state = records_state();
        EXPECT_EQ(state.custom["A"]["Loop"][1].times[0], 1 << 13);
        EXPECT_EQ(state.profiles.size(), 2u);  // "41" and the empty key
        EXPECT_TRUE(state.profiles.contains(""));
        EXPECT_NE(state.block, 0u);
        int used = 0;
        for (const RecordEntry& entry : state.profiles["A"]) used += !entry.empty();
        EXPECT_EQ(used, 4);
    });

    // What was dropped is kept aside once, before the first save.
    with_lock([] { records_save(); });
    json document = saved_document();
    EXPECT_EQ(document["records_unread"]["profiles"].size(), 4u);
    json courses = document["records"]["profiles"][0]["courses"];
    EXPECT_EQ(courses.size(), 5u);
}

TEST_F(RecordsTest, SavesOnlyCoursesThatHoldSomething) {
    with_lock([&] {
        RecordsState& state = records_state();
        state.profiles["EMPTY"] = {};
        state.profiles["ANN"][13].times[5] = 1 << 7;  // a lap of one second on the obstacle course
        records_save();
    });
    EXPECT_EQ(saved_document()["records"].dump(),
              R"({"profiles":[{"courses":[{"backward":false,"lap":["0:01.00",null,null,null,null],)"
              R"("race":[null,null,null,null,null],"stats":")" +
                  std::string(64, '0') + R"(","track":"obstacle"}],"key":"414e4e","name":"ANN"}],"version":1})");
}

TEST_F(RecordsTest, SlotsOfOnePlayerShareChangesUnlessTheyHaveTheirOwn) {
    for (uint32_t slot : {0u, 1u}) set_record(slot, "ANN");
    for (uint32_t slot : {2u, 3u}) set_record(slot, "BOB");
    with_lock([&] {
        records_load(rdram);
        for (uint32_t slot : {0u, 1u, 2u, 3u}) records_sync_slot(rdram, slot);
    });
    area_time(0, 3, 0) = 500;
    area_time(2, 3, 0) = 600;
    area_time(3, 3, 1) = 700;  // slot 3's own change
    with_lock([&] {
        records_state().changed = true;
        records_flush(rdram);
    });
    EXPECT_EQ(area_time(1, 3, 0), 500);
    EXPECT_EQ(area_time(3, 3, 0), 0);
    EXPECT_EQ(area_time(3, 3, 1), 700);
    EXPECT_EQ(profile("ANN")[3].times[0], 500);
    EXPECT_EQ(profile("BOB")[3].times[1], 700);  // flushed after slot 2
    EXPECT_EQ(saved_document()["records"]["profiles"].size(), 2u);
}

TEST_F(RecordsTest, CustomTracksSwitchBackAndForth) {
    set_record(0, "ANN");
    with_lock([&] {
        records_load(rdram);
        records_switch_custom_track(rdram, "A");
        records_sync_slot(rdram, 0);
    });
    area_time(0, 14, 0) = 111;
    area_time(0, 49, 0) = 112;
    with_lock([&] {
        records_switch_custom_track(rdram, "B");
    });
    EXPECT_EQ(area_time(0, 14, 0), 0);
    EXPECT_EQ(profile("ANN")[14].times[0], 0);
    area_time(0, 14, 0) = 222;
    with_lock([&] { records_switch_custom_track(rdram, "A"); });
    EXPECT_EQ(area_time(0, 14, 0), 111);
    EXPECT_EQ(area_time(0, 49, 0), 112);
    EXPECT_EQ(profile("ANN")[14].times[0], 111);
    with_lock([&] { records_switch_custom_track(rdram, "B"); });
    EXPECT_EQ(area_time(0, 14, 0), 222);
}

TEST_F(RecordsTest, ResettingASlotForgetsThePlayerEverywhere) {
    set_record(0, "ANN");
    set_record(4, "ANN");
    set_record(5, "BOB");
    with_lock([&] {
        records_load(rdram);
        for (uint32_t slot : {0u, 4u, 5u}) records_sync_slot(rdram, slot);
    });
    area_time(0, 1, 0) = 700;
    area_time(5, 1, 0) = 800;
    with_lock([&] {
        records_state().changed = true;
        records_flush(rdram);
    });
    EXPECT_EQ(area_time(4, 1, 0), 700);
    records_reset_slot(rdram, 4);
    EXPECT_EQ(area_time(0, 1, 0), 0);
    EXPECT_EQ(area_time(4, 1, 0), 0);
    EXPECT_EQ(area_time(5, 1, 0), 800);
    json profiles = saved_document()["records"]["profiles"];
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0]["name"], "BOB");
}

TEST_F(RecordsTest, WithoutARecordsBlockTheGameKeepsItsOwnRecords) {
    // The heap is used up: the block is refused and nothing is pointed at address 0.
    while (zarnik::game_heap_alloc_address(rdram, 1 << 20) != 0) {
    }
    while (zarnik::game_heap_alloc_address(rdram, 1024) != 0) {
    }
    set_selected_track_game(2);
    game_byte(rdram, 0x8010C3F0) = 2;
    set_record(0, "ANN");
    ozarur::set_gpr32(context, reg::t3, 0x800C1E14);
    records_slot_hook(rdram, &context);
    EXPECT_EQ(uint32_t(context.gpr[reg::t3]), 0x800C1E14u);
    ozarur::set_gpr32(context, reg::t3, player_record_address(0) + 76);
    records_race_times_hook(rdram, &context);
    EXPECT_EQ(uint32_t(context.gpr[reg::t3]), player_record_address(0) + 76);
    records_enter_hook(rdram, &context);
    records_leave_hook(rdram, &context);
    EXPECT_EQ(game_byte(rdram, 0x800D2160 + 36), 0);
    for (uint32_t i = 0; i < 20; i++) EXPECT_EQ(game_byte(rdram, 0x80000000 + i), 0);
}

// --- The race hooks ---------------------------------------------------------------------

constexpr uint32_t game_race_list_forward = 0x800D2160 + 36;

TEST_F(RecordsTest, TheGamesOwnTrack2IsLeftAlone) {
    game_byte(rdram, 0x8010C3F0) = 2;
    set_record(0, "ANN");
    game_byte(rdram, game_race_list_forward) = 5;
    for (uint32_t t3 : {0x800C1E14u, player_record_address(0) + 560}) {
        ozarur::set_gpr32(context, reg::t3, t3);
        records_slot_hook(rdram, &context);
        EXPECT_EQ(uint32_t(context.gpr[reg::t3]), t3);
    }
    context.fpr[20].fl = 50.0f;
    records_enter_hook(rdram, &context);
    records_reference_time_hook(rdram, &context);
    records_leave_hook(rdram, &context);
    EXPECT_EQ(context.fpr[20].fl, 50.0f);
    EXPECT_EQ(game_byte(rdram, game_race_list_forward), 5);
}

TEST_F(RecordsTest, StuntArenasRedirectStatsOnly) {
    game_byte(rdram, 0x8010C3F0) = 11;
    set_stunt_arena_selected(2);  // number 17
    set_record(6, "ANN");
    struct Case {
        uint32_t t3, entry_offset;
    };
    uint32_t record = player_record_address(6);
    const Case cases[] = {{0x800C1F34, record_guest_stats + 32 * 16},
                          {0x800C20B4, record_guest_stats + 32 * (16 + 35)},
                          {record + 816, record_slot_area_size * 6 + 32 * 16},
                          {record + 1200, record_slot_area_size * 6 + 32 * (16 + 35)}};
    for (const Case& c : cases) {
        ozarur::set_gpr32(context, reg::t3, c.t3);
        records_slot_hook(rdram, &context);
        EXPECT_EQ(uint32_t(context.gpr[reg::t3]), area(0) + c.entry_offset) << std::hex << c.t3;
    }
    ozarur::set_gpr32(context, reg::t3, record + 76);
    records_race_times_hook(rdram, &context);
    EXPECT_EQ(uint32_t(context.gpr[reg::t3]), record + 76);
    game_byte(rdram, game_race_list_forward) = 5;
    records_enter_hook(rdram, &context);
    EXPECT_EQ(game_byte(rdram, game_race_list_forward), 5);
    records_leave_hook(rdram, &context);
}

TEST_F(RecordsTest, NestedRoutinesSwapTheListsOnceAndFlushAtTheLastLeave) {
    game_byte(rdram, 0x8010C3F0) = 2;
    set_selected_track_game(1);
    set_record(0, "ANN");
    set_record(1, "BOB");
    game_byte(rdram, game_race_list_forward) = 7;  // the game's own list
    game_byte(rdram, game_race_list_forward + 6) = 0x12;
    with_lock([&] {
        RecordsState& state = records_state();
        records_load(rdram);
        state.profiles["ANN"][0].times[0] = 300;
        state.profiles["ANN"][0].times[1] = 100;
        state.profiles["ANN"][0].times[2] = 400;
        state.profiles["ANN"][0].times[3] = 500;
        state.profiles["ANN"][0].times[4] = 600;
        state.profiles["BOB"][0].times[0] = 350;
        RecordList& kept = state.all_players[0][0][0];
        kept.who[0] = 23;  // a stored name the game has lost: it is written again
        kept.time[0] = 300;
        kept.name[0] = "ZED";
        kept.who[1] = 2;  // a record slot: placed anew
        kept.time[1] = 50;
    });
    records_enter_hook(rdram, &context);
    records_enter_hook(rdram, &context);
    RecordList list = record_list_read(rdram, game_race_list_forward);
    const uint8_t who[5] = {0, 0, 21, 1, 0};
    const uint16_t time[5] = {100, 300, 300, 350, 400};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(list.who[i], who[i]) << i;
        EXPECT_EQ(list.time[i], time[i]) << i;
    }
    EXPECT_EQ(list.name[2], "ZED");  // stored name 1, not 0
    EXPECT_EQ(game_byte(rdram, 0x800D2630), 0);

    // A new best lap through the redirected pointer, saved once the outermost routine ends.
    ozarur::set_gpr32(context, reg::t3, player_record_address(1) + 296);
    records_race_times_hook(rdram, &context);
    game_half(rdram, uint32_t(context.gpr[reg::t3])) = 222;
    records_leave_hook(rdram, &context);
    EXPECT_EQ(list.who[0], record_list_read(rdram, game_race_list_forward).who[0]);
    EXPECT_TRUE(data_store_flush());
    EXPECT_FALSE(std::filesystem::exists(data_store_path(data_store_game)));
    records_leave_hook(rdram, &context);
    EXPECT_EQ(game_byte(rdram, game_race_list_forward), 7);
    EXPECT_EQ(game_byte(rdram, game_race_list_forward + 6), 0x12);
    EXPECT_EQ(saved_document()["records"]["profiles"][1]["courses"][0]["lap"][0], format_game_time(222));
    records_leave_hook(rdram, &context);  // unbalanced: nothing
}

TEST_F(RecordsTest, ReferenceTimes) {
    EXPECT_EQ(added_track_reference_time(3, true, false), 76.0f);   // no sequel source
    EXPECT_EQ(added_track_reference_time(14, false, false), 68.0f);
    EXPECT_EQ(added_track_reference_time(15, false, false), 90.0f);  // no best times
    EXPECT_EQ(added_track_reference_time(9, false, false), 90.0f);   // no first-game ROM
    EXPECT_EQ(added_track_reference_time(25, true, false), 90.0f);

    game_byte(rdram, 0x8010C3F0) = 2;
    game_byte(rdram, 0x80119848) = 1;
    ozarur::game_float(rdram, 0x8001CF74) = 70.0f;
    set_selected_track_game(3);
    context.fpr[20].fl = 100.5f;
    records_reference_time_hook(rdram, &context);
    EXPECT_EQ(context.fpr[20].fl, 106.5f);
}

} // namespace
} // namespace vessik::progress
