#include "zarnikui/core/slot_table.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <deque>
#include <vector>

namespace zarnikui {
namespace {

TEST(SlotTable, KeysResolveUntilErasedAndSlotsComeBackLate) {
    SlotTable<int> table;
    uint32_t first = table.insert(10);
    uint32_t second = table.insert(11);
    EXPECT_EQ(first, 0x00100000u);
    EXPECT_EQ(second, 0x00100001u);
    ASSERT_NE(table.lookup(first), nullptr);
    EXPECT_EQ(*table.lookup(first), 10);
    // Bits 30 and 31 are not the table's: a resource handle's element bit does not matter.
    EXPECT_EQ(table.lookup(first | 0x40000000u), table.lookup(first));

    EXPECT_EQ(table.take_and_erase(first), 10);
    EXPECT_EQ(table.lookup(first), nullptr);
    EXPECT_FALSE(table.take_and_erase(first).has_value());  // a second erase finds nothing
    // The key waiting for the slot does not resolve before the slot is handed out again.
    EXPECT_EQ(table.lookup(0x00200000u), nullptr);

    // The erased slot waits until more than 64 others wait with it.
    std::vector<uint32_t> keys;
    for (int i = 0; i < 64; ++i) keys.push_back(table.insert(i));
    for (int i = 0; i < 63; ++i) table.take_and_erase(keys[i]);
    EXPECT_EQ(table.insert(99), 0x00100000u + 66);  // 64 waiting: still a new slot
    table.take_and_erase(keys[63]);
    EXPECT_EQ(table.insert(100), 0x00200000u);  // 65 waiting: the oldest comes back
    EXPECT_EQ(*table.lookup(0x00200000u), 100);
    EXPECT_EQ(table.size(), 3);
}

TEST(SlotTable, PagesHold4096SlotsAndIterationSkipsErasedOnes) {
    SlotTable<uint32_t> table;
    for (uint32_t i = 0; i < 4096; ++i) table.insert(i);
    EXPECT_EQ(table.insert(4096u), 0x00101000u);  // index 4096 opens page 1
    table.take_and_erase(0x00100001u);
    std::vector<uint32_t> visited;
    table.for_each([&](uint32_t& value, uint32_t key) {
        if (value < 3) visited.push_back(key);
        EXPECT_EQ(value, key & 0xFFFFF);
    });
    EXPECT_EQ(visited, (std::vector<uint32_t>{0x00100000u, 0x00100002u}));

    table.clear();
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(table.lookup(0x00100000u), nullptr);
    EXPECT_EQ(table.lookup(0x00101000u), nullptr);
    EXPECT_EQ(table.insert(7u), 0x00100000u);
}

TEST(SlotTable, ClearAndEraseReleaseOwnedValues) {
    auto counter = std::make_shared<int>(0);
    SlotTable<std::shared_ptr<int>> table;
    uint32_t a = table.insert(counter);
    table.insert(counter);
    EXPECT_EQ(counter.use_count(), 3);
    auto taken = table.take_and_erase(a);
    taken.reset();
    EXPECT_EQ(counter.use_count(), 2);
    table.clear();
    EXPECT_EQ(counter.use_count(), 1);
}

// A slot reused until its generation would pass 1023 is retired: no later key resolves to it
// or to a later occupant through an old key.
TEST(SlotTable, ASlotPastGeneration1023IsRetired) {
    SlotTable<uint32_t> table;
    std::deque<uint32_t> live;
    for (uint32_t i = 0; i < 70; ++i) live.push_back(table.insert(i));
    uint32_t slot0_generation = 1;
    uint32_t stamp = 1000;
    // Erase the oldest and insert, over and over: FIFO reuse brings every slot back in turn
    // (135 slots in all: 70 live, 65 waiting), each time one generation on.
    for (int round = 0; round < 200000 && slot0_generation < 1023; ++round) {
        uint32_t victim = live.front();
        live.pop_front();
        table.take_and_erase(victim);
        uint32_t key = table.insert(stamp);
        ASSERT_EQ(*table.lookup(key), stamp);
        ASSERT_EQ(table.lookup(victim), nullptr);
        ++stamp;
        if ((key & 0xFFFFF) == 0) slot0_generation = (key >> 20) & 0x3FF;
        live.push_back(key);
    }
    ASSERT_EQ(slot0_generation, 1023u);
    uint32_t last_key = 0x3FF00000u;
    ASSERT_NE(table.lookup(last_key), nullptr);
    // Erase slot 0 at generation 1023, then keep the table busy long enough for it to return.
    table.take_and_erase(last_key);
    live.erase(std::find(live.begin(), live.end(), last_key));
    for (int i = 0; i < 400; ++i) {
        uint32_t victim = live.front();
        live.pop_front();
        table.take_and_erase(victim);
        uint32_t key = table.insert(stamp++);
        EXPECT_NE(key & 0xFFFFF, 0u) << "slot 0 came back";
        live.push_back(key);
    }
    EXPECT_EQ(table.lookup(last_key), nullptr);
    EXPECT_EQ(table.lookup(0x00000000u), nullptr);  // generation 0: the key a wrap would give
    int visited_slot0 = 0;
    table.for_each([&](uint32_t&, uint32_t key) { visited_slot0 += (key & 0xFFFFF) == 0; });
    EXPECT_EQ(visited_slot0, 0);
}

} // namespace
} // namespace zarnikui
