// The texture map on textures with no GPU objects: eviction ages, pinned textures, index reuse,
// replacements and what lookups report.
#include <gtest/gtest.h>

#include "prism/render/renderer_settings.hpp"
#include "prism/textures/texture_map.hpp"

namespace Prism {
namespace {

Texture* texture(uint32_t width, uint32_t height, uint32_t mipmaps = 1, bool generated = false) {
    auto* result = new Texture();
    result->width = width;
    result->height = height;
    result->mipmaps = mipmaps;
    result->generatedMipmaps = generated;
    return result;
}

TEST(TextureMap, EvictionWaitsAtLeastEightAndAtMost128IdleFrames) {
    const struct {
        uint64_t created, lastUsed, notYet, evicted;
    } cases[] = {
        {100, 103, 110, 111}, // a lifetime of 3 counts as 8
        {100, 130, 159, 160}, // 30 frames of life, 30 idle
        {0, 200, 327, 328},   // 200 frames of life, capped at 128
    };
    for (const auto& c : cases) {
        TextureMap map;
        map.add(1, c.created, texture(8, 8), false);
        TextureLookup lookup;
        ASSERT_TRUE(map.get(1, c.lastUsed, lookup));
        std::vector<uint64_t> evicted;
        EXPECT_FALSE(map.evict(c.notYet, evicted)) << c.created << " " << c.lastUsed;
        EXPECT_TRUE(map.evict(c.evicted, evicted));
        EXPECT_EQ(evicted, std::vector<uint64_t>{1});
        EXPECT_EQ(map.hashMap.count(1), 0u);
        EXPECT_EQ(map.texturesToDelete.size(), 1u);
    }
}

TEST(TextureMap, PinnedTextureAgesOnlyAfterItsFirstLookup) {
    TextureMap map;
    map.add(7, 0, texture(4, 4), true);
    std::vector<uint64_t> evicted;
    for (uint64_t frame : {10u, 1000u, 100000u}) EXPECT_FALSE(map.evict(frame, evicted));
    TextureLookup lookup;
    ASSERT_TRUE(map.get(7, 100000, lookup));
    EXPECT_FALSE(map.evict(100127, evicted));
    EXPECT_TRUE(map.evict(100128, evicted));
}

TEST(TextureMap, EvictedIndexIsReusedLastInFirstOut) {
    TextureMap map;
    map.add(1, 0, texture(4, 4), false);
    map.add(2, 0, texture(4, 4), false);
    map.add(3, 50, texture(4, 4), false);
    TextureLookup lookup;
    map.get(3, 60, lookup);
    std::vector<uint64_t> evicted;
    // The walk starts at the least recently used and stops at the first one used this frame.
    ASSERT_TRUE(map.evict(60, evicted));
    EXPECT_EQ(evicted, (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(map.textures[0], nullptr);
    EXPECT_EQ(map.hashes[1], 0u);
    map.add(4, 61, texture(4, 4), false);
    map.add(5, 61, texture(4, 4), false);
    EXPECT_EQ(map.hashMap.at(4), 1u);
    EXPECT_EQ(map.hashMap.at(5), 0u);
    EXPECT_EQ(map.textures.size(), 3u);
    EXPECT_EQ(map.versions[1], 2u);
    // Unknown hashes report index 0.
    EXPECT_FALSE(map.get(99, 61, lookup));
    EXPECT_EQ(lookup.index, 0u);
}

TEST(TextureMap, ReplacementScalesVersionsAndMipmaps) {
    TextureMap map;
    map.add(1, 0, texture(32, 16), false);
    Texture* replacement = texture(64, 32, 3, true);
    map.setReplacement(1, replacement, 1, false, {});
    const uint32_t version = map.versions[0];
    const uint32_t global = map.globalVersion;
    TextureLookup lookup;
    ASSERT_TRUE(map.get(1, 1, lookup));
    EXPECT_TRUE(lookup.hasReplacement);
    EXPECT_EQ(lookup.scale, (float2{2.0f, 2.0f}));
    EXPECT_EQ(lookup.size, (float3{64.0f, 32.0f, 3.0f}));
    EXPECT_TRUE(lookup.shifted);
    EXPECT_FALSE(lookup.centered);
    // A generated chain follows the mipmaps setting.
    texture_mipmaps_enabled = false;
    map.get(1, 1, lookup);
    EXPECT_FALSE(lookup.hasMipmaps);
    texture_mipmaps_enabled = true;
    map.get(1, 1, lookup);
    EXPECT_TRUE(lookup.hasMipmaps);

    // The same replacement again changes the shift and region, not the version.
    map.setReplacement(1, replacement, 3, false, {8, 4, 64, 64});
    EXPECT_EQ(map.versions[0], version);
    EXPECT_EQ(map.globalVersion, global);
    map.get(1, 1, lookup);
    EXPECT_TRUE(lookup.centered);
    EXPECT_TRUE(lookup.hasOffset);
    EXPECT_FALSE(lookup.hasMipmaps);
    EXPECT_EQ(lookup.scale, (float2{2.0f, 2.0f})); // the scale of the first setting stays

    // A new replacement with a region is scaled against the region.
    Texture* regioned = texture(128, 64);
    map.setReplacement(1, regioned, 0, false, {2, 3, 64, 64});
    EXPECT_EQ(map.versions[0], version + 1);
    map.get(1, 1, lookup);
    EXPECT_EQ(lookup.scale, (float2{2.0f, 1.0f}));
    EXPECT_EQ(lookup.offset, uint64_t(4) | uint64_t(3) << 32);

    map.clearReplacement(1, replacement); // not the current one: nothing
    EXPECT_EQ(map.replacements[0], regioned);
    map.clearReplacement(1, regioned);
    map.get(1, 1, lookup);
    EXPECT_FALSE(lookup.hasReplacement);
    EXPECT_EQ(lookup.size, (float3{32.0f, 16.0f, 1.0f}));
    EXPECT_FALSE(lookup.hasMipmaps);
    delete replacement;
    delete regioned;
}

} // namespace
} // namespace Prism
