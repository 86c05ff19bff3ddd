#include <gtest/gtest.h>

#include <vector>

#include "ozarur/game_memory.hpp"
#include "temp_data_folder.hpp"
#include "vessik/progress/collectibles.hpp"
#include "vessik/progress/player_records.hpp"
#include "vessik/progress/records.hpp"

namespace vessik::progress {
namespace {

TEST(PlayerRecordsTest, SlotAddresses) {
    EXPECT_EQ(player_record_address(19), 0x8004B220u + 3 * 8704 + 4 * 1728);
    EXPECT_EQ(player_record_slot(0x8004B220 + 1728), 1u);
    EXPECT_EQ(player_record_slot(0x8004B220 + 8704 + 2 * 1728), 7u);
    for (uint32_t bad : {0x8004B220u + 1729, 0x8004B220u + 8640, 0x8004B220u + 4 * 8704, 0x8004B21Fu}) {
        EXPECT_FALSE(player_record_slot(bad).has_value()) << std::hex << bad;
    }
}

TEST(PlayerRecordsTest, ResetsForgetTheNamedProfile) {
    testing_support::ScopedDataFolder folder;
    collectibles::reset_for_tests();
    std::vector<uint8_t> memory(0x60000);
    uint8_t* rdram = memory.data();
    const char name[] = "ALICE";
    ozarur::copy_to_game(rdram, player_record_address(3) + 2, name, 6);
    {
        std::lock_guard lock(records_mutex());
        records_state().profiles["ALICE"] = {};
        records_state().profiles["BOB"] = {};
    }
    collectibles::set_profile_slots("ALICE", {{1, 2}});
    collectibles::set_profile_unlocks("BOB", {"ufo"});
    records_reset_slot(rdram, 3);
    collectibles::reset_slot(rdram, 3);
    records_reset_slot(rdram, 20);  // ignored
    {
        std::lock_guard lock(records_mutex());
        EXPECT_FALSE(records_state().profiles.contains("ALICE"));
        EXPECT_TRUE(records_state().profiles.contains("BOB"));
    }
    EXPECT_FALSE(collectibles::has_profile("ALICE"));
    EXPECT_TRUE(collectibles::has_profile("BOB"));
    collectibles::reset_slot(rdram, 4);  // empty name: nothing
    EXPECT_TRUE(collectibles::has_profile("BOB"));
    collectibles::reset_for_tests();
}

} // namespace
} // namespace vessik::progress
