#pragma once
// Enumerations and flag sets of the render interface. The numbers are part of the contract:
// the renderer stores some of them in its own data, so never renumber an entry.
#include <cstdint>

namespace keel {

// Texel, vertex and index formats, in the order of the DXGI list with the gaps closed.
enum class RenderFormat : uint32_t {
    UNDEFINED = 0,
    R32G32B32A32_TYPELESS, R32G32B32A32_FLOAT, R32G32B32A32_UINT, R32G32B32A32_SINT,
    R32G32B32_TYPELESS, R32G32B32_FLOAT, R32G32B32_UINT, R32G32B32_SINT,
    R16G16B16A16_TYPELESS, R16G16B16A16_FLOAT, R16G16B16A16_UNORM, R16G16B16A16_UINT,
    R16G16B16A16_SNORM, R16G16B16A16_SINT,
    R32G32_TYPELESS, R32G32_FLOAT, R32G32_UINT, R32G32_SINT,
    R8G8B8A8_TYPELESS, R8G8B8A8_UNORM, R8G8B8A8_UINT, R8G8B8A8_SNORM, R8G8B8A8_SINT,
    B8G8R8A8_UNORM,
    R16G16_TYPELESS, R16G16_FLOAT, R16G16_UNORM, R16G16_UINT, R16G16_SNORM, R16G16_SINT,
    R32_TYPELESS, D32_FLOAT, D32_FLOAT_S8_UINT, R32_FLOAT, R32_UINT, R32_SINT,
    R8G8_TYPELESS, R8G8_UNORM, R8G8_UINT, R8G8_SNORM, R8G8_SINT,
    R16_TYPELESS, R16_FLOAT, D16_UNORM, R16_UNORM, R16_UINT, R16_SNORM, R16_SINT,
    R8_TYPELESS, R8_UNORM, R8_UINT, R8_SNORM, R8_SINT,
    BC1_TYPELESS, BC1_UNORM, BC1_UNORM_SRGB,
    BC2_TYPELESS, BC2_UNORM, BC2_UNORM_SRGB,
    BC3_TYPELESS, BC3_UNORM, BC3_UNORM_SRGB,
    BC4_TYPELESS, BC4_UNORM, BC4_SNORM,
    BC5_TYPELESS, BC5_UNORM, BC5_SNORM,
    BC6H_TYPELESS, BC6H_UF16, BC6H_SF16,
    BC7_TYPELESS, BC7_UNORM, BC7_UNORM_SRGB,
};
static_assert(uint32_t(RenderFormat::B8G8R8A8_UNORM) == 24);
static_assert(uint32_t(RenderFormat::D32_FLOAT) == 32);
static_assert(uint32_t(RenderFormat::D16_UNORM) == 44);
static_assert(uint32_t(RenderFormat::BC1_TYPELESS) == 54);
static_assert(uint32_t(RenderFormat::BC7_UNORM_SRGB) == 74);

enum class RenderShaderFormat : uint32_t { UNDEFINED = 0, DXIL = 1, SPIRV = 2 };
enum class RenderDeviceType : uint32_t { UNDEFINED = 0, INTEGRATED = 1, DISCRETE = 2, VIRTUAL = 3, CPU = 4 };
enum class RenderCommandListType : uint32_t { UNDEFINED = 0, DIRECT = 1, COMPUTE = 2, COPY = 3 };
enum class RenderHeapType : uint32_t { UNDEFINED = 0, DEFAULT = 1, UPLOAD = 2, READBACK = 3, GPU_UPLOAD = 4 };
enum class RenderTextureDimension : uint32_t { UNDEFINED = 0, TEXTURE_1D = 1, TEXTURE_2D = 2, TEXTURE_3D = 3 };
enum class RenderTextureViewDimension : uint32_t {
    UNDEFINED = 0, TEXTURE_1D = 1, TEXTURE_2D = 2, TEXTURE_3D = 3, TEXTURE_CUBE = 4
};
enum class RenderTextureArrangement : uint32_t { UNDEFINED = 0, ROW_MAJOR = 1 };
enum class RenderTextureLayout : uint32_t {
    UNDEFINED = 0, GENERAL = 1, SHADER_READ = 2, COLOR_WRITE = 3, DEPTH_WRITE = 4, DEPTH_READ = 5,
    COPY_SOURCE = 6, COPY_DEST = 7, RESOLVE_SOURCE = 8, RESOLVE_DEST = 9, PRESENT = 10
};
enum class RenderSwizzle : uint8_t { IDENTITY = 0, ZERO = 1, ONE = 2, R = 3, G = 4, B = 5, A = 6 };
enum class RenderDescriptorRangeType : uint32_t {
    UNDEFINED = 0, CONSTANT_BUFFER = 1, FORMATTED_BUFFER = 2, READ_WRITE_FORMATTED_BUFFER = 3,
    TEXTURE = 4, READ_WRITE_TEXTURE = 5, SAMPLER = 6, STRUCTURED_BUFFER = 7,
    READ_WRITE_STRUCTURED_BUFFER = 8, BYTE_ADDRESS_BUFFER = 9, READ_WRITE_BYTE_ADDRESS_BUFFER = 10,
    ACCELERATION_STRUCTURE = 11
};
enum class RenderFilter : uint32_t { UNDEFINED = 0, NEAREST = 1, LINEAR = 2 };
enum class RenderMipmapMode : uint32_t { UNDEFINED = 0, NEAREST = 1, LINEAR = 2 };
enum class RenderTextureAddressMode : uint32_t {
    UNDEFINED = 0, WRAP = 1, MIRROR = 2, CLAMP = 3, BORDER = 4, MIRROR_ONCE = 5
};
enum class RenderBorderColor : uint32_t {
    UNDEFINED = 0, TRANSPARENT_BLACK = 1, OPAQUE_BLACK = 2, OPAQUE_WHITE = 3
};
enum class RenderComparisonFunction : uint32_t {
    UNDEFINED = 0, NEVER = 1, LESS = 2, EQUAL = 3, LESS_EQUAL = 4, GREATER = 5, NOT_EQUAL = 6,
    GREATER_EQUAL = 7, ALWAYS = 8
};
enum class RenderShaderVisibility : uint32_t { UNDEFINED = 0, ALL = 1, VERTEX = 2, GEOMETRY = 3, PIXEL = 4 };
enum class RenderRootDescriptorType : uint32_t {
    UNDEFINED = 0, CONSTANT_BUFFER = 1, SHADER_RESOURCE = 2, UNORDERED_ACCESS = 3
};
enum class RenderPrimitiveTopology : uint32_t {
    UNDEFINED = 0, POINT_LIST = 1, LINE_LIST = 2, LINE_STRIP = 3, TRIANGLE_LIST = 4,
    TRIANGLE_STRIP = 5, TRIANGLE_FAN = 6
};
enum class RenderCullMode : uint32_t { UNDEFINED = 0, NONE = 1, FRONT = 2, BACK = 3 };
enum class RenderFrontFace : uint32_t { UNDEFINED = 0, CLOCKWISE = 1, COUNTER_CLOCKWISE = 2 };
enum class RenderBlend : uint32_t {
    UNDEFINED = 0, ZERO = 1, ONE = 2, SRC_COLOR = 3, INV_SRC_COLOR = 4, SRC_ALPHA = 5,
    INV_SRC_ALPHA = 6, DEST_ALPHA = 7, INV_DEST_ALPHA = 8, DEST_COLOR = 9, INV_DEST_COLOR = 10,
    SRC_ALPHA_SAT = 11, BLEND_FACTOR = 12, INV_BLEND_FACTOR = 13, SRC1_COLOR = 14,
    INV_SRC1_COLOR = 15, SRC1_ALPHA = 16, INV_SRC1_ALPHA = 17
};
enum class RenderBlendOperation : uint32_t { UNDEFINED = 0, ADD = 1, SUBTRACT = 2, REV_SUBTRACT = 3, MIN = 4, MAX = 5 };
enum class RenderLogicOperation : uint32_t {
    UNDEFINED = 0, CLEAR = 1, SET = 2, COPY = 3, COPY_INVERTED = 4, NOOP = 5, INVERT = 6, AND = 7,
    NAND = 8, OR = 9, NOR = 10, XOR = 11, EQUIV = 12, AND_REVERSE = 13, AND_INVERTED = 14,
    OR_REVERSE = 15, OR_INVERTED = 16
};
enum class RenderStencilOp : uint32_t {
    UNDEFINED = 0, KEEP = 1, ZERO = 2, REPLACE = 3, INCREMENT_SATURATE = 4, DECREMENT_SATURATE = 5,
    INVERT = 6, INCREMENT = 7, DECREMENT = 8
};
enum class RenderInputSlotClassification : uint32_t { UNDEFINED = 0, PER_VERTEX = 1, PER_INSTANCE = 2 };
enum class RenderResolveMode : uint32_t { MIN = 0, MAX = 1, AVERAGE = 2 };
enum class RenderTextureCopyType : uint32_t { UNDEFINED = 0, SUBRESOURCE = 1, PLACED_FOOTPRINT = 2 };
enum class RenderAccelerationStructureType : uint32_t { UNDEFINED = 0, TOP_LEVEL = 1, BOTTOM_LEVEL = 2 };
enum class RenderRaytracingShaderType : uint32_t {
    UNDEFINED = 0, RAYGEN = 1, MISS = 2, CLOSEST_HIT = 3, ANY_HIT = 4, INTERSECTION = 5, CALLABLE = 6
};

// Flag sets: plain 32-bit masks so that callers can combine them with |.
namespace RenderBufferFlag {
enum : uint32_t {
    NONE = 0x0, VERTEX = 0x1, INDEX = 0x2, STORAGE = 0x4, CONSTANT = 0x8, FORMATTED = 0x10,
    ACCELERATION_STRUCTURE = 0x20, ACCELERATION_STRUCTURE_INPUT = 0x40,
    ACCELERATION_STRUCTURE_SCRATCH = 0x80, SHADER_BINDING_TABLE = 0x100, UNORDERED_ACCESS = 0x200
};
}
namespace RenderTextureFlag {
enum : uint32_t { NONE = 0x0, RENDER_TARGET = 0x1, DEPTH_TARGET = 0x2, STORAGE = 0x4, UNORDERED_ACCESS = 0x8, CUBE = 0x10 };
}
namespace RenderBarrierStage {
enum : uint32_t { NONE = 0x0, GRAPHICS = 0x1, COMPUTE = 0x2, GRAPHICS_AND_COMPUTE = 0x3, COPY = 0x4 };
}
namespace RenderBufferAccess {
enum : uint32_t { NONE = 0x0, READ = 0x1, WRITE = 0x2 };
}
// Bit 0x100 names no stage on either back end.
namespace RenderShaderStageFlag {
enum : uint32_t {
    NONE = 0x0, VERTEX = 0x1, GEOMETRY = 0x2, PIXEL = 0x4, COMPUTE = 0x8, RAYGEN = 0x10,
    ANY_HIT = 0x20, CLOSEST_HIT = 0x40, MISS = 0x80, CALLABLE = 0x200
};
}

} // namespace keel
