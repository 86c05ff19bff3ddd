#pragma once
// A texture cache stand-in for the interpreter's side: it records what is queued and when the
// upload queue, the eviction and the lock counter are asked for, and holds a chosen set of hashes.
#include <algorithm>
#include <set>
#include <vector>

#include "prism/render/frame_services.hpp"

namespace Prism::test {

struct RecordingTextureCache : TextureCacheService {
    struct Job {
        uint64_t hash, frame;
        size_t bytes;
        uint32_t width, height, tlut;
        TileDescriptor tile;
        bool decode;
    };
    std::set<uint64_t> held;
    std::vector<Job> jobs;
    std::vector<uint64_t> evictFrames;
    std::vector<uint64_t> toEvict; // returned by the next eviction
    int uploadWaits = 0, lock = 0, deepest = 0;

    bool hasTexture(uint64_t hash) override { return held.count(hash) != 0; }
    void queueTextureUpload(uint64_t hash, uint64_t frame, const uint8_t* bytes, int32_t count, uint32_t width,
                            uint32_t height, uint32_t tlut, const TileDescriptor& tile, bool decode) override {
        jobs.push_back({hash, frame, bytes != nullptr ? size_t(count) : 0, width, height, tlut, tile, decode});
    }
    void waitForUploadQueue() override { uploadWaits++; }
    bool evictTextures(uint64_t frame, std::vector<uint64_t>& evicted) override {
        evictFrames.push_back(frame);
        evicted = toEvict;
        toEvict.clear();
        return !evicted.empty();
    }
    void incrementLock() override { deepest = std::max(deepest, ++lock); }
    void decrementLock() override { lock--; }
};

} // namespace Prism::test
