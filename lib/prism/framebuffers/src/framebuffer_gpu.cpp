#include "prism/framebuffers/framebuffer_gpu.hpp"

#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/framebuffers/word_order.hpp"
#include "prism/interpreter/rdram.hpp"
#include "prism/render/framebuffer_manager.hpp"
#include "prism/render/rdram_snapshots.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/workers/render_worker.hpp"

namespace Prism {

namespace {
constexpr uint32_t kDepthFormat = 5;
}

FramebufferStorageEntry& FramebufferGpu::upload(RenderWorker* worker, const Framebuffer& framebuffer,
                                                FramebufferStorage& storage, uint32_t format, bool skipCompare,
                                                const uint8_t* memory, uint32_t memorySize, uint32_t offset,
                                                uint32_t rowCount, const FixedPipelineSet& pipelines) {
    FramebufferStorageEntry& entry = storage.getOrCreate(worker->device, format == kDepthFormat, framebuffer.width,
                                                         rowCount, pipelines.usesHDR);
    stagingBytes.resize(size_t(rowCount) * framebuffer.imageRowBytes(framebuffer.width));
    // Game memory is only read here.
    Rdram(const_cast<uint8_t*>(memory), memorySize)
        .readConsoleBytes(stagingBytes.data(), offset, uint32_t(stagingBytes.size()));
    changedPixels = changes.uploadRows(worker, entry, framebuffer.width, rowCount, framebuffer.siz, format,
                                       stagingBytes.data(), skipCompare, pipelines);
    return entry;
}

FramebufferStorageEntry& FramebufferGpu::uploadToStorage(RenderWorker* worker, const Framebuffer& framebuffer,
                                                         FramebufferStorage& storage, uint32_t format,
                                                         bool skipCompare, const uint8_t* rdram, uint32_t rdramSize,
                                                         uint32_t firstRow, uint32_t rowCount,
                                                         const FixedPipelineSet& pipelines) {
    const uint32_t offset = framebuffer.addressStart + firstRow * framebuffer.imageRowBytes(framebuffer.width);
    return upload(worker, framebuffer, storage, format, skipCompare, rdram, rdramSize, offset, rowCount, pipelines);
}

FramebufferStorageEntry& FramebufferGpu::uploadFromCopy(RenderWorker* worker, const Framebuffer& framebuffer,
                                                        FramebufferStorage& storage, uint32_t format,
                                                        bool skipCompare, const uint8_t* bytes, uint32_t length,
                                                        uint32_t firstRow, uint32_t rowCount,
                                                        const FixedPipelineSet& pipelines) {
    const uint32_t offset = firstRow * framebuffer.imageRowBytes(framebuffer.width);
    return upload(worker, framebuffer, storage, format, skipCompare, bytes, length, offset, rowCount, pipelines);
}

FramebufferStorageEntry* FramebufferGpu::uploadFromRegion(RenderWorker* worker, const Framebuffer& framebuffer,
                                                          const RdramSnapshots& snapshots, uint32_t operationIndex,
                                                          FramebufferStorage& storage, uint32_t format,
                                                          bool skipCompare, uint32_t firstRow, uint32_t rowCount,
                                                          const FixedPipelineSet& pipelines) {
    const std::optional<RdramSnapshots::Entry> region = snapshots.find(operationIndex, framebuffer.addressStart);
    if (!region || uint64_t(firstRow) * framebuffer.imageRowBytes(framebuffer.width) >= region->length) {
        return nullptr;
    }
    return &uploadFromCopy(worker, framebuffer, storage, format, skipCompare, snapshots.data(*region), region->length,
                           firstRow, rowCount, pipelines);
}

void FramebufferGpu::copyRowsToMemory(const Framebuffer& framebuffer, uint8_t* rdram, uint32_t rdramSize,
                                      uint32_t firstRow, uint32_t endRow) {
    if (endRow <= firstRow) {
        return;
    }
    const uint32_t row = framebuffer.imageRowBytes(framebuffer.width);
    stagingBytes.resize(size_t(endRow - firstRow) * row);
    changes.readRows(firstRow, endRow, framebuffer.width, framebuffer.siz, stagingBytes.data());
    writeConsoleBytes(rdram, rdramSize, framebuffer.addressStart + firstRow * row, stagingBytes.data(),
                      uint32_t(stagingBytes.size()));
}

} // namespace Prism
