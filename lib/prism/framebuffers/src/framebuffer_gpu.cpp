#include "prism/framebuffers/framebuffer_gpu.hpp"

#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/framebuffers/word_order.hpp"
#include "prism/render/framebuffer_manager.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/workers/render_worker.hpp"

namespace Prism {

namespace {
constexpr uint32_t kDepthFormat = 5;
}

FramebufferStorageEntry& FramebufferGpu::uploadToStorage(RenderWorker* worker, const Framebuffer& framebuffer,
                                                         FramebufferStorage& storage, uint32_t format,
                                                         bool skipCompare, const uint8_t* rdram, uint32_t rdramSize,
                                                         uint32_t firstRow, uint32_t rowCount,
                                                         const FixedPipelineSet& pipelines) {
    FramebufferStorageEntry& entry = storage.getOrCreate(worker->device, format == kDepthFormat, framebuffer.width,
                                                         rowCount, pipelines.usesHDR);
    const uint32_t row = framebuffer.imageRowBytes(framebuffer.width);
    stagingBytes.resize(size_t(rowCount) * row);
    readConsoleBytes(stagingBytes.data(), rdram, rdramSize, framebuffer.addressStart + firstRow * row,
                     uint32_t(stagingBytes.size()));
    changedPixels = changes.uploadRows(worker, entry, framebuffer.width, rowCount, framebuffer.siz, format,
                                       stagingBytes.data(), skipCompare, pipelines);
    return entry;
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
