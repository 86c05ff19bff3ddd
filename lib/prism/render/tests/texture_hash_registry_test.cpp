// The texture hash registry: what each kind of registration queues, what it leaves alone, and
// what the upload observer hears.
#include <gtest/gtest.h>

#include "prism/render/texture_hash_registry.hpp"
#include "prism/render/texture_upload_observer.hpp"
#include "support/recording_texture_cache.hpp"

namespace Prism {
namespace {

struct CountingObserver : TextureUploadObserver {
    std::vector<std::pair<uint64_t, bool>> uploads;
    void textureUploaded(uint64_t hash, const uint8_t*, uint16_t, uint16_t, uint32_t, const TileDescriptor*,
                         bool decode) override {
        uploads.emplace_back(hash, decode);
    }
};

TEST(TextureHashRegistry, EachHashIsQueuedOnceWhileKnown) {
    const std::vector<uint8_t> tmem(4096, 7);
    TileDescriptor tile;
    tile.fmt = 2;
    tile.line = 4;
    test::RecordingTextureCache cache;
    cache.held.insert(3);
    CountingObserver observer;
    textureUploadObserver = &observer;
    TextureHashRegistry registry;
    registry.registerTileTexture(&cache, 1, 10, tmem.data(), 16, 8, 0x8000, tile);
    registry.registerTileTexture(&cache, 1, 11, tmem.data(), 16, 8, 0x8000, tile);
    registry.registerTileTexture(&cache, 3, 11, tmem.data(), 16, 8, 0, tile); // the cache holds it
    registry.registerTmemLoad(&cache, 4, 12, tmem.data(), 0, 0);             // a palette: no size
    registry.registerKnownHash(&cache, 13, 64, 32, 3);                       // no cache test: 3 is known
    registry.registerKnownHash(&cache, 13, 64, 32, 5);
    registry.registerTileTexture(nullptr, 6, 13, tmem.data(), 16, 8, 0, tile); // no cache: nothing at all
    textureUploadObserver = nullptr;

    ASSERT_EQ(cache.jobs.size(), 3u);
    EXPECT_EQ(cache.jobs[0].hash, 1u);
    EXPECT_EQ(cache.jobs[0].frame, 10u);
    EXPECT_EQ(cache.jobs[0].bytes, 4096u);
    EXPECT_TRUE(cache.jobs[0].decode);
    EXPECT_EQ(cache.jobs[0].tlut, 0x8000u);
    EXPECT_EQ(cache.jobs[0].tile.line, 4);
    // A raw range goes whole and undecoded, with no palette and a zeroed tile.
    EXPECT_EQ(cache.jobs[1].hash, 4u);
    EXPECT_EQ(cache.jobs[1].bytes, 4096u);
    EXPECT_FALSE(cache.jobs[1].decode);
    EXPECT_EQ(cache.jobs[1].width, 0u);
    EXPECT_EQ(cache.jobs[1].tile.line, 0);
    // A hash the tile carries goes without bytes.
    EXPECT_EQ(cache.jobs[2].hash, 5u);
    EXPECT_EQ(cache.jobs[2].bytes, 0u);
    EXPECT_EQ(cache.jobs[2].width, 64u);
    EXPECT_EQ(observer.uploads, (std::vector<std::pair<uint64_t, bool>>{{1, true}, {4, false}}));
    EXPECT_EQ(registry.knownHashes, (std::set<uint64_t>{1, 3, 4, 5}));

    registry.forgetHashes({1, 99});
    registry.registerTileTexture(&cache, 1, 20, tmem.data(), 16, 8, 0, tile);
    ASSERT_EQ(cache.jobs.size(), 4u);
    EXPECT_EQ(cache.jobs[3].frame, 20u);
}

} // namespace
} // namespace Prism
