#pragma once
// A device, a direct queue, one command list and a fence on the Vulkan back end, with helpers
// to record-submit-wait and to read a texture back. Used by the tests and the benchmark.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "keel/keel.hpp"
#include "render_test_context.hpp"

namespace keel::test {

struct VulkanContext : RenderTestContext {
    // Null when no Vulkan device can be made here. With validate set, the validation layer is
    // enabled for every interface made afterwards in this process.
    static std::unique_ptr<VulkanContext> create(bool validate);

    std::unique_ptr<RenderShader> shader(const uint32_t* code, size_t bytes);
};

} // namespace keel::test
