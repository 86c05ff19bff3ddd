#pragma once
// The texture cache: one GPU texture for every distinct texture the game loads into TMEM, keyed
// by its 64-bit content hash. The interpreter hashes each TMEM load and queues the new hashes as
// upload jobs; the cache's "Prism Texture" thread turns them, in batches, into a raw TMEM image
// (copy queue) and, for decoded jobs, an RGBA8 image with a full mip chain decoded on the GPU
// (direct queue), then enters them in the texture map. The frame workload and the framebuffer
// renderer look textures up by hash and read them by index while frames are drawn.
//
// Who calls what:
// - the renderer application: construction (after the fixed pipelines) and destruction;
// - the interpreter's thread: hasTexture, queueTextureUpload, waitForUploadQueue,
//   evictTextures, and the lock counter at the end of each frame;
// - the frame workload: useTexture, lookupTexture, textureAt, and the lock counter for each frame
//   in flight (a texture that frames in flight may sample is deleted only when the count of
//   frames in flight drops to zero);
// - the game layer's entry points: through the process-wide registration below.
//
// Locks: textureMapMutex (the texture map and the lock counter) before uploadQueueMutex; the
// upload thread holds uploadQueueMutex only while it takes a batch and when it retires one, and
// runs the GPU work without any lock held.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "keel/render_interface.hpp"
#include "prism/render/frame_services.hpp"
#include "prism/textures/texture.hpp"
#include "prism/textures/texture_map.hpp"
#include "prism/workers/render_worker.hpp"

namespace Prism {

struct FixedPipelineSet;
struct TextureDecodeDescriptorSet;

// What a frame's renderer copies of the cache's table once a frame (under the map's mutex): per
// index the version, the image draws sample (the decoded one, else the raw TMEM image; null where
// no texture lives) and its replacement; the free indices; the cache's version and whether
// replacements are drawn.
struct TextureCacheSnapshot {
    std::vector<uint32_t> versions;
    std::vector<const keel::RenderTexture*> textures;
    std::vector<const keel::RenderTexture*> replacements;
    std::vector<uint32_t> freeIndices;
    uint32_t cacheVersion = 0;
    bool useReplacements = false;
};

class TextureCache : public TextureCacheService {
public:
    // directWorker: the application's "Texture Direct" worker; copyWorker: its "Texture Copy"
    // worker; both outlive the cache. Starts the upload thread and registers the cache.
    TextureCache(RenderWorker* directWorker, RenderWorker* copyWorker, uint32_t streamWorkerCount,
                 const FixedPipelineSet* fixedPipelines);
    // Unregisters (unless a newer cache took its place), stops the upload thread, frees everything.
    ~TextureCache() override;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The interpreter's side.
    bool hasTexture(uint64_t hash) override;
    // Copies the bytes (none for a null pointer or a count of 0) and the tile into a job and wakes
    // the upload thread. A decoded job without a width or height has nothing to decode and is
    // dropped.
    void queueTextureUpload(uint64_t hash, uint64_t creationFrame, const uint8_t* bytes, int32_t byteCount,
                            uint32_t width, uint32_t height, uint32_t tlut, const LoadTileDescriptor& loadTile,
                            bool decodeTMEM) override;
    // Jobs from the prewarm of a race's textures: taken 24 at a time when no other job waits;
    // their textures stay until first looked up.
    void queuePrewarmUpload(TextureUpload upload);
    // Returns once every job queued before the call is in the texture map (prewarm jobs aside).
    void waitForUploadQueue() override;
    bool evictTextures(uint64_t frame, std::vector<uint64_t>& evictedHashes) override;
    void incrementLock() override;
    void decrementLock() override;

    // The frame workload's side.
    bool useTexture(uint64_t hash, uint64_t frame, TextureLookup& result);
    bool lookupTexture(uint64_t hash, uint64_t frame, uint32_t& index);
    Texture* textureAt(uint32_t index);
    void snapshot(TextureCacheSnapshot& out);

    // The inspector's side.
    uint64_t averageStreamLoadTime();
    void setTexturePoolLimit(uint64_t bytes);
    void texturePoolStats(uint64_t& used, uint64_t& cached, uint64_t& limit);
    // Textures waiting for the frames in flight to finish before they are deleted.
    size_t deferredDeletionCount();

    // The pool limit the application sets: two thirds of the device's memory, at least 512 MiB.
    static uint64_t texturePoolLimitFor(uint64_t deviceMemoryBytes);

    // A texture from an image file's bytes (image_bytes.hpp), its upload recorded on `list` as
    // Texture::setRGBA32 does; null when the bytes do not decode or the device refuses the size.
    static std::unique_ptr<Texture> loadTextureFromBytes(keel::RenderDevice* device, keel::RenderCommandList* list,
                                                         std::vector<uint8_t> bytes,
                                                         std::unique_ptr<keel::RenderBuffer>& uploadBuffer);

private:
    void uploadThreadLoop();
    void createBatchTexture(uint32_t job);
    void processBatch(bool prewarm);

    const FixedPipelineSet* fixedPipelines;
    std::vector<TextureUpload> uploadQueue;
    std::vector<std::unique_ptr<keel::RenderBuffer>> uploadBuffers;
    std::vector<std::unique_ptr<TextureDecodeDescriptorSet>> decodeDescriptorSets;
    std::vector<std::unique_ptr<TextureDecodeDescriptorSet>> mipDecodeDescriptorSets;
    std::vector<TextureUpload> prewarmUploads;
    std::mutex uploadQueueMutex;
    std::condition_variable uploadQueueChanged;
    std::condition_variable uploadQueueFinished;
    std::thread uploadThread;
    std::atomic<bool> uploadThreadRunning{false};
    uint32_t streamWorkerCount;
    std::mutex streamStatsMutex;
    uint64_t streamLoadTimeTotal = 0;
    uint64_t streamLoadCount = 0;
    TextureMap textureMap;
    std::mutex textureMapMutex;
    RenderWorker* directWorker;
    RenderWorker* copyWorker;
    std::unique_ptr<keel::RenderCommandSemaphore> copyToDirectSemaphore;
    std::unique_ptr<keel::RenderPool> uploadBufferPool;
    std::mutex uploadBuffersMutex;
    int32_t lockCounter = 0;

    // Batch state of the upload thread, kept as storage between passes.
    struct Batch {
        std::vector<TextureUpload> jobs;
        std::vector<std::pair<uint64_t, Texture*>> pairs;
        std::vector<uint32_t> mipCounts;
        std::vector<uint32_t> mipOffsets;
        std::vector<keel::RenderTextureBarrier> copyBarriers, decodeBarriers, finalBarriers;
    } batch;
};

// The one cache the game layer's entry points reach; they hold the mutex for their whole call,
// so a cache is not destroyed while one of them uses it. A cache constructed before the previous
// one is destroyed takes its place and keeps it.
struct TextureCacheRegistration {
    std::mutex texture_cache_mutex;
    TextureCache* texture_cache_instance = nullptr;
};
TextureCacheRegistration& textureCacheRegistration();

} // namespace Prism
