#pragma once
// Shared helpers of the Vulkan back end: entry points through volk, the one-line report of a
// failed call, enumeration conversions and the per-thread scratch arrays.
#include <volk.h>

#include <cstdint>
#include <vector>

#include "keel/render_enums.hpp"

namespace keel {

// "vkCreateFence failed with error code 0x%X." on standard error.
void reportVulkanFailure(const char* call, VkResult result);

// Per-thread scratch array, cleared on every use: the back end records on several threads at
// once and avoids allocating per call.
template <typename T, int Tag = 0>
std::vector<T>& scratch() {
    thread_local std::vector<T> list;
    list.clear();
    return list;
}

// Conversions. Values outside each table give the API's undefined or maximum enumerator so that
// Vulkan rejects them instead of silently picking something.
VkFormat vkFormatOf(RenderFormat format);
VkImageLayout vkImageLayoutOf(RenderTextureLayout layout);
VkDescriptorType vkDescriptorTypeOf(RenderDescriptorRangeType type);
VkShaderStageFlags vkShaderStagesOf(uint32_t stageFlags);
VkPrimitiveTopology vkTopologyOf(RenderPrimitiveTopology topology);
VkCullModeFlags vkCullModeOf(RenderCullMode mode);
VkCompareOp vkCompareOpOf(RenderComparisonFunction function);
VkStencilOp vkStencilOpOf(RenderStencilOp op);
VkBlendOp vkBlendOpOf(RenderBlendOperation op);
VkBlendFactor vkBlendFactorOf(RenderBlend blend);
VkLogicOp vkLogicOpOf(RenderLogicOperation op);
VkVertexInputRate vkInputRateOf(RenderInputSlotClassification classification);
VkFilter vkFilterOf(RenderFilter filter);
VkSamplerMipmapMode vkMipmapModeOf(RenderMipmapMode mode);
VkSamplerAddressMode vkAddressModeOf(RenderTextureAddressMode mode);
VkComponentSwizzle vkSwizzleOf(RenderSwizzle swizzle);
VkIndexType vkIndexTypeOf(RenderFormat format);

} // namespace keel
