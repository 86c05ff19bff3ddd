// Ray tracing is not built yet: these entry points keep the interface whole and do nothing but
// say so once, so that a renderer which checks the raytracing capability never reaches them.
#include <atomic>
#include <cstdio>

#include "vulkan_backend.hpp"

namespace keel {

namespace {
void notBuilt() {
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) {
        std::fprintf(stdout, "[gpu] Ray tracing is not available in this build.\n");
    }
}
} // namespace

VulkanRaytracingPipeline::VulkanRaytracingPipeline(VulkanDevice* device, const RenderRaytracingPipelineDesc&)
    : VulkanPipeline(device, Type::Raytracing) {
    notBuilt();
}

RenderPipelineProgram VulkanRaytracingPipeline::getProgram(const std::string& name) const {
    auto it = programs.find(name);
    return {it != programs.end() ? it->second : 0};
}

std::unique_ptr<RenderPipeline> VulkanDevice::createRaytracingPipeline(const RenderRaytracingPipelineDesc& desc,
                                                                       const RenderPipeline*) {
    return std::make_unique<VulkanRaytracingPipeline>(this, desc);
}

void VulkanDevice::setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo&, const RenderBottomLevelASMesh*, uint32_t,
                                             bool, bool) {
    notBuilt();
}

void VulkanDevice::setTopLevelASBuildInfo(RenderTopLevelASBuildInfo&, const RenderTopLevelASInstance*, uint32_t, bool,
                                          bool) {
    notBuilt();
}

void VulkanDevice::setShaderBindingTableInfo(RenderShaderBindingTableInfo&, const RenderShaderBindingGroups&,
                                             const RenderPipeline*, RenderDescriptorSet**, uint32_t) {
    notBuilt();
}

void VulkanCommandList::traceRays(uint32_t, uint32_t, uint32_t, RenderBufferReference,
                                  const RenderShaderBindingGroupsInfo&) {
    notBuilt();
}

void VulkanCommandList::buildBottomLevelAS(const RenderAccelerationStructure*, RenderBufferReference,
                                           const RenderBottomLevelASBuildInfo&) {
    notBuilt();
}

void VulkanCommandList::buildTopLevelAS(const RenderAccelerationStructure*, RenderBufferReference,
                                        RenderBufferReference, const RenderTopLevelASBuildInfo&) {
    notBuilt();
}

} // namespace keel
