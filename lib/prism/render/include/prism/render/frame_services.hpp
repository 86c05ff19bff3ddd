#pragma once
// The renderer's caches and its device side as the interpreter's end of frame uses them. The
// renderer application connects the raster shader cache, the texture cache and the pair renderer
// to the interpreter state; a state without them skips these steps (the interpreter runs on the
// CPU alone in its tests).
#include <cstdint>
#include <vector>

#include "prism/render/draw_call.hpp"
#include "prism/render/shader_records.hpp"

namespace Prism {

struct Workload;

class ShaderCacheService {
public:
    virtual ~ShaderCacheService() = default;
    // Queues a background build of the draw's specialised shader unless it was requested before.
    virtual void submitShader(const RenderParams& params) = 0;
    // Returns once the ubershader's pipelines exist (the frame draws with them meanwhile).
    virtual void waitForUbershader() = 0;
};

class TextureCacheService {
public:
    virtual ~TextureCacheService() = default;
    virtual bool hasTexture(uint64_t hash) = 0;
    // Copies the bytes (none for a null pointer or a count of 0) and the tile into an upload job.
    virtual void queueTextureUpload(uint64_t hash, uint64_t creationFrame, const uint8_t* bytes, int32_t byteCount,
                                    uint32_t width, uint32_t height, uint32_t tlut, const TileDescriptor& loadTile,
                                    bool decodeTMEM) = 0;
    // Returns once every job queued before the call is in the cache.
    virtual void waitForUploadQueue() = 0;
    // The hashes of the textures idle for long enough, evicted now; false when there were none.
    virtual bool evictTextures(uint64_t frame, std::vector<uint64_t>& evictedHashes) = 0;
    // The count of frames in flight that may still sample cached textures.
    virtual void incrementLock() = 0;
    virtual void decrementLock() = 0;
};

// The interpreter's own drawing of a frame's framebuffer pairs, written back into game memory so
// that the game and later pairs read what the GPU drew (render-to-RAM). Used on the graphics
// thread, inside the end of frame, with the workload the interpreter is still filling.
class PairRenderService {
public:
    virtual ~PairRenderService() = default;
    // Targets of this many MSAA samples from now on; whatever was made for another count is
    // dropped.
    virtual void configure(uint32_t sampleCount) = 0;
    // Before the frame's first batch: the targets of every pair found or grown.
    virtual void prepareFrame(Workload& workload, bool postBlendNoise, bool postBlendNoiseNegative) = 0;
    // Draws pairs [first, end) at the game's own resolution, waits for the GPU and writes each
    // framebuffer they drew back into game memory (rdramSize bytes from rdram).
    virtual void renderPairs(Workload& workload, uint32_t first, uint32_t end, uint8_t* rdram,
                             uint32_t rdramSize) = 0;
};

} // namespace Prism
