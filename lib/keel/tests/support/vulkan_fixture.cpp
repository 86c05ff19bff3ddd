#include "vulkan_fixture.hpp"

#include <cstdlib>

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
    context->openQueue();
    return context;
}

std::unique_ptr<RenderShader> VulkanContext::shader(const uint32_t* code, size_t bytes) {
    return device->createShader(code, bytes, "main", RenderShaderFormat::SPIRV);
}

} // namespace keel::test
