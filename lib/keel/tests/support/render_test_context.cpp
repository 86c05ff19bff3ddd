#include "render_test_context.hpp"

#include <cstring>

#include "keel/render_format.hpp"

namespace keel::test {

RenderTestContext::~RenderTestContext() {
    fence.reset();
    commandList.reset();
    queue.reset();
    device.reset();
    renderInterface.reset();
}

void RenderTestContext::openQueue() {
    queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    commandList = queue->createCommandList();
    fence = device->createCommandFence();
}

void RenderTestContext::run(const std::function<void(RenderCommandList&)>& record) {
    commandList->begin();
    record(*commandList);
    commandList->end();
    queue->executeCommandList(commandList.get(), fence.get());
    queue->waitForCommandFence(fence.get());
}

std::vector<uint8_t> RenderTestContext::readback(RenderTexture& texture, RenderFormat format, uint32_t width,
                                                 uint32_t height) {
    // Buffer rows of texture copies 256-byte aligned, as Direct3D requires.
    const uint32_t texel = RenderFormatSize(format);
    const uint32_t rowWidth = (width * texel + 255) / 256 * 256 / texel;
    auto buffer = device->createBuffer({uint64_t(rowWidth) * texel * height, RenderHeapType::READBACK, 0, false});
    run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{&texture, RenderTextureLayout::COPY_SOURCE};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list.copyTextureToBuffer(
            RenderTextureCopyLocation::PlacedFootprint(buffer.get(), format, width, height, 1, rowWidth),
            RenderTextureCopyLocation::Subresource(&texture));
    });
    std::vector<uint8_t> pixels(size_t(width) * height * texel);
    const auto* data = static_cast<const uint8_t*>(buffer->map());
    if (data != nullptr) {
        for (uint32_t y = 0; y < height; y++) {
            std::memcpy(pixels.data() + size_t(y) * width * texel, data + size_t(y) * rowWidth * texel,
                        size_t(width) * texel);
        }
        buffer->unmap();
    }
    return pixels;
}

std::unique_ptr<RenderBuffer> RenderTestContext::uploadBuffer(const void* data, uint64_t size, uint32_t flags) {
    auto buffer = device->createBuffer({size, RenderHeapType::UPLOAD, flags, false});
    void* mapped = buffer->map();
    if (mapped != nullptr) {
        std::memcpy(mapped, data, size);
        buffer->unmap();
    }
    return buffer;
}

} // namespace keel::test
