// The texture cache's construction, teardown and the operations the rest of the renderer calls.
// The upload thread is in texture_upload_thread.cpp.
#include "prism/textures/texture_cache.hpp"

#include <algorithm>

#include "prism/shaders/descriptor_sets.hpp"

namespace Prism {

using namespace keel;

TextureCacheRegistration& textureCacheRegistration() {
    static TextureCacheRegistration registration;
    return registration;
}

uint64_t TextureCache::texturePoolLimitFor(uint64_t deviceMemoryBytes) {
    return std::max<uint64_t>(deviceMemoryBytes / 3 * 2, 536870912);
}

TextureCache::TextureCache(RenderWorker* directWorker, RenderWorker* copyWorker, uint32_t streamWorkerCount,
                           const FixedPipelineSet* fixedPipelines)
    : fixedPipelines(fixedPipelines), streamWorkerCount(streamWorkerCount), directWorker(directWorker),
      copyWorker(copyWorker) {
    copyToDirectSemaphore = directWorker->device->createCommandSemaphore();
    RenderPoolDesc pool;
    pool.heapType = RenderHeapType::UPLOAD;
    pool.useLinearAlgorithm = true;
    pool.allowOnlyBuffers = true;
    uploadBufferPool = directWorker->device->createPool(pool);
    // Set before the thread starts, so that a cache destroyed at once still stops it.
    uploadThreadRunning = true;
    uploadThread = std::thread(&TextureCache::uploadThreadLoop, this);
    // Streaming replacement textures from texture packs is not part of the cache yet: no stream
    // worker is started.
    TextureCacheRegistration& registration = textureCacheRegistration();
    std::lock_guard lock(registration.texture_cache_mutex);
    registration.texture_cache_instance = this;
}

TextureCache::~TextureCache() {
    {
        TextureCacheRegistration& registration = textureCacheRegistration();
        std::lock_guard lock(registration.texture_cache_mutex);
        if (registration.texture_cache_instance == this) {
            registration.texture_cache_instance = nullptr;
        }
    }
    if (uploadThread.joinable()) {
        {
            // The thread tests the flag under this mutex before it waits.
            std::lock_guard lock(uploadQueueMutex);
            uploadThreadRunning = false;
            uploadQueueChanged.notify_all();
        }
        uploadThread.join();
    }
    decodeDescriptorSets.clear();
    mipDecodeDescriptorSets.clear();
    uploadBuffers.clear();
    uploadBufferPool.reset();
}

bool TextureCache::hasTexture(uint64_t hash) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.hashMap.count(hash) != 0;
}

void TextureCache::queueTextureUpload(uint64_t hash, uint64_t creationFrame, const uint8_t* bytes, int32_t byteCount,
                                      uint32_t width, uint32_t height, uint32_t tlut,
                                      const LoadTileDescriptor& loadTile, bool decodeTMEM) {
    if (decodeTMEM && (width == 0 || height == 0)) {
        return;
    }
    TextureUpload upload;
    upload.hash = hash;
    upload.creationFrame = creationFrame;
    upload.width = width;
    upload.height = height;
    upload.tlut = tlut;
    upload.loadTile = loadTile;
    if (bytes != nullptr && byteCount > 0) {
        // A job carries one TMEM image at most (the size of a staging buffer).
        upload.bytes.assign(bytes, bytes + std::min(byteCount, 4096));
    }
    upload.decodeTMEM = decodeTMEM;
    {
        std::lock_guard lock(uploadQueueMutex);
        uploadQueue.push_back(std::move(upload));
    }
    uploadQueueChanged.notify_all();
}

void TextureCache::queuePrewarmUpload(TextureUpload upload) {
    if (upload.decodeTMEM && (upload.width == 0 || upload.height == 0)) {
        return;
    }
    if (upload.bytes.size() > 4096) {
        upload.bytes.resize(4096);
    }
    {
        std::lock_guard lock(uploadQueueMutex);
        prewarmUploads.push_back(std::move(upload));
    }
    uploadQueueChanged.notify_all();
}

void TextureCache::waitForUploadQueue() {
    std::unique_lock lock(uploadQueueMutex);
    uploadQueueFinished.wait(lock, [this] { return uploadQueue.empty(); });
}

bool TextureCache::evictTextures(uint64_t frame, std::vector<uint64_t>& evictedHashes) {
    std::lock_guard lock(textureMapMutex);
    evictedHashes.clear();
    return textureMap.evict(frame, evictedHashes);
}

void TextureCache::incrementLock() {
    std::lock_guard lock(textureMapMutex);
    lockCounter++;
}

void TextureCache::decrementLock() {
    std::lock_guard lock(textureMapMutex);
    lockCounter--;
    if (lockCounter == 0) {
        for (Texture* texture : textureMap.texturesToDelete) delete texture;
        textureMap.texturesToDelete.clear();
    }
}

bool TextureCache::useTexture(uint64_t hash, uint64_t frame, TextureLookup& result) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.get(hash, frame, result);
}

bool TextureCache::lookupTexture(uint64_t hash, uint64_t frame, uint32_t& index) {
    TextureLookup result;
    std::lock_guard lock(textureMapMutex);
    const bool found = textureMap.get(hash, frame, result);
    index = result.index;
    return found;
}

Texture* TextureCache::textureAt(uint32_t index) {
    std::lock_guard lock(textureMapMutex);
    return textureMap.textures[index];
}

void TextureCache::snapshot(TextureCacheSnapshot& out) {
    std::lock_guard lock(textureMapMutex);
    const size_t count = textureMap.textures.size();
    out.versions.assign(textureMap.versions.begin(), textureMap.versions.end());
    out.versions.resize(count, 0);
    out.textures.resize(count);
    out.replacements.resize(count);
    for (size_t i = 0; i < count; i++) {
        const Texture* texture = textureMap.textures[i];
        out.textures[i] = texture == nullptr ? nullptr : texture->texture != nullptr ? texture->texture.get()
                                                                                     : texture->tmem.get();
        const Texture* replacement = i < textureMap.replacements.size() ? textureMap.replacements[i] : nullptr;
        out.replacements[i] = replacement != nullptr ? replacement->texture.get() : nullptr;
    }
    out.freeIndices = textureMap.freeIndices;
    out.cacheVersion = textureMap.globalVersion;
    out.useReplacements = textureMap.replacementsEnabled;
}

uint64_t TextureCache::averageStreamLoadTime() {
    std::lock_guard lock(streamStatsMutex);
    return streamLoadTimeTotal == 0 ? 0 : streamLoadTimeTotal / streamLoadCount;
}

void TextureCache::setTexturePoolLimit(uint64_t bytes) {
    std::lock_guard lock(textureMapMutex);
    textureMap.replacementMap.poolLimitBytes = bytes;
}

void TextureCache::texturePoolStats(uint64_t& used, uint64_t& cached, uint64_t& limit) {
    std::lock_guard lock(textureMapMutex);
    used = textureMap.replacementMap.poolUsedBytes;
    cached = textureMap.replacementMap.poolCachedBytes;
    limit = textureMap.replacementMap.poolLimitBytes;
}

size_t TextureCache::deferredDeletionCount() {
    std::lock_guard lock(textureMapMutex);
    return textureMap.texturesToDelete.size();
}

} // namespace Prism
