#pragma once
// The texture cache's table of the textures that exist: a dense index per texture, per index the
// texture, its replacement and what a draw needs to sample the replacement in its place, version
// counters that tell consumers what changed, and the least-recently-used list that decides which
// textures to evict. Every operation runs under the cache's textureMapMutex.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "prism/render/math.hpp"
#include "prism/textures/texture.hpp"

namespace Prism {

// Where an override image stands for the texture it replaces, in texels of that texture; a
// width of 0 means it replaces the texture whole.
struct OverrideRegion {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

// The pool of loaded replacement textures with its memory counters. Loading replacements from
// texture packs is not part of the cache yet, so the pool holds no texture: taking and giving back
// references, and evicting down to the limit, find nothing to do.
struct ReplacementMap {
    uint64_t poolUsedBytes = 0;
    uint64_t poolCachedBytes = 0;
    uint64_t poolLimitBytes = 0;

    void addReference(const Texture*) {}
    void releaseReference(const Texture*) {}
    void evictToLimit(std::vector<Texture*>&) {}
};

// What a lookup reports for drawing.
struct TextureLookup {
    uint32_t index = 0;
    float2 scale{1.0f, 1.0f};
    float3 size;
    bool hasReplacement = false;
    bool hasMipmaps = false;
    bool shifted = false;
    bool centered = false;
    uint64_t offset = 0; // round(x x scale.x) in the low word, round(y x scale.y) in the high word
    bool hasOffset = false;
};

class TextureMap {
public:
    TextureMap() = default;
    // Deletes every texture it holds and every one waiting for deletion (not the replacements).
    ~TextureMap();
    TextureMap(const TextureMap&) = delete;
    TextureMap& operator=(const TextureMap&) = delete;

    // A hash already in the map is never added (the upload thread defers such duplicates). A
    // pinned texture (a prewarmed one) is not evictable until its first lookup.
    void add(uint64_t hash, uint64_t creationFrame, Texture* texture, bool pinned);
    // shift: 0 none, 1 half, 2 auto, 3 center. Nothing for a hash not in the map.
    void setReplacement(uint64_t hash, Texture* replacement, int32_t shift, bool referenced, OverrideRegion region);
    void clearReplacement(uint64_t hash, const Texture* expected);
    // Marks the texture used at `frame`; false with index 0 for a hash not in the map.
    bool get(uint64_t hash, uint64_t frame, TextureLookup& result);
    // Moves textures idle for long enough to texturesToDelete and frees their indices: those
    // used briefly after 8 idle frames, long-lived ones after up to 128.
    bool evict(uint64_t frame, std::vector<uint64_t>& evictedHashes);

    std::unordered_map<uint64_t, uint32_t> hashMap;
    std::vector<Texture*> textures;
    std::vector<float3> textureSizes; // width, height, mip count (at least 1)
    std::vector<Texture*> replacements;
    std::vector<float3> replacementSizes;
    std::vector<bool> shifted;
    std::vector<bool> centered;
    std::vector<bool> replacementReferenced;
    std::vector<OverrideRegion> replacementRegions;
    std::vector<float2> textureScales;
    std::vector<uint64_t> hashes;
    std::vector<uint32_t> freeIndices;
    std::vector<uint32_t> versions;
    std::vector<uint64_t> creationFrames;
    uint32_t globalVersion = 0;
    // The least-recently-used list, linked through the indices: the most recently used at the
    // head. An index that is not linked is never evicted.
    static constexpr uint32_t NoIndex = 0xFFFFFFFFu;
    uint32_t lruHead = NoIndex;
    uint32_t lruTail = NoIndex;
    std::vector<uint32_t> lruPrevious; // towards the head
    std::vector<uint32_t> lruNext;     // towards the tail
    std::vector<uint64_t> lastUsedFrames;
    std::vector<bool> lruLinked;
    std::vector<Texture*> texturesToDelete;
    ReplacementMap replacementMap;
    bool replacementsEnabled = true;

private:
    uint32_t takeIndex();
    void resetReplacement(uint32_t index);
    void lruUnlink(uint32_t index);
    void lruPushFront(uint32_t index, uint64_t frame);
};

} // namespace Prism
