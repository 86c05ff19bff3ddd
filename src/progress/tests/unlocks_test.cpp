// Unlock points, purchases and the rules that open cars, tracks and parts, on small game-memory
// fixtures: player records, race players and the car select's car lists.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "ozarur/game_memory.hpp"
#include "temp_data_folder.hpp"
#include "vessik/data_store.hpp"
#include "vessik/options/unlock_settings.hpp"
#include "vessik/progress/player_records.hpp"
#include "vessik/progress/unlocks.hpp"

namespace vessik::collectibles {
namespace {

using nlohmann::json;

constexpr uint32_t car_lists = 0x80222000;
constexpr uint32_t car_list_counts = 0x803CB398;

SlotMasks masks(std::initializer_list<std::pair<int, uint16_t>> set) {
    SlotMasks result;
    for (auto [slot, mask] : set) result.masks[size_t(slot)] = mask;
    return result;
}

const UnlockEntry& entry(const char* id) {
    for (const UnlockEntry& e : unlock_catalog) {
        if (std::strcmp(e.id, id) == 0) return e;
    }
    throw std::out_of_range(id);
}

class UnlocksTest : public testing_support::TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        reset_for_tests();
        set_settings(true, false, false, false);
        memory_.assign(0x3D0000, 0);
        rdram_ = memory_.data() - ozarur::game_offset(0x80000000);
    }
    void TearDown() override {
        set_settings(true, false, false, false);
        reset_for_tests();
        TempDataFolder::TearDown();
    }
    static void set_settings(bool system, bool cars, bool tracks, bool parts) {
        cheats::set_unlock_system(system);
        cheats::set_unlock_all_cars(cars);
        cheats::set_unlock_all_tracks(tracks);
        cheats::set_unlock_all_parts(parts);
    }
    // Race player n races under record slot n with that name (offline).
    void set_player(int n, const char* name) {
        uint32_t record = progress::player_record_address(uint32_t(n));
        ozarur::copy_to_game(rdram_, record + 2, name, uint32_t(std::strlen(name)) + 1);
        ozarur::game_byte(rdram_, 0x800C2141 + 40 * n) = uint8_t(n);
        ozarur::game_word(rdram_, 0x800C2164 + 40 * n) = record;
    }
    void set_car_list(int player, const std::vector<uint32_t>& cars) {
        for (size_t k = 0; k < cars.size(); k++) ozarur::game_byte(rdram_, car_lists + player + 2 * uint32_t(k)) = uint8_t(cars[k]);
        ozarur::game_half(rdram_, car_list_counts + 2 * player) = uint16_t(cars.size());
    }
    std::vector<uint32_t> car_list(int player) {
        std::vector<uint32_t> cars(ozarur::game_half(rdram_, car_list_counts + 2 * player));
        for (size_t k = 0; k < cars.size(); k++) cars[k] = ozarur::game_byte(rdram_, car_lists + player + 2 * uint32_t(k));
        return cars;
    }
    json saved_collectibles() {
        EXPECT_TRUE(data_store_flush());
        if (!std::filesystem::exists(data_store_path(data_store_game))) return nullptr;
        return testing_support::read_json(data_store_path(data_store_game))["collectibles"];
    }

    std::vector<uint8_t> memory_;
    uint8_t* rdram_ = nullptr;
};

TEST(UnlockPointsTest, CountsKeysCansAndCoins) {
    struct Case {
        const char* what;
        TrackMasks tracks;
        SlotMasks slots;
        int32_t points;
    };
    const Case cases[] = {
        {"keys and cans of a game track", {0x3003}, {}, 6},
        {"slot 20 bit 0 is a fifth can of track 2", {0, 0, 0xF000}, masks({{20, 0x0003}}), 10},
        {"slot 20 elsewhere and slot 21 count nothing", {}, masks({{20, 2}, {21, 1}}), 0},
        {"silver and gold coins", {}, masks({{7, 0x0101}, {16, 0xFFFF}}), 3 + 24},
        {"only the keys that exist on a first-game track", {}, masks({{0, 0xFFFF}, {2, 0xFFFF}}), 6 + 11},
        {"the PlayStation track has no own keys", {}, masks({{17, 0xFFFF}}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(count_points(c.tracks, c.slots, false), c.points) << c.what;
    // 242 for the game's tracks, 240 for the sequel's coins, 59 first-game keys.
    EXPECT_EQ(points_possible(), 242 + 240 + 59);

    UnlockSet everything;
    for (const UnlockEntry& e : unlock_catalog) everything.insert(e.id);
    EXPECT_EQ(points_spent(everything), 351);
    EXPECT_EQ(points_spent({"car_taxi", "engine_9", "not_in_catalog"}), 15);
}

TEST(UnlockCatalogTest, EntriesResolveAndChainTheirLevels) {
    EXPECT_EQ(entry("engine_5").previous_level(), &entry("engine_4"));
    for (const char* id : {"engine_4", "tires_slicks", "tires_pro", "car_taxi"}) EXPECT_EQ(entry(id).previous_level(), nullptr) << id;
    // Nothing from the sequel, the first game or mods is loaded: only the game's own content.
    for (const char* id : {"car_taxi", "track_pipe"}) EXPECT_TRUE(entry(id).available()) << id;
    for (const char* id : {"car_locust", "car_ps1_ufo", "track_gg_stunt", "track_corvane7", "stunt_2", "engine_4"}) {
        EXPECT_FALSE(entry(id).available()) << id;
    }
    EXPECT_EQ(entry("track_gg_stunt").display_track(), 18);
    EXPECT_EQ(entry("car_ps1_bus").resolve_index(), -1);
}

TEST_F(UnlocksTest, BuyingSpendsFoundPointsAndSavesOnlyProfiles) {
    set_profile_slots("ANN", masks({{7, 0x0FFF}, {8, 0x000F}}));  // 16 + 4 = 20 points
    EXPECT_EQ(points_found(make_progress("ANN", {}, {})), 20);
    EXPECT_FALSE(buy("ANN", "engine_6", 9, 12));
    EXPECT_TRUE(buy("ANN", "engine_6", 8, 12));
    EXPECT_FALSE(buy("ANN", "engine_6", 0, 0));  // owned already
    EXPECT_TRUE(owns("ANN", entry("engine_6")));
    EXPECT_FALSE(owns("NOBODY", entry("engine_6")));
    json saved = saved_collectibles();
    ASSERT_EQ(saved["profiles"].size(), 1u);
    EXPECT_EQ(saved["profiles"][0]["unlocks"], json({"engine_6"}));

    reset_purchases("ANN");
    EXPECT_FALSE(owns("ANN", entry("engine_6")));
    EXPECT_FALSE(saved_collectibles()["profiles"][0].contains("unlocks"));
}

TEST_F(UnlocksTest, TheGuestBuysInMemoryOnly) {
    EXPECT_TRUE(buy("", "car_taxi", 0, 0));
    EXPECT_TRUE(owns("", entry("car_taxi")));
    EXPECT_TRUE(saved_collectibles().is_null());
    reset_purchases("");
    EXPECT_FALSE(owns("", entry("car_taxi")));
}

TEST_F(UnlocksTest, TrackRules) {
    set_player(0, "ANN");
    set_player(1, "BOB");
    ozarur::game_half(rdram_, 0x8010C3E2) = 2;
    set_profile_unlocks("BOB", {"track_pipe"});
    struct Case {
        const char* what;
        bool system, all_tracks;
        int32_t track;
        bool base, open;
    };
    const Case cases[] = {
        {"off: a catalogue track below 11 follows the game", false, false, 9, false, false},
        {"off: ... and opens when the game says so", false, false, 9, true, true},
        {"off: a catalogue track from 11 on is open", false, false, 24, false, true},
        {"off: a track the catalogue does not name is open", false, false, 5, false, true},
        {"on: a track the catalogue does not name keeps the game's answer", true, false, 5, false, false},
        {"on: a catalogue track any human player owns", true, false, 9, false, true},
        {"on: a catalogue track nobody owns", true, false, 10, true, false},
        {"on: the all-tracks override", true, true, 10, false, true},
        {"off: the all-tracks override", false, true, 9, false, true},
    };
    for (const Case& c : cases) {
        set_settings(c.system, false, c.all_tracks, false);
        EXPECT_EQ(track_unlocked(rdram_, c.track, c.base), c.open) << c.what;
    }
    set_settings(true, false, false, false);
    ozarur::game_half(rdram_, 0x8010C3E2) = 1;  // BOB does not race
    EXPECT_FALSE(track_unlocked(rdram_, 9, true));
    EXPECT_TRUE(track_unlocked_for("BOB", 9, false));
    EXPECT_FALSE(track_unlocked_for("ANN", 9, true));
}

TEST_F(UnlocksTest, PartRules) {
    set_player(0, "ANN");
    set_profile_unlocks("ANN", {"engine_5", "tires_pro"});
    EXPECT_TRUE(part_level_unlocked(rdram_, 0, 2));
    EXPECT_FALSE(part_level_unlocked(rdram_, 0, 3));
    EXPECT_TRUE(part_level_unlocked(rdram_, 0, 4));  // no need of the level below
    EXPECT_FALSE(part_unlocked(rdram_, 0, 1));
    EXPECT_TRUE(part_unlocked(rdram_, 0, 2));
    set_settings(true, false, false, true);
    EXPECT_TRUE(part_level_unlocked(rdram_, 0, 3));
    set_settings(false, false, false, false);
    EXPECT_TRUE(part_unlocked(rdram_, 0, 1));
}

TEST_F(UnlocksTest, CarListsFollowPurchasesOrCoinRules) {
    set_player(0, "ANN");
    // Unlock System on: the game's cars, the catalogue's only when owned.
    set_profile_unlocks("ANN", {"car_taxi", "car_glint"});
    car_list_hook(rdram_, 0);
    std::vector<uint32_t> expected;
    for (uint32_t car = 0; car <= 21; car++) {
        if (car < 16 || car == 16 || car == 21) expected.push_back(car);
    }
    EXPECT_EQ(car_list(0), expected);

    // The all-cars override leaves the list as the cheats page built it.
    set_settings(true, true, false, false);
    set_car_list(0, {3, 29});
    car_list_hook(rdram_, 0);
    EXPECT_EQ(car_list(0), (std::vector<uint32_t>{3, 29}));

    // Unlock System off: the sequel's LOCUST LX needs all 48 silver coins of its tracks.
    set_settings(false, false, false, false);
    set_profile_slots("ANN", masks({{7, 0xFF}, {8, 0xFF}, {9, 0xFF}, {10, 0xFF}, {11, 0xFF}, {12, 0x7F}}));
    set_car_list(0, {1, 29, 30});
    car_list_hook(rdram_, 0);
    EXPECT_EQ(car_list(0), (std::vector<uint32_t>{1}));
    set_profile_slots("ANN", masks({{7, 0xFF}, {8, 0xFF}, {9, 0xFF}, {10, 0xFF}, {11, 0xFF}, {12, 0xFF}}));
    set_car_list(0, {1, 29, 30});
    car_list_hook(rdram_, 0);
    EXPECT_EQ(car_list(0), (std::vector<uint32_t>{1, 29}));

    // A list longer than 121 cars is cut.
    set_car_list(1, std::vector<uint32_t>(130, 2));
    car_list_hook(rdram_, 1);
    EXPECT_EQ(car_list(1).size(), 121u);
}

TEST_F(UnlocksTest, PartClampsOfTheCarList) {
    set_player(0, "ANN");
    set_profile_unlocks("ANN", {"engine_4"});
    constexpr uint32_t engine_choices = 0x80204169, tire_choices = 0x80205289, default_tires = 0x80205210;
    ozarur::game_byte(rdram_, engine_choices + 25) = 9;   // above 8, level 3 is the highest owned
    ozarur::game_byte(rdram_, engine_choices + 26) = 2;   // always offered
    ozarur::game_byte(rdram_, engine_choices + 10) = 7;   // not a sequel car
    ozarur::game_byte(rdram_, tire_choices + 5) = 11;     // the sequel's tires are not offered
    ozarur::game_byte(rdram_, default_tires + 5) = 4;
    ozarur::game_byte(rdram_, tire_choices + 6) = 10;
    car_list_hook(rdram_, 0);
    EXPECT_EQ(ozarur::game_byte(rdram_, engine_choices + 25), 3);
    EXPECT_EQ(ozarur::game_byte(rdram_, engine_choices + 26), 2);
    EXPECT_EQ(ozarur::game_byte(rdram_, engine_choices + 10), 7);
    EXPECT_EQ(ozarur::game_byte(rdram_, tire_choices + 5), 4);
    EXPECT_EQ(ozarur::game_byte(rdram_, tire_choices + 6), 10);
}

TEST_F(UnlocksTest, TrackBadges) {
    set_player(0, "ANN");
    set_settings(false, false, false, false);
    struct Case {
        const char* what;
        int32_t entry;
        uint16_t slot_mask;
        bool alternate;
        int32_t badge;
    };
    const Case cases[] = {
        {"first game's track 1, keys 1..3", 18, 0x0007, false, 3},
        {"... keys 1..2", 18, 0x0003, false, 0},
        {"... all six, bits above ignored", 18, 0xFF3F, false, 12},
        {"... all six, alternate", 18, 0x003F, true, 4},
        {"... half, alternate", 18, 0x0007, true, 0},
        {"sequel track, every coin", 12, 0xFFFF, false, 12},
        {"sequel track, one coin short", 12, 0xFFFE, false, 0},
        {"stunt arena 4, alternate", 28, 0xFFFF, true, 4},
        {"obstacle course", 29, 0xFFFF, false, 0},
    };
    for (const Case& c : cases) {
        int32_t slot = c.entry <= 17 ? c.entry - 5 : c.entry <= 24 ? c.entry - 18 : c.entry <= 28 ? c.entry - 12 : 0;
        set_profile_slots("ANN", masks({{slot, c.slot_mask}}));
        int32_t out = -1;
        EXPECT_TRUE(track_badge(rdram_, 0, c.entry, c.alternate, out)) << c.what;
        EXPECT_EQ(out, c.badge) << c.what;
    }
    int32_t out = -1;
    EXPECT_FALSE(track_badge(rdram_, 0, 11, false, out));
    EXPECT_EQ(out, 0);
    set_settings(true, false, false, false);
    set_profile_slots("ANN", masks({{7, 0xFFFF}}));
    EXPECT_TRUE(track_badge(rdram_, 0, 12, false, out));
    EXPECT_EQ(out, 0);
}

} // namespace
} // namespace vessik::collectibles
