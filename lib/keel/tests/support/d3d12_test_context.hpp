#pragma once
// A device, a direct queue, one command list and a fence on the Direct3D 12 back end, with
// helpers to record-submit-wait, upload bytes and read a texture back. The device is opened on
// the base interface when the runtime lacks ID3D12Device8 (Wine), so that everything reachable
// through the older interfaces runs for real.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "d3d12/d3d12_backend.hpp"
#include "keel/keel.hpp"

namespace keel::test {

inline bool noDisplay = false;

struct D3D12Context {
    std::unique_ptr<D3D12Interface> renderInterface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> commandList;
    std::unique_ptr<RenderCommandFence> fence;

    // Null when no Direct3D 12 device can be made here.
    static std::unique_ptr<D3D12Context> create();
    ~D3D12Context();

    D3D12Device& d3d12() { return static_cast<D3D12Device&>(*device); }

    // Records through the callback between begin and end, submits and waits.
    void run(const std::function<void(RenderCommandList&)>& record);

    // Copies a 2D texture (moved to COPY_SOURCE first) into host memory, tightly packed.
    std::vector<uint8_t> readback(RenderTexture& texture, RenderFormat format, uint32_t width, uint32_t height);

    // An upload-heap buffer filled with the given bytes.
    std::unique_ptr<RenderBuffer> uploadBuffer(const void* data, uint64_t size, uint32_t flags);

    // Shader model 5 bytecode: HLSL through the runtime's compiler (vertex and pixel shaders).
    std::unique_ptr<RenderShader> compile(const char* source, const char* target);
};

// One context per suite.
class D3D12Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!noDisplay) context = D3D12Context::create();
    }
    static void TearDownTestSuite() { context.reset(); }
    void SetUp() override {
        if (context == nullptr) GTEST_SKIP() << "no Direct3D 12 device";
    }
    RenderDevice& device() { return *context->device; }

    static inline std::unique_ptr<D3D12Context> context;
};

} // namespace keel::test
