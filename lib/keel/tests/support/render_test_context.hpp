#pragma once
// What the tests of both back ends share: a device, a direct queue, one command list and a
// fence, with helpers to record-submit-wait, upload bytes and read a texture back. Each back
// end's fixture makes the device its own way.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "keel/render_interface.hpp"

namespace keel::test {

struct RenderTestContext {
    std::unique_ptr<RenderInterface> renderInterface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> commandList;
    std::unique_ptr<RenderCommandFence> fence;

    virtual ~RenderTestContext();

    // Makes the queue, the command list and the fence once the device exists.
    void openQueue();

    // Records through the callback between begin and end, submits and waits.
    void run(const std::function<void(RenderCommandList&)>& record);

    // Copies a 2D texture (moved to COPY_SOURCE first) into host memory, tightly packed.
    std::vector<uint8_t> readback(RenderTexture& texture, RenderFormat format, uint32_t width, uint32_t height);

    // An upload-heap buffer filled with the given bytes.
    std::unique_ptr<RenderBuffer> uploadBuffer(const void* data, uint64_t size, uint32_t flags);
};

} // namespace keel::test
