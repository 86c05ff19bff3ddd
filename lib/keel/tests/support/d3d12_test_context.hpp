#pragma once
// The test context on the Direct3D 12 back end. The device is opened on the base interface when
// the runtime lacks ID3D12Device8 (Wine), so that everything reachable through the older
// interfaces runs for real.
#include <gtest/gtest.h>

#include <memory>

#include "d3d12/d3d12_backend.hpp"
#include "keel/keel.hpp"
#include "render_test_context.hpp"

namespace keel::test {

inline bool noDisplay = false;

struct D3D12Context : RenderTestContext {
    // Null when no Direct3D 12 device can be made here.
    static std::unique_ptr<D3D12Context> create();

    D3D12Device& d3d12() { return static_cast<D3D12Device&>(*device); }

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
