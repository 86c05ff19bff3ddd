// The progress store's file: reading with its fall-backs, the saved form, what is kept when the
// stored value can't be read, and the profiles of race players in game memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

#include "ozarur/game_memory.hpp"
#include "temp_data_folder.hpp"
#include "vessik/data_store.hpp"
#include "vessik/progress/collectibles.hpp"
#include "vessik/progress/player_records.hpp"

namespace vessik::collectibles {
namespace {

using nlohmann::json;
using testing_support::read_json;
using testing_support::write_text;

class ProgressStoreTest : public testing_support::TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        reset_for_tests();
    }
    void TearDown() override {
        reset_for_tests();
        TempDataFolder::TearDown();
    }

    // Document 0 as the previous run left it.
    void store_document(const json& document) { write_text(data_store_path(data_store_game), document.dump()); }
    void store_collectibles(const json& value) { store_document({{"version", 1}, {"collectibles", value}}); }

    // The document as written after a save.
    json saved_document() {
        {
            std::lock_guard lock(progress_mutex());
            save();
        }
        EXPECT_TRUE(data_store_flush());
        return read_json(data_store_path(data_store_game));
    }

    static SlotMasks slots_of(const std::string& key) {
        std::lock_guard lock(progress_mutex());
        const auto& slots = progress_state().profile_slots;
        auto found = slots.find(key);
        return found == slots.end() ? SlotMasks{} : found->second;
    }
};

SlotMasks masks(std::initializer_list<std::pair<int, uint16_t>> set) {
    SlotMasks result;
    for (auto [slot, mask] : set) result.masks[size_t(slot)] = mask;
    return result;
}

TEST_F(ProgressStoreTest, ReadsProfilesSkippingWhatFailsItsChecks) {
    store_collectibles({{"version", 1},
                        {"profiles",
                         {
                             {{"key", "41"}, {"corvane", {3}}},
                             {{"key", "4A"}, {"pellix", {70000, -1, 1.5, 9, 8, 7, 6, 5}}, {"unlocks", {"car_a"}}},
                             {{"key", "4a"}, {"pellix", {1}}, {"unlocks", {"car_b", 5}}},
                             {{"key", "4"}, {"corvane", {1}}},
                             {{"key", "414"}, {"corvane", {1}}},
                             {{"key", "4g"}, {"corvane", {1}}},
                             {{"key", ""}, {"corvane", {1}}},
                             {{"key", 65}, {"corvane", {1}}},
                             {{"key", "42"}, {"vessik_extra", {0, 0, 1}}, {"corvane_ps1", {2, 3}}},
                         }}});
    load();
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    ASSERT_EQ(state.profile_slots.size(), 3u);
    EXPECT_EQ(state.profile_slots["A"], masks({{0, 3}}));
    // Later elements overwrite slot by slot; 70000 keeps its low 16 bits; other types leave zeros.
    EXPECT_EQ(state.profile_slots["J"], masks({{7, 1}, {10, 9}, {11, 8}, {12, 7}}));
    EXPECT_EQ(state.profile_unlocks["J"], (UnlockSet{"car_a", "car_b"}));
    EXPECT_EQ(state.profile_slots["B"], masks({{17, 2}, {20, 1}}));
}

TEST_F(ProgressStoreTest, SavesEverySavedProfileInKeyOrderAndNeverTheGuest) {
    store_document({{"version", 1}, {"cars", {{"kept", true}}}});
    set_profile_slots(std::string("Z\xE9", 2), masks({{0, 1}, {29, 0x8000}}));
    set_profile_slots("A", masks({}));  // nothing found, but a purchase
    set_profile_unlocks("A", {"ufo", "paint"});
    set_profile_slots("EMPTY", masks({}));  // neither: not saved
    set_profile_unlocks("EMPTY", {});
    {
        std::lock_guard lock(progress_mutex());
        progress_state().guest_slots.masks[0] = 7;
        progress_state().guest_unlocks.insert("guest_car");
    }
    json document = saved_document();
    EXPECT_EQ(document["cars"], json({{"kept", true}}));
    json zeros7 = {0, 0, 0, 0, 0, 0, 0};
    json expected = {{"version", 1},
                     {"profiles",
                      {
                          {{"name", "A"},
                           {"key", "41"},
                           {"corvane", zeros7},
                           {"pellix", {0, 0, 0, 0, 0, 0}},
                           {"stuntpellix", {0, 0, 0, 0}},
                           {"corvane_ps1", {0}},
                           {"vessik_extra", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                           {"unlocks", {"paint", "ufo"}}},
                          {{"name", "Z?"},
                           {"key", "5ae9"},
                           {"corvane", {1, 0, 0, 0, 0, 0, 0}},
                           {"pellix", {0, 0, 0, 0, 0, 0}},
                           {"stuntpellix", {0, 0, 0, 0}},
                           {"corvane_ps1", {0}},
                           {"vessik_extra", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32768}}},
                      }}};
    EXPECT_EQ(document["collectibles"], expected);
    EXPECT_FALSE(document.contains("collectibles_unread"));

    // The saved form reads back as it was.
    reset_for_tests();
    data_store_reset_for_tests();
    EXPECT_EQ(slots_of(std::string("Z\xE9", 2)), masks({{0, 1}, {29, 0x8000}}));
    EXPECT_EQ(owned_unlocks(make_progress("A", {}, {})), (UnlockSet{"paint", "ufo"}));
}

TEST_F(ProgressStoreTest, KeepsWhatCouldNotBeReadBeforeTheFirstSave) {
    struct Case {
        const char* what;
        json value;
    };
    const Case cases[] = {
        {"not an object", json::array({1, 2})},
        {"profiles not an array", {{"profiles", {{"key", "41"}}}}},
        {"an element that is not an object", {{"profiles", {7, {{"key", "41"}, {"corvane", {1}}}}}}},
        {"an element with a bad key", {{"profiles", {{{"key", "xyz"}, {"corvane", {1}}}}}}},
        {"a slot of another type", {{"profiles", {{{"key", "41"}, {"corvane", {"1"}}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_for_tests();
        data_store_reset_for_tests();
        store_collectibles(c.value);
        set_profile_slots("NEW", masks({{3, 1}}));
        json document = saved_document();
        EXPECT_EQ(document["collectibles_unread"], c.value);
        EXPECT_EQ(document["collectibles"]["profiles"].back()["key"], "4e4557");
        // Kept once: a later save leaves the kept text as it is.
        document["collectibles_unread"] = "edited";
        data_store_reset_for_tests();
        store_document(document);
        EXPECT_EQ(saved_document()["collectibles_unread"], "edited");
    }
}

TEST_F(ProgressStoreTest, GuestUnlocksFromTheEnvironment) {
    ::setenv("VESSIK_TEST_GUEST_UNLOCKS", ",car_a,,car b,", 1);
    load();
    ::unsetenv("VESSIK_TEST_GUEST_UNLOCKS");
    EXPECT_EQ(owned_unlocks(make_progress("", {}, {})), (UnlockSet{"car_a", "car b"}));
}

class ProgressPlayersTest : public ProgressStoreTest {
protected:
    void SetUp() override {
        ProgressStoreTest::SetUp();
        memory_.assign(0x120000, 0);
        rdram_ = memory_.data() - ozarur::game_offset(0x80000000);
    }
    void set_name(uint32_t slot, const char* name) {
        ozarur::copy_to_game(rdram_, progress::player_record_address(slot) + 2, name, uint32_t(std::strlen(name)) + 1);
    }
    void set_player(int n, uint8_t slot, uint32_t record, uint16_t table_entry) {
        ozarur::game_byte(rdram_, 0x800C2141 + 40 * n) = slot;
        ozarur::game_word(rdram_, 0x800C2164 + 40 * n) = record;
        if (slot < 20) ozarur::game_half(rdram_, 0x801174F0 + 2 * slot) = table_entry;
    }
    std::vector<uint8_t> memory_;
    uint8_t* rdram_ = nullptr;
};

TEST_F(ProgressPlayersTest, RacePlayersAndTheirProfiles) {
    set_name(3, "ALICE");
    set_name(4, "BOB");
    set_player(0, 3, progress::player_record_address(3), 0);
    set_player(1, 4, progress::player_record_address(4), 0xFFFF);  // no player in the slot
    set_player(2, 20, progress::player_record_address(3), 0);       // no record slot
    set_player(3, 3, 0x81000000, 0);                                // record outside memory
    EXPECT_EQ(get_progress(rdram_, 0), "ALICE");
    for (int n : {1, 2, 3, -1}) EXPECT_EQ(get_progress(rdram_, n), "") << n;

    set_profile_slots("ALICE", masks({{5, 9}, {18, 2}}));
    set_profile_slots("GONE", masks({{7, 1}}));
    set_profile_unlocks("BUYER", {"ufo"});
    {
        std::lock_guard lock(progress_mutex());
        ProgressState& state = progress_state();
        state.game_profiles = {{"ZOE", {}}, {"ALICE", {0x0FFF}}};
        state.guest_tracks[1] = 0x1000;
        state.guest_slots.masks[19] = 4;
    }
    Progress alice = player_progress(rdram_, 0);
    EXPECT_EQ(alice.tracks[0], 0x2'0FFFu);
    EXPECT_EQ(slot_bits(alice, 5), 9);
    for (int slot : {18, -1}) EXPECT_EQ(slot_bits(alice, slot), 0) << slot;
    Progress guest = player_progress(rdram_, 1);
    EXPECT_EQ(guest.key, "");
    EXPECT_EQ(guest.tracks[1], 0x4'1000u);

    std::vector<std::string> keys;
    for (const Progress& p : list_progress()) keys.push_back(p.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"ZOE", "ALICE", "GONE", ""}));
}

TEST_F(ProgressPlayersTest, ResettingARecordSavesOnlyWhenItHeldSomething) {
    set_name(3, "ALICE");
    set_profile_slots("BOB", masks({{0, 1}}));
    reset_slot(rdram_, 3);   // holds nothing
    reset_slot(rdram_, 4);   // empty name
    reset_slot(rdram_, 20);  // no such slot
    ASSERT_TRUE(data_store_flush());
    EXPECT_FALSE(std::filesystem::exists(data_store_path(data_store_game)));

    set_profile_unlocks("ALICE", {"ufo"});
    {
        std::lock_guard lock(progress_mutex());
        save();
    }
    reset_slot(rdram_, 3);
    ASSERT_TRUE(data_store_flush());
    json profiles = read_json(data_store_path(data_store_game))["collectibles"]["profiles"];
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0]["name"], "BOB");
}

TEST_F(ProgressStoreTest, Track2ExtraFound) {
    set_profile_slots("A", masks({{20, 1}}));
    set_profile_slots("B", masks({{20, 2}}));
    EXPECT_TRUE(track2_extra_found("A", false));
    EXPECT_FALSE(track2_extra_found("B", false));
    EXPECT_FALSE(track2_extra_found("", false));
    EXPECT_FALSE(track2_extra_found("NOBODY", false));
    EXPECT_TRUE(track2_extra_found("NOBODY", true));
}

} // namespace
} // namespace vessik::collectibles
