#pragma once
// A device, a direct queue, one command list and a fence on the Vulkan back end, with helpers
// to record-submit-wait and to read a texture back. Used by the tests and the benchmark.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "keel/keel.hpp"

namespace keel::test {

struct VulkanContext {
    std::unique_ptr<RenderInterface> renderInterface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> commandList;
    std::unique_ptr<RenderCommandFence> fence;

    // Null when no Vulkan device can be made here. With validate set, the validation layer is
    // enabled for every interface made afterwards in this process.
    static std::unique_ptr<VulkanContext> create(bool validate);
    ~VulkanContext();

    // Records through the callback between begin and end, submits and waits.
    void run(const std::function<void(RenderCommandList&)>& record);

    // Copies a 2D texture (moved to COPY_SOURCE first) into host memory, tightly packed.
    std::vector<uint8_t> readback(RenderTexture& texture, RenderFormat format, uint32_t width, uint32_t height);

    // An upload-heap buffer filled with the given bytes.
    std::unique_ptr<RenderBuffer> uploadBuffer(const void* data, uint64_t size, uint32_t flags);

    std::unique_ptr<RenderShader> shader(const uint32_t* code, size_t bytes);
};

} // namespace keel::test
