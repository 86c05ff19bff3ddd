#include "prism/render/rdram_snapshots.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Prism {
namespace {

TEST(RdramSnapshotsTest, FindTakesTheLatestCopyAtOrBeforeTheOperation) {
    RdramSnapshots s;
    s.init();
    uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4] = {9, 9, 9, 9};
    s.append(3, 0x1000, a, 4);
    s.append(7, 0x1000, b, 4);
    s.append(7, 0x2000, c, 4);
    s.append(7, 0x2000, b, 4); // same index and address: the later wins
    EXPECT_FALSE(s.find(2, 0x1000));
    for (uint32_t index : {3u, 6u}) {
        auto e = s.find(index, 0x1000);
        ASSERT_TRUE(e);
        EXPECT_EQ(std::memcmp(s.data(*e), a, 4), 0);
    }
    auto later = s.find(100, 0x1000);
    ASSERT_TRUE(later);
    EXPECT_EQ(std::memcmp(s.data(*later), b, 4), 0);
    auto same = s.find(7, 0x2000);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->offset, 12u);
    EXPECT_FALSE(s.find(7, 0x3000));
}

TEST(RdramSnapshotsTest, ResetKeepsTheBufferAndWritesAgainFromItsStart) {
    RdramSnapshots s;
    s.init();
    std::vector<uint8_t> hundred(100, 0xAB), forty(40, 0xCD);
    s.append(0, 0x100, hundred.data(), 100);
    EXPECT_EQ(s.capacityBytes(), 150u);
    s.append(1, 0x200, forty.data(), 40);
    EXPECT_EQ(s.capacityBytes(), 150u);
    s.append(2, 0x300, nullptr, 0);
    auto empty = s.find(2, 0x300);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->offset, 140u);
    EXPECT_EQ(empty->length, 0u);

    s.reset();
    EXPECT_FALSE(s.find(100, 0x100));
    EXPECT_EQ(s.capacityBytes(), 150u);
    s.append(0, 0x400, forty.data(), 40);
    EXPECT_EQ(s.find(0, 0x400)->offset, 0u);
}

} // namespace
} // namespace Prism
