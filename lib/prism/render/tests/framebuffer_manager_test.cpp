#include "prism/render/framebuffer_manager.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "prism/render/rdram_snapshots.hpp"

namespace Prism {
namespace {

TEST(FramebufferManagerTest, FramebuffersKeepTheFramesLargestHeight) {
    FramebufferManager m;
    Framebuffer& f = m.getOrCreate(0x100000, 2, 320, 240);
    EXPECT_EQ(f.addressEnd, 0x125800u);
    m.getOrCreate(0x100000, 2, 320, 200);
    EXPECT_EQ(f.maxHeight, 240u);
    EXPECT_EQ(f.height, 240u);
    EXPECT_FALSE(f.widthChanged);
    f.loadedRows = 100;
    m.getOrCreate(0x100000, 2, 640, 120);
    EXPECT_TRUE(f.widthChanged);
    EXPECT_EQ(f.height, 120u);
    EXPECT_EQ(f.loadedRows, 0u);
    m.resetFrameCounters();
    m.getOrCreate(0x100000, 2, 640, 60);
    EXPECT_EQ(f.height, 60u);

    Framebuffer& g = m.getOrCreate(0x110000, 2, 320, 240);
    f.writeStamp = m.nextWriteStamp();
    g.writeStamp = m.nextWriteStamp();
    EXPECT_EQ(m.findMostRecentContaining(0x111000, 0x111004), &g);
    EXPECT_EQ(m.findMostRecentContaining(0x100000, 0x100004), &f);
    EXPECT_EQ(m.findMostRecentContaining(0x200000, 0x200004), nullptr);
    m.markOverlapping(g, g.addressStart, g.addressEnd);
    EXPECT_TRUE(f.overwritten);
    EXPECT_FALSE(g.overwritten);
}

TEST(FramebufferManagerTest, TileCopyRegionsOfLoads) {
    FramebufferManager m;
    Framebuffer& f = m.getOrCreate(0x100000, 2, 320, 240);
    TileCopyDescriptor d;
    uint32_t start = 0x100000 + 10 * 640 + 64;
    ASSERT_TRUE(m.tileCopyRegion(f, start, start + 100, 0, 0, d));
    EXPECT_EQ(d.left, 32u);
    EXPECT_EQ(d.right, 320u);
    EXPECT_EQ(d.top, 10u);
    EXPECT_EQ(d.bottom, 11u);
    EXPECT_FALSE(m.tileCopyRegion(f, start, start + 2 * 640, 0, 0, d));
    // A load that starts before the framebuffer moves forward by whole rows.
    ASSERT_TRUE(m.tileCopyRegion(f, 0x100000 - 3 * 640 + 8, 0x100000 + 640, 16, 2, d));
    EXPECT_EQ(d.top, 0u);
    EXPECT_EQ(d.left, 4u);
    EXPECT_EQ(d.right, 20u);
    EXPECT_EQ(d.lineWidth, 16u);
    EXPECT_FALSE(m.tileCopyRegion(f, start + 1, start + 100, 0, 0, d)); // not pixel-aligned
    Framebuffer& fourBit = m.getOrCreate(0x200000, 0, 320, 240);
    EXPECT_FALSE(m.tileCopyRegion(fourBit, 0x200000, 0x200100, 0, 0, d));
}

TEST(FramebufferManagerTest, TileCopyIdsAreReusedInLaterFrames) {
    FramebufferManager m;
    EXPECT_EQ(m.allocateTileCopyId(40, 20), 1u);
    EXPECT_EQ(m.allocateTileCopyId(40, 20), 2u);
    m.startFrame();
    EXPECT_EQ(m.allocateTileCopyId(33, 32), 1u); // same 64 x 32 texture
    EXPECT_EQ(m.tileCopies[1].width, 33u);
    EXPECT_EQ(m.allocateTileCopyId(8, 8), 3u);
}

TEST(FramebufferManagerTest, TmemRegionsAreCutAndLookedUp) {
    FramebufferManager m;
    std::vector<TmemRegion*> added;
    m.addTmemRegions(0x100000, 0, 64, 511, false, false, &added);
    ASSERT_EQ(added.size(), 1u);
    added[0]->descriptor = {0x100000, 2, 0, 0, 0, 0, 32, 16, 32, 0};
    added[0]->tileCopyId = 5;

    TmemTileMatch hit = m.lookupTmemTile(8, 40, 32, 2, 0, false, 0);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.tileCopyId, 5u);
    EXPECT_EQ(hit.width, 32u);
    EXPECT_FALSE(hit.needsReinterpret);
    // The same bytes read as 8-bit texels twice as wide: a reinterpretation of a wider line.
    TmemTileMatch wide = m.lookupTmemTile(0, 64, 64, 1, 2, false, 0);
    ASSERT_TRUE(wide.found);
    EXPECT_EQ(wide.width, 64u);
    EXPECT_TRUE(wide.needsReinterpret);
    EXPECT_FALSE(m.lookupTmemTile(0, 64, 48, 1, 2, false, 0).found);
    // 32-bit RGBA needs its upper-half region too.
    EXPECT_FALSE(m.lookupTmemTile(0, 32, 32, 3, 0, false, 0).found);

    // A load inside the region splits it; neither part matches afterwards.
    m.removeTmemRange(16, 8, 511);
    EXPECT_EQ(m.tmemRegions.size(), 2u);
    EXPECT_FALSE(m.lookupTmemTile(0, 8, 32, 2, 0, false, 0).found);
    EXPECT_FALSE(m.lookupTmemTile(32, 40, 32, 2, 0, false, 0).found);
    // A range past the mask wraps to the start: [500, 512) and [0, 20) go.
    m.removeTmemRange(500, 32, 511);
    ASSERT_EQ(m.tmemRegions.size(), 1u);
    EXPECT_EQ(m.tmemRegions.front().start, 24u);

    // Pending regions are reported, also where the rest of a texture (its palette) lies.
    m.addTmemRegions(0x100000, 256 + 3 * 16, 16, 511, false, true, nullptr);
    EXPECT_TRUE(m.lookupTmemTile(100, 120, 16, 0, 2, true, 3).pendingOverlap);
    EXPECT_FALSE(m.lookupTmemTile(100, 120, 16, 0, 2, false, 3).pendingOverlap);
    m.clearPending();
    EXPECT_FALSE(m.lookupTmemTile(100, 120, 16, 0, 2, true, 3).pendingOverlap);
}

TEST(FramebufferManagerTest, CpuWritesShowAsChangedHashes) {
    std::vector<uint8_t> rdram(0x1000, 0);
    FramebufferManager m;
    Framebuffer& inside = m.getOrCreate(0x100, 2, 16, 4);
    inside.byteSize = 128;
    // At the end of memory: the bytes past it hash as zeros and are snapshotted as zeros.
    Framebuffer& edge = m.getOrCreate(0xFC0, 2, 32, 2);
    edge.byteSize = 128;
    rdram[0xFC0] = 7;
    m.storeHashes(rdram.data(), uint32_t(rdram.size()));
    std::vector<Framebuffer*> changed;
    m.collectChanged(rdram.data(), uint32_t(rdram.size()), changed, true);
    EXPECT_TRUE(changed.empty());
    rdram[0x110] = 1;
    m.collectChanged(rdram.data(), uint32_t(rdram.size()), changed, true);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], &inside);
    m.collectChanged(rdram.data(), uint32_t(rdram.size()), changed, false);
    EXPECT_TRUE(changed.empty());

    RdramSnapshots snapshots;
    m.snapshotFramebuffers(snapshots, rdram.data(), uint32_t(rdram.size()), 4);
    auto e = snapshots.find(4, 0xFC0);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->length, 128u);
    EXPECT_EQ(snapshots.data(*e)[0], 7);
    EXPECT_EQ(snapshots.data(*e)[127], 0);
}

} // namespace
} // namespace Prism
