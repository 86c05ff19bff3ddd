#include <cstdio>

#include "vulkan_common.hpp"

namespace keel {

void reportVulkanFailure(const char* call, VkResult result) {
    std::fprintf(stderr, "%s failed with error code 0x%X.\n", call, unsigned(result));
}

namespace {

// VkFormat of RenderFormat 1 to 74, in order.
constexpr uint16_t formatTable[74] = {
    109, 109, 107, 108, 106, 106, 104, 105, 97,  97,  91,  95,  92,  96,  103, 103, 101, 102, 37,
    37,  41,  38,  42,  44,  83,  83,  77,  81,  78,  82,  100, 126, 130, 100, 98,  99,  16,  16,
    20,  17,  21,  76,  76,  124, 70,  74,  71,  75,  9,   9,   13,  10,  14,  133, 133, 134, 135,
    135, 136, 137, 137, 138, 139, 139, 140, 141, 141, 142, 143, 143, 144, 145, 145, 146,
};

} // namespace

VkFormat vkFormatOf(RenderFormat format) {
    const uint32_t v = uint32_t(format);
    return (v >= 1 && v <= 74) ? VkFormat(formatTable[v - 1]) : VK_FORMAT_UNDEFINED;
}

VkImageLayout vkImageLayoutOf(RenderTextureLayout layout) {
    switch (layout) {
    case RenderTextureLayout::GENERAL: return VK_IMAGE_LAYOUT_GENERAL;
    case RenderTextureLayout::SHADER_READ: return VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    case RenderTextureLayout::COLOR_WRITE: return VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    case RenderTextureLayout::DEPTH_WRITE: return VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    case RenderTextureLayout::DEPTH_READ: return VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL;
    case RenderTextureLayout::COPY_SOURCE:
    case RenderTextureLayout::RESOLVE_SOURCE: return VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    case RenderTextureLayout::COPY_DEST:
    case RenderTextureLayout::RESOLVE_DEST: return VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    case RenderTextureLayout::PRESENT: return VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    default: return VK_IMAGE_LAYOUT_UNDEFINED;
    }
}

VkDescriptorType vkDescriptorTypeOf(RenderDescriptorRangeType type) {
    switch (type) {
    case RenderDescriptorRangeType::CONSTANT_BUFFER: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case RenderDescriptorRangeType::FORMATTED_BUFFER: return VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER: return VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
    case RenderDescriptorRangeType::TEXTURE: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case RenderDescriptorRangeType::READ_WRITE_TEXTURE: return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    case RenderDescriptorRangeType::SAMPLER: return VK_DESCRIPTOR_TYPE_SAMPLER;
    case RenderDescriptorRangeType::STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case RenderDescriptorRangeType::ACCELERATION_STRUCTURE: return VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR;
    default: return VK_DESCRIPTOR_TYPE_MAX_ENUM;
    }
}

VkShaderStageFlags vkShaderStagesOf(uint32_t f) {
    VkShaderStageFlags s = 0;
    if (f & RenderShaderStageFlag::VERTEX) s |= VK_SHADER_STAGE_VERTEX_BIT;
    if (f & RenderShaderStageFlag::GEOMETRY) s |= VK_SHADER_STAGE_GEOMETRY_BIT;
    if (f & RenderShaderStageFlag::PIXEL) s |= VK_SHADER_STAGE_FRAGMENT_BIT;
    if (f & RenderShaderStageFlag::COMPUTE) s |= VK_SHADER_STAGE_COMPUTE_BIT;
    if (f & RenderShaderStageFlag::RAYGEN) s |= VK_SHADER_STAGE_RAYGEN_BIT_KHR;
    if (f & RenderShaderStageFlag::ANY_HIT) s |= VK_SHADER_STAGE_ANY_HIT_BIT_KHR;
    if (f & RenderShaderStageFlag::CLOSEST_HIT) s |= VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR;
    if (f & RenderShaderStageFlag::MISS) s |= VK_SHADER_STAGE_MISS_BIT_KHR;
    if (f & RenderShaderStageFlag::CALLABLE) s |= VK_SHADER_STAGE_CALLABLE_BIT_KHR;
    return s;
}

namespace {
// Tables indexed by value - 1, for enumerations numbered 1 to N in Vulkan's own order.
template <typename Out, typename In, size_t N>
Out lookup(In value, const Out (&table)[N], Out outside) {
    const uint32_t v = uint32_t(value);
    return (v >= 1 && v <= N) ? table[v - 1] : outside;
}
} // namespace

VkPrimitiveTopology vkTopologyOf(RenderPrimitiveTopology t) {
    static const VkPrimitiveTopology table[] = {
        VK_PRIMITIVE_TOPOLOGY_POINT_LIST, VK_PRIMITIVE_TOPOLOGY_LINE_LIST, VK_PRIMITIVE_TOPOLOGY_LINE_STRIP,
        VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_FAN};
    return lookup(t, table, VK_PRIMITIVE_TOPOLOGY_MAX_ENUM);
}

VkCullModeFlags vkCullModeOf(RenderCullMode m) {
    switch (m) {
    case RenderCullMode::NONE: return VK_CULL_MODE_NONE;
    case RenderCullMode::FRONT: return VK_CULL_MODE_FRONT_BIT;
    case RenderCullMode::BACK: return VK_CULL_MODE_BACK_BIT;
    default: return VK_CULL_MODE_FLAG_BITS_MAX_ENUM;
    }
}

VkCompareOp vkCompareOpOf(RenderComparisonFunction f) {
    const uint32_t v = uint32_t(f);
    return (v >= 1 && v <= 8) ? VkCompareOp(v - 1) : VK_COMPARE_OP_MAX_ENUM;
}

VkStencilOp vkStencilOpOf(RenderStencilOp op) {
    const uint32_t v = uint32_t(op);
    return (v >= 1 && v <= 8) ? VkStencilOp(v - 1) : VK_STENCIL_OP_MAX_ENUM;
}

VkBlendOp vkBlendOpOf(RenderBlendOperation op) {
    const uint32_t v = uint32_t(op);
    return (v >= 1 && v <= 5) ? VkBlendOp(v - 1) : VK_BLEND_OP_MAX_ENUM;
}

VkBlendFactor vkBlendFactorOf(RenderBlend b) {
    static const VkBlendFactor table[] = {
        VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_SRC_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR,
        VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_DST_ALPHA,
        VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA, VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR,
        VK_BLEND_FACTOR_SRC_ALPHA_SATURATE, VK_BLEND_FACTOR_CONSTANT_COLOR, VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR,
        VK_BLEND_FACTOR_SRC1_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR, VK_BLEND_FACTOR_SRC1_ALPHA,
        VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA};
    return lookup(b, table, VK_BLEND_FACTOR_MAX_ENUM);
}

VkLogicOp vkLogicOpOf(RenderLogicOperation op) {
    static const VkLogicOp table[] = {
        VK_LOGIC_OP_CLEAR, VK_LOGIC_OP_SET, VK_LOGIC_OP_COPY, VK_LOGIC_OP_COPY_INVERTED, VK_LOGIC_OP_NO_OP,
        VK_LOGIC_OP_INVERT, VK_LOGIC_OP_AND, VK_LOGIC_OP_NAND, VK_LOGIC_OP_OR, VK_LOGIC_OP_NOR, VK_LOGIC_OP_XOR,
        VK_LOGIC_OP_EQUIVALENT, VK_LOGIC_OP_AND_REVERSE, VK_LOGIC_OP_AND_INVERTED, VK_LOGIC_OP_OR_REVERSE,
        VK_LOGIC_OP_OR_INVERTED};
    return lookup(op, table, VK_LOGIC_OP_MAX_ENUM);
}

VkVertexInputRate vkInputRateOf(RenderInputSlotClassification c) {
    switch (c) {
    case RenderInputSlotClassification::PER_VERTEX: return VK_VERTEX_INPUT_RATE_VERTEX;
    case RenderInputSlotClassification::PER_INSTANCE: return VK_VERTEX_INPUT_RATE_INSTANCE;
    default: return VK_VERTEX_INPUT_RATE_MAX_ENUM;
    }
}

VkFilter vkFilterOf(RenderFilter f) {
    switch (f) {
    case RenderFilter::NEAREST: return VK_FILTER_NEAREST;
    case RenderFilter::LINEAR: return VK_FILTER_LINEAR;
    default: return VK_FILTER_MAX_ENUM;
    }
}

VkSamplerMipmapMode vkMipmapModeOf(RenderMipmapMode m) {
    switch (m) {
    case RenderMipmapMode::NEAREST: return VK_SAMPLER_MIPMAP_MODE_NEAREST;
    case RenderMipmapMode::LINEAR: return VK_SAMPLER_MIPMAP_MODE_LINEAR;
    default: return VK_SAMPLER_MIPMAP_MODE_MAX_ENUM;
    }
}

VkSamplerAddressMode vkAddressModeOf(RenderTextureAddressMode m) {
    const uint32_t v = uint32_t(m);
    return (v >= 1 && v <= 5) ? VkSamplerAddressMode(v - 1) : VK_SAMPLER_ADDRESS_MODE_MAX_ENUM;
}

VkComponentSwizzle vkSwizzleOf(RenderSwizzle s) {
    const uint32_t v = uint32_t(s);
    return (v >= 1 && v <= 6) ? VkComponentSwizzle(v) : VK_COMPONENT_SWIZZLE_IDENTITY;
}

VkIndexType vkIndexTypeOf(RenderFormat f) {
    switch (f) {
    case RenderFormat::R32_UINT: return VK_INDEX_TYPE_UINT32;
    case RenderFormat::R16_UINT: return VK_INDEX_TYPE_UINT16;
    case RenderFormat::R8_UINT: return VK_INDEX_TYPE_UINT8_EXT;
    default: return VK_INDEX_TYPE_MAX_ENUM;
    }
}

} // namespace keel
