#pragma once
// The renderer's caches as the interpreter's end of frame uses them. The renderer application
// connects the raster shader cache and the texture cache to the interpreter state; a state
// without them skips these steps (the interpreter runs on the CPU alone in its tests).
#include <cstdint>
#include <vector>

#include "prism/render/draw_call.hpp"
#include "prism/render/shader_records.hpp"

namespace Prism {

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

} // namespace Prism
