#include "prism/textures/texture_map.hpp"

#include <algorithm>
#include <cmath>

#include "prism/render/renderer_settings.hpp"

namespace Prism {

TextureMap::~TextureMap() {
    for (Texture* texture : textures) delete texture;
    for (Texture* texture : texturesToDelete) delete texture;
}

uint32_t TextureMap::takeIndex() {
    if (!freeIndices.empty()) {
        const uint32_t index = freeIndices.back();
        freeIndices.pop_back();
        return index;
    }
    const auto index = uint32_t(textures.size());
    textures.push_back(nullptr);
    textureSizes.emplace_back();
    replacements.push_back(nullptr);
    replacementSizes.emplace_back();
    shifted.push_back(false);
    centered.push_back(false);
    replacementReferenced.push_back(false);
    replacementRegions.emplace_back();
    textureScales.push_back({1.0f, 1.0f});
    hashes.push_back(0);
    versions.push_back(0);
    creationFrames.push_back(0);
    lruPrevious.push_back(NoIndex);
    lruNext.push_back(NoIndex);
    lastUsedFrames.push_back(0);
    lruLinked.push_back(false);
    return index;
}

void TextureMap::lruUnlink(uint32_t index) {
    const uint32_t previous = lruPrevious[index], next = lruNext[index];
    (previous != NoIndex ? lruNext[previous] : lruHead) = next;
    (next != NoIndex ? lruPrevious[next] : lruTail) = previous;
    lruLinked[index] = false;
}

void TextureMap::lruPushFront(uint32_t index, uint64_t frame) {
    lruPrevious[index] = NoIndex;
    lruNext[index] = lruHead;
    (lruHead != NoIndex ? lruPrevious[lruHead] : lruTail) = index;
    lruHead = index;
    lastUsedFrames[index] = frame;
    lruLinked[index] = true;
}

void TextureMap::resetReplacement(uint32_t index) {
    replacements[index] = nullptr;
    shifted[index] = centered[index] = replacementReferenced[index] = false;
    replacementRegions[index] = {};
    textureScales[index] = {1.0f, 1.0f};
}

void TextureMap::add(uint64_t hash, uint64_t creationFrame, Texture* texture, bool pinned) {
    const uint32_t index = takeIndex();
    hashMap[hash] = index;
    textures[index] = texture;
    textureSizes[index] = {float(texture->width), float(texture->height), float(std::max(texture->mipmaps, 1u))};
    resetReplacement(index);
    hashes[index] = hash;
    creationFrames[index] = creationFrame;
    versions[index]++;
    globalVersion++;
    if (!pinned) {
        lruPushFront(index, creationFrame);
    }
}

void TextureMap::setReplacement(uint64_t hash, Texture* replacement, int32_t shift, bool referenced,
                                OverrideRegion region) {
    const auto found = hashMap.find(hash);
    if (found == hashMap.end()) {
        return;
    }
    const uint32_t index = found->second;
    const bool shiftedNow = shift == 1 || shift == 3;
    if (replacements[index] == replacement) {
        shifted[index] = shiftedNow;
        centered[index] = shift == 3;
        replacementRegions[index] = region;
        return;
    }
    if (replacements[index] != nullptr && replacementReferenced[index]) {
        replacementMap.releaseReference(replacements[index]);
    }
    replacements[index] = replacement;
    shifted[index] = shiftedNow;
    centered[index] = shift == 3;
    replacementReferenced[index] = referenced;
    replacementRegions[index] = region;
    const float baseWidth = region.width != 0 ? float(region.width) : float(textures[index]->width);
    const float baseHeight = region.width != 0 ? float(region.height) : float(textures[index]->height);
    textureScales[index] = {float(replacement->width) / baseWidth, float(replacement->height) / baseHeight};
    replacementSizes[index] = {float(replacement->width), float(replacement->height), float(replacement->mipmaps)};
    versions[index]++;
    globalVersion++;
    if (referenced) {
        replacementMap.addReference(replacement);
    }
}

void TextureMap::clearReplacement(uint64_t hash, const Texture* expected) {
    const auto found = hashMap.find(hash);
    if (found == hashMap.end() || replacements[found->second] != expected) {
        return;
    }
    const uint32_t index = found->second;
    if (replacementReferenced[index]) {
        replacementMap.releaseReference(replacements[index]);
    }
    resetReplacement(index);
    versions[index]++;
    globalVersion++;
}

bool TextureMap::get(uint64_t hash, uint64_t frame, TextureLookup& result) {
    const auto found = hashMap.find(hash);
    if (found == hashMap.end()) {
        result = TextureLookup{};
        return false;
    }
    const uint32_t index = found->second;
    result.index = index;
    result.scale = {1.0f, 1.0f};
    result.shifted = result.centered = result.hasOffset = false;
    result.offset = 0;
    const bool mipmapsEnabled = texture_mipmaps_enabled.load(std::memory_order_relaxed);
    const Texture* replacement = replacementsEnabled ? replacements[index] : nullptr;
    if (replacement != nullptr) {
        result.hasReplacement = true;
        result.scale = textureScales[index];
        result.size = replacementSizes[index];
        result.hasMipmaps = replacement->mipmaps >= 2 && (!replacement->generatedMipmaps || mipmapsEnabled);
        result.shifted = shifted[index];
        result.centered = centered[index];
        const OverrideRegion& region = replacementRegions[index];
        if (region.width != 0) {
            result.hasOffset = true;
            result.hasMipmaps = false;
            const auto x = uint32_t(std::lround(float(region.x) * result.scale.x));
            const auto y = uint32_t(std::lround(float(region.y) * result.scale.y));
            result.offset = uint64_t(x) | uint64_t(y) << 32;
        }
    } else {
        result.hasReplacement = false;
        result.size = textureSizes[index];
        result.hasMipmaps = mipmapsEnabled && textureSizes[index].z > 1.0f;
    }
    // To the front of the list (a pinned texture joins it here).
    if (lruLinked[index]) {
        lruUnlink(index);
    }
    lruPushFront(index, frame);
    return true;
}

bool TextureMap::evict(uint64_t frame, std::vector<uint64_t>& evictedHashes) {
    bool evicted = false;
    for (uint32_t index = lruTail; index != NoIndex;) {
        const uint32_t towardsHead = lruPrevious[index];
        const uint64_t lastUsed = lastUsedFrames[index];
        // Frames that run backwards (a use stamped before the creation or after `frame`) count as
        // a short life and no idle time.
        const uint64_t lifetime = lastUsed >= creationFrames[index] ? lastUsed - creationFrames[index] : 0;
        const uint64_t limit = std::min<uint64_t>(std::max<uint64_t>(lifetime, 8), 128);
        if (frame >= lastUsed && frame - lastUsed >= limit) {
            evictedHashes.push_back(hashes[index]);
            texturesToDelete.push_back(textures[index]);
            textures[index] = nullptr;
            hashMap.erase(hashes[index]);
            hashes[index] = 0;
            creationFrames[index] = 0;
            freeIndices.push_back(index);
            lruUnlink(index);
            if (replacements[index] != nullptr && replacementReferenced[index]) {
                replacementMap.releaseReference(replacements[index]);
            }
            resetReplacement(index);
            evicted = true;
        } else if (lastUsed == frame) {
            break;
        }
        index = towardsHead;
    }
    return evicted;
}

} // namespace Prism
