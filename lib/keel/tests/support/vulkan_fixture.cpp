#include "vulkan_fixture.hpp"

#include <cstdlib>
#include <cstring>

#include "keel/render_format.hpp"

namespace keel::test {

std::unique_ptr<VulkanContext> VulkanContext::create(bool validate) {
    if (validate) {
        setenv("VESSIK_VULKAN_VALIDATION", "1", 0);
    }
    auto context = std::make_unique<VulkanContext>();
    context->renderInterface = makeVulkanBackend();
    if (context->renderInterface == nullptr) {
        return nullptr;
    }
    context->device = context->renderInterface->createDevice();
    if (context->device == nullptr) {
        return nullptr;
    }
    context->queue = context->device->createCommandQueue(RenderCommandListType::DIRECT);
    context->commandList = context->queue->createCommandList();
    context->fence = context->device->createCommandFence();
    return context;
}

VulkanContext::~VulkanContext() {
    fence.reset();
    commandList.reset();
    queue.reset();
    device.reset();
    renderInterface.reset();
}

void VulkanContext::run(const std::function<void(RenderCommandList&)>& record) {
    commandList->begin();
    record(*commandList);
    commandList->end();
    queue->executeCommandList(commandList.get(), fence.get());
    queue->waitForCommandFence(fence.get());
}

std::vector<uint8_t> VulkanContext::readback(RenderTexture& texture, RenderFormat format, uint32_t width,
                                             uint32_t height) {
    const uint32_t texel = RenderFormatSize(format);
    const uint64_t size = uint64_t(width) * height * texel;
    auto buffer = device->createBuffer({size, RenderHeapType::READBACK, RenderBufferFlag::NONE, false});
    run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{&texture, RenderTextureLayout::COPY_SOURCE};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list.copyTextureToBuffer(
            RenderTextureCopyLocation::PlacedFootprint(buffer.get(), format, width, height, 1, width),
            RenderTextureCopyLocation::Subresource(&texture));
    });
    std::vector<uint8_t> pixels(size);
    void* data = buffer->map();
    if (data != nullptr) {
        std::memcpy(pixels.data(), data, size);
        buffer->unmap();
    }
    return pixels;
}

std::unique_ptr<RenderBuffer> VulkanContext::uploadBuffer(const void* data, uint64_t size, uint32_t flags) {
    auto buffer = device->createBuffer({size, RenderHeapType::UPLOAD, flags, false});
    void* mapped = buffer->map();
    if (mapped != nullptr) {
        std::memcpy(mapped, data, size);
        buffer->unmap();
    }
    return buffer;
}

std::unique_ptr<RenderShader> VulkanContext::shader(const uint32_t* code, size_t bytes) {
    return device->createShader(code, bytes, "main", RenderShaderFormat::SPIRV);
}

} // namespace keel::test
