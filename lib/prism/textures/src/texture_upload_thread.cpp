// The "Prism Texture" thread: each pass takes a batch of upload jobs, creates their textures,
// copies the TMEM bytes on the copy queue, decodes the RGBA images with every mip level on the
// direct queue (after the copies, through a semaphore), waits once for the GPU, and enters the
// textures in the texture map.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "prism/shaders/descriptor_sets.hpp"
#include "prism/shaders/fixed_pipeline_records.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/textures/texture_cache.hpp"
#include "prism/workers/threads.hpp"

namespace Prism {

using namespace keel;

namespace {

constexpr uint64_t UploadBufferSize = 4096;
constexpr uint32_t InitialJobs = 512;
constexpr uint32_t InitialMipLevels = 2048;
constexpr uint32_t PrewarmBatch = 24;
// Batches this large spread texture creation over short-lived threads.
constexpr uint32_t ThreadedCreation = 32;
constexpr uint32_t MaxCreationThreads = 6;

// Process-wide name counters of the two kinds of texture (touched by upload threads only).
std::atomic<uint64_t> tmemNameCounter{0};
std::atomic<uint64_t> rgbaNameCounter{0};

// 1 + the times both sides halve without remainder; 1 for raw uploads and odd widths.
uint32_t mipCountOf(const TextureUpload& job) {
    if (!job.decodeTMEM || (job.width & 1) != 0) {
        return 1;
    }
    return 1 + uint32_t(std::min(std::countr_zero(job.width), std::countr_zero(job.height)));
}

} // namespace

void TextureCache::uploadThreadLoop() {
    setCurrentThreadName("Prism Texture");
    {
        std::lock_guard lock(uploadBuffersMutex);
        while (uploadBuffers.size() < InitialJobs) {
            uploadBuffers.push_back(uploadBufferPool->createBuffer({UploadBufferSize, RenderHeapType::UPLOAD, 0, false}));
        }
    }
    RenderDevice* device = directWorker->device;
    while (decodeDescriptorSets.size() < InitialJobs) {
        decodeDescriptorSets.push_back(std::make_unique<TextureDecodeDescriptorSet>(device));
    }
    while (mipDecodeDescriptorSets.size() < InitialMipLevels) {
        mipDecodeDescriptorSets.push_back(std::make_unique<TextureDecodeDescriptorSet>(device));
    }

    while (uploadThreadRunning) {
        batch.jobs.clear();
        bool prewarm = false;
        {
            std::unique_lock lock(uploadQueueMutex);
            uploadQueueChanged.wait(lock, [this] {
                return !uploadThreadRunning || !uploadQueue.empty() || !prewarmUploads.empty();
            });
            if (!uploadQueue.empty()) {
                // The jobs stay queued until they are in the map (waitForUploadQueue relies on it).
                batch.jobs = uploadQueue;
            } else if (!prewarmUploads.empty()) {
                const size_t count = std::min<size_t>(prewarmUploads.size(), PrewarmBatch);
                batch.jobs.assign(std::make_move_iterator(prewarmUploads.begin()),
                                  std::make_move_iterator(prewarmUploads.begin() + ptrdiff_t(count)));
                prewarmUploads.erase(prewarmUploads.begin(), prewarmUploads.begin() + ptrdiff_t(count));
                prewarm = true;
            }
        }
        if (!batch.jobs.empty()) {
            processBatch(prewarm);
        }
    }
    batch = {};
}

void TextureCache::processBatch(bool prewarm) {
    RenderDevice* device = directWorker->device;
    const auto n = uint32_t(batch.jobs.size());
    batch.pairs.clear();
    batch.mipCounts.clear();
    batch.mipOffsets.clear();
    batch.copyBarriers.clear();
    batch.decodeBarriers.clear();
    batch.finalBarriers.clear();

    // Resources for n jobs.
    {
        std::lock_guard lock(uploadBuffersMutex);
        while (uploadBuffers.size() < n) {
            uploadBuffers.push_back(uploadBufferPool->createBuffer({UploadBufferSize, RenderHeapType::UPLOAD, 0, false}));
        }
    }
    while (decodeDescriptorSets.size() < n) {
        decodeDescriptorSets.push_back(std::make_unique<TextureDecodeDescriptorSet>(device));
    }
    RenderCommandList* copyList = copyWorker->commandList.get();
    copyList->begin();

    uint32_t extraLevels = 0;
    for (const TextureUpload& job : batch.jobs) {
        auto* texture = new Texture();
        texture->creationFrame = job.creationFrame;
        batch.pairs.emplace_back(job.hash, texture);
        const uint32_t mips = mipCountOf(job);
        batch.mipCounts.push_back(mips);
        batch.mipOffsets.push_back(extraLevels);
        extraLevels += mips - 1;
    }
    while (mipDecodeDescriptorSets.size() < extraLevels) {
        mipDecodeDescriptorSets.push_back(std::make_unique<TextureDecodeDescriptorSet>(device));
    }

    // The textures, on short-lived threads for large batches.
    if (n >= ThreadedCreation) {
        const uint32_t threads = std::clamp(std::thread::hardware_concurrency() / 4, 1u, MaxCreationThreads);
        std::atomic<uint32_t> next{0};
        auto work = [&] {
            for (uint32_t job = next.fetch_add(1); job < n; job = next.fetch_add(1)) createBatchTexture(job);
        };
        std::vector<std::thread> creators;
        for (uint32_t i = 0; i < threads; i++) creators.emplace_back(work);
        work();
        for (std::thread& creator : creators) creator.join();
    } else {
        for (uint32_t job = 0; job < n; job++) createBatchTexture(job);
    }

    // Copies of the TMEM bytes.
    for (uint32_t i = 0; i < n; i++) {
        const TextureUpload& job = batch.jobs[i];
        Texture* texture = batch.pairs[i].second;
        texture->tmem->setName("Texture Cache TMEM #" + std::to_string(tmemNameCounter.fetch_add(1)));
        texture->bytesTMEM = job.bytes;
        texture->tlut = job.tlut;
        texture->loadTile = job.loadTile;
        texture->decodeTMEM = job.decodeTMEM;
        if (!job.bytes.empty()) {
            void* mapped = uploadBuffers[i]->map();
            std::memcpy(mapped, job.bytes.data(), job.bytes.size());
            uploadBuffers[i]->unmap();
        }
        batch.copyBarriers.push_back({texture->tmem.get(), RenderTextureLayout::COPY_DEST});
    }
    copyList->barriers(RenderBarrierStage::COPY, nullptr, 0, batch.copyBarriers.data(), uint32_t(batch.copyBarriers.size()));
    for (uint32_t i = 0; i < n; i++) {
        const TextureUpload& job = batch.jobs[i];
        Texture* texture = batch.pairs[i].second;
        if (!job.bytes.empty()) {
            const auto size = uint32_t(job.bytes.size());
            copyList->copyTextureRegion(
                RenderTextureCopyLocation::Subresource(texture->tmem.get()),
                RenderTextureCopyLocation::PlacedFootprint(uploadBuffers[i].get(), RenderFormat::R8_UINT, size, 1, 1, size));
        }
        batch.decodeBarriers.push_back({texture->tmem.get(), RenderTextureLayout::SHADER_READ});
        if (job.decodeTMEM) {
            texture->texture->setName("Texture Cache RGBA32 #" + std::to_string(rgbaNameCounter.fetch_add(1)));
            batch.decodeBarriers.push_back({texture->texture.get(), RenderTextureLayout::GENERAL});
        }
    }
    copyList->end();
    RenderCommandSemaphore* semaphore = copyToDirectSemaphore.get();
    copyWorker->commandQueue->executeCommandLists(&copyList, 1, nullptr, 0, &semaphore, 1, nullptr);

    // The decode, level by level, 8 x 8 texels per group.
    RenderCommandList* directList = directWorker->commandList.get();
    directList->begin();
    directList->barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, batch.decodeBarriers.data(),
                         uint32_t(batch.decodeBarriers.size()));
    const FixedPipeline& decode = fixedPipelines->textureDecode;
    for (uint32_t i = 0; i < n; i++) {
        const TextureUpload& job = batch.jobs[i];
        if (!job.decodeTMEM) {
            continue;
        }
        directList->setPipeline(decode.pipeline.get());
        directList->setComputePipelineLayout(decode.layout.get());
        for (uint32_t level = 0; level < batch.mipCounts[i]; level++) {
            const uint32_t width = job.width >> level, height = job.height >> level;
            const shaders::TextureDecodeCB constants{{width, height},
                                                     job.loadTile.fmt,
                                                     job.loadTile.siz,
                                                     uint32_t(job.loadTile.tmem) * 8,
                                                     uint32_t(job.loadTile.line) * 8,
                                                     job.tlut,
                                                     job.loadTile.palette,
                                                     level};
            directList->setComputePushConstants(0, &constants);
            TextureDecodeDescriptorSet& set =
                level == 0 ? *decodeDescriptorSets[i] : *mipDecodeDescriptorSets[batch.mipOffsets[i] + level - 1];
            directList->setComputeDescriptorSet(set.descriptorSet.get(), 0);
            directList->dispatch((width + 7) / 8, (height + 7) / 8, 1);
        }
        batch.finalBarriers.push_back({batch.pairs[i].second->texture.get(), RenderTextureLayout::SHADER_READ});
    }
    if (!batch.finalBarriers.empty()) {
        directList->barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, batch.finalBarriers.data(),
                             uint32_t(batch.finalBarriers.size()));
    }
    directList->end();
    directWorker->commandQueue->executeCommandLists(&directList, 1, &semaphore, 1, nullptr, 0,
                                                    directWorker->commandFence.get());
    directWorker->wait();

    {
        std::lock_guard lock(textureMapMutex);
        for (const auto& [hash, texture] : batch.pairs) {
            if (textureMap.hashMap.count(hash) != 0) {
                textureMap.texturesToDelete.push_back(texture);
            } else {
                textureMap.add(hash, texture->creationFrame, texture, prewarm);
            }
        }
        textureMap.replacementMap.evictToLimit(textureMap.texturesToDelete);
    }
    if (!prewarm) {
        std::lock_guard lock(uploadQueueMutex);
        uploadQueue.erase(uploadQueue.begin(), uploadQueue.begin() + n);
    }
    uploadQueueFinished.notify_all();
}

void TextureCache::createBatchTexture(uint32_t job) {
    const TextureUpload& upload = batch.jobs[job];
    Texture* texture = batch.pairs[job].second;
    texture->format = RenderFormat::R8_UINT;
    texture->width = upload.width;
    texture->height = upload.height;
    RenderTextureDesc tmem;
    tmem.dimension = RenderTextureDimension::TEXTURE_1D;
    tmem.width = std::max<uint32_t>(uint32_t(upload.bytes.size()), 1);
    tmem.height = 1;
    tmem.format = RenderFormat::R8_UINT;
    texture->tmem = copyWorker->device->createTexture(tmem);
    if (!upload.decodeTMEM) {
        return;
    }
    const uint32_t mips = batch.mipCounts[job];
    texture->format = RenderFormat::R8G8B8A8_UNORM;
    texture->mipmaps = mips;
    RenderTextureDesc rgba;
    rgba.dimension = RenderTextureDimension::TEXTURE_2D;
    rgba.width = upload.width;
    rgba.height = upload.height;
    rgba.mipLevels = mips;
    rgba.format = RenderFormat::R8G8B8A8_UNORM;
    rgba.flags = RenderTextureFlag::STORAGE | RenderTextureFlag::UNORDERED_ACCESS;
    texture->texture = directWorker->device->createTexture(rgba);
    TextureDecodeDescriptorSet& first = *decodeDescriptorSets[job];
    first.descriptorSet->setTexture(first.TMEM, texture->tmem.get(), RenderTextureLayout::SHADER_READ);
    first.descriptorSet->setTexture(first.RGBA32, texture->texture.get(), RenderTextureLayout::GENERAL);
    for (uint32_t level = 1; level < mips; level++) {
        RenderTextureViewDesc view;
        view.format = RenderFormat::R8G8B8A8_UNORM;
        view.dimension = RenderTextureViewDimension::TEXTURE_2D;
        view.mipLevels = 1;
        view.mipSlice = level;
        texture->mipmapViews.push_back(texture->texture->createTextureView(view));
        TextureDecodeDescriptorSet& set = *mipDecodeDescriptorSets[batch.mipOffsets[job] + level - 1];
        set.descriptorSet->setTexture(set.TMEM, texture->tmem.get(), RenderTextureLayout::SHADER_READ);
        set.descriptorSet->setTexture(set.RGBA32, texture->texture.get(), RenderTextureLayout::GENERAL,
                                      texture->mipmapViews.back().get());
    }
}

} // namespace Prism
