#include <gtest/gtest.h>

#include "prism/framebuffers/framebuffer_storage.hpp"
#include "vulkan_test_base.hpp"

namespace Prism {
namespace {

using FramebufferStorageTest = keel::test::VulkanTest;

TEST(StorageSizeTest, RoundsUpToMultiplesOf32) {
    EXPECT_EQ(roundStorageSize(0), 0u);
    EXPECT_EQ(roundStorageSize(1), 32u);
    EXPECT_EQ(roundStorageSize(32), 32u);
    EXPECT_EQ(roundStorageSize(33), 64u);
    EXPECT_EQ(roundStorageSize(240), 256u);
}

// Entries are reused by rounded size and kind once a frame has let them go.
TEST_F(FramebufferStorageTest, EntriesAreReusedByRoundedSizeAndKind) {
    FramebufferStorage storage;
    FramebufferStorageEntry& first = storage.getOrCreate(&device(), false, 320, 240, false);
    EXPECT_EQ(first.id, 0u);
    EXPECT_EQ(first.width, 320u);
    EXPECT_EQ(first.height, 256u);
    ASSERT_NE(first.colorTexture, nullptr);
    ASSERT_NE(first.sampleSet->descriptorSet, nullptr);
    FramebufferStorageEntry& second = storage.getOrCreate(&device(), false, 310, 250, false);
    EXPECT_EQ(second.id, 1u); // the first is in use this frame
    EXPECT_EQ(second.height, 256u);
    FramebufferStorageEntry& depth = storage.getOrCreate(&device(), true, 320, 256, false);
    EXPECT_EQ(depth.id, 2u);

    storage.clearUsedFlags();
    EXPECT_EQ(storage.getOrCreate(&device(), false, 300, 230, false).id, 0u);
    EXPECT_EQ(storage.getOrCreate(&device(), true, 300, 230, false).id, 2u); // never a colour entry
    storage.release(1);
    storage.release(99); // not there: nothing
    EXPECT_EQ(storage.getOrCreate(&device(), false, 320, 240, false).id, 1u);
    EXPECT_EQ(storage.findAt(7), nullptr);
    EXPECT_EQ(storage.size(), 3u);

    // A free entry of the other colour precision is not handed out: its texture has the wrong
    // format (the high-precision one made for this request). Depth ignores the precision.
    storage.clearUsedFlags();
    FramebufferStorageEntry& precise = storage.getOrCreate(&device(), false, 320, 240, true);
    EXPECT_EQ(precise.id, 3u);
    EXPECT_TRUE(precise.highPrecision);
    EXPECT_EQ(storage.getOrCreate(&device(), true, 320, 240, true).id, 2u);
}

} // namespace
} // namespace Prism
