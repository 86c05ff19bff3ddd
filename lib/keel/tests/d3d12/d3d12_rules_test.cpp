// Decisions of the Direct3D 12 back end that need no device, checked against tables.
#include <gtest/gtest.h>

#include "d3d12/d3d12_rules.hpp"

namespace keel {
namespace {

using namespace d3d12;

TEST(D3D12Rules, AdapterChoiceByMemoryUnlessNamed) {
    EXPECT_TRUE(takesAdapter(false, 1, 0, false));    // the first one
    EXPECT_TRUE(takesAdapter(true, 200, 100, false));  // more memory
    EXPECT_FALSE(takesAdapter(true, 100, 100, false)); // equal memory keeps the earlier one
    EXPECT_TRUE(takesAdapter(true, 50, 100, true));    // the named one, whatever its memory
}

TEST(D3D12Rules, BufferBarrierStates) {
    struct Case {
        uint32_t stages, flags, access;
        D3D12_RESOURCE_STATES expected;
    } cases[] = {
        {RenderBarrierStage::COMPUTE, RenderBufferFlag::ACCELERATION_STRUCTURE, RenderBufferAccess::READ,
         D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE},
        {RenderBarrierStage::COPY, RenderBufferFlag::VERTEX, RenderBufferAccess::WRITE, D3D12_RESOURCE_STATE_COPY_DEST},
        {RenderBarrierStage::COPY, RenderBufferFlag::VERTEX, RenderBufferAccess::READ, D3D12_RESOURCE_STATE_COPY_SOURCE},
        {RenderBarrierStage::COMPUTE, RenderBufferFlag::UNORDERED_ACCESS, RenderBufferAccess::WRITE,
         D3D12_RESOURCE_STATE_UNORDERED_ACCESS},
        {RenderBarrierStage::GRAPHICS_AND_COMPUTE, RenderBufferFlag::STORAGE, RenderBufferAccess::READ,
         D3D12_RESOURCE_STATE_ALL_SHADER_RESOURCE},
        {RenderBarrierStage::GRAPHICS, RenderBufferFlag::VERTEX, RenderBufferAccess::READ,
         D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER},
        {RenderBarrierStage::GRAPHICS, RenderBufferFlag::INDEX, RenderBufferAccess::READ,
         D3D12_RESOURCE_STATE_INDEX_BUFFER},
        {RenderBarrierStage::GRAPHICS, RenderBufferFlag::STORAGE, RenderBufferAccess::READ,
         D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE},
        {RenderBarrierStage::COMPUTE, RenderBufferFlag::STORAGE, RenderBufferAccess::READ, D3D12_RESOURCE_STATE_COMMON},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bufferBarrierState(c.stages, c.flags, c.access), c.expected)
            << "stages " << c.stages << " flags " << c.flags << " access " << c.access;
    }
}

TEST(D3D12Rules, TextureBarrierStates) {
    EXPECT_EQ(textureBarrierState(RenderBarrierStage::COMPUTE, RenderTextureFlag::UNORDERED_ACCESS,
                                  RenderTextureLayout::GENERAL),
              D3D12_RESOURCE_STATE_UNORDERED_ACCESS);
    EXPECT_EQ(textureBarrierState(RenderBarrierStage::COMPUTE, 0, RenderTextureLayout::GENERAL),
              D3D12_RESOURCE_STATE_COMMON);
    EXPECT_EQ(textureBarrierState(RenderBarrierStage::GRAPHICS, 0, RenderTextureLayout::SHADER_READ),
              D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    EXPECT_EQ(textureBarrierState(RenderBarrierStage::COMPUTE, 0, RenderTextureLayout::SHADER_READ),
              D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE);
    EXPECT_EQ(textureBarrierState(RenderBarrierStage::GRAPHICS_AND_COMPUTE, 0, RenderTextureLayout::SHADER_READ),
              D3D12_RESOURCE_STATE_ALL_SHADER_RESOURCE);
    EXPECT_EQ(uint32_t(textureBarrierState(RenderBarrierStage::GRAPHICS, 0, RenderTextureLayout::DEPTH_READ)), 0xE0u);
    EXPECT_EQ(textureBarrierState(RenderBarrierStage::GRAPHICS, 0, RenderTextureLayout::PRESENT),
              D3D12_RESOURCE_STATE_COMMON);
    EXPECT_EQ(textureBarrierState(RenderBarrierStage::GRAPHICS, 0, RenderTextureLayout(77)), D3D12_RESOURCE_STATE_COMMON);
}

TEST(D3D12Rules, InitialBufferStatesAndHeaps) {
    EXPECT_EQ(bufferInitialState(0, RenderHeapType::UPLOAD), D3D12_RESOURCE_STATE_GENERIC_READ);
    EXPECT_EQ(bufferInitialState(0, RenderHeapType::READBACK), D3D12_RESOURCE_STATE_COPY_DEST);
    EXPECT_EQ(bufferInitialState(0, RenderHeapType::DEFAULT), D3D12_RESOURCE_STATE_COMMON);
    EXPECT_EQ(bufferInitialState(RenderBufferFlag::ACCELERATION_STRUCTURE, RenderHeapType::DEFAULT),
              D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE);
    EXPECT_EQ(int(heapTypeOf(RenderHeapType::GPU_UPLOAD)), 5);
    EXPECT_EQ(heapTypeOf(RenderHeapType::UNDEFINED), D3D12_HEAP_TYPE_DEFAULT);
}

TEST(D3D12Rules, FormatsAndViewSubstitutions) {
    EXPECT_EQ(dxgiFormatOf(RenderFormat::R32G32_UINT), DXGI_FORMAT_R32G32_UINT);
    EXPECT_EQ(dxgiFormatOf(RenderFormat::R32G32_SINT), DXGI_FORMAT_R32G32_SINT);
    EXPECT_EQ(dxgiFormatOf(RenderFormat::B8G8R8A8_UNORM), DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(dxgiFormatOf(RenderFormat::D16_UNORM), DXGI_FORMAT_D16_UNORM);
    EXPECT_EQ(dxgiFormatOf(RenderFormat::BC5_SNORM), DXGI_FORMAT_BC5_SNORM);
    EXPECT_EQ(dxgiFormatOf(RenderFormat::BC7_UNORM_SRGB), DXGI_FORMAT_BC7_UNORM_SRGB);
    EXPECT_EQ(uint32_t(dxgiFormatOf(RenderFormat(75))), 0xFFFFFFFFu);
    EXPECT_EQ(dxgiViewFormatOf(RenderFormat::D32_FLOAT), DXGI_FORMAT_R32_FLOAT);
    EXPECT_EQ(dxgiViewFormatOf(RenderFormat::D32_FLOAT_S8_UINT), DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS);
    EXPECT_EQ(dxgiDepthFormatOf(RenderFormat::D32_FLOAT_S8_UINT), DXGI_FORMAT_D32_FLOAT_S8X24_UINT);
}

TEST(D3D12Rules, SwizzlesSamplersAndViewCounts) {
    EXPECT_EQ(componentMappingOf({}), uint32_t(D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING));
    EXPECT_EQ(componentMappingOf({RenderSwizzle::R, RenderSwizzle::R, RenderSwizzle::R, RenderSwizzle::ONE}), 0x1A00u);

    RenderSamplerDesc sampler;
    sampler.minFilter = RenderFilter::LINEAR;
    sampler.magFilter = RenderFilter::NEAREST;
    sampler.mipmapMode = RenderMipmapMode::LINEAR;
    sampler.addressU = RenderTextureAddressMode::MIRROR_ONCE;
    sampler.addressV = RenderTextureAddressMode::UNDEFINED;
    sampler.comparisonEnabled = true;
    sampler.comparisonFunc = RenderComparisonFunction::GREATER;
    sampler.borderColor = RenderBorderColor::OPAQUE_WHITE;
    const D3D12_SAMPLER_DESC d3d = samplerDescOf(sampler);
    EXPECT_EQ(uint32_t(d3d.Filter), 0x91u);
    EXPECT_EQ(d3d.AddressU, D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE);
    EXPECT_EQ(d3d.AddressV, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
    EXPECT_EQ(d3d.ComparisonFunc, D3D12_COMPARISON_FUNC_GREATER);
    EXPECT_EQ(d3d.MaxAnisotropy, 1u);
    EXPECT_EQ(d3d.BorderColor[0], 1.0f);
    EXPECT_EQ(d3d.BorderColor[3], 1.0f);

    EXPECT_EQ(viewCount(5, 2, 0xFFFFFFFF), 3u);
    EXPECT_EQ(viewCount(5, 7, 1), 0u);  // past the last level: nothing left
}

TEST(D3D12Rules, TimestampsDivideBeforeScaling) {
    EXPECT_EQ(ticksToNanoseconds(12345, 10000000), 1234500u);
    EXPECT_EQ(ticksToNanoseconds(12345, 24000000), 514374u);
}

TEST(D3D12Rules, PresentIntervalsAndFlags) {
    EXPECT_EQ(presentParametersOf(true, false, true).syncInterval, 1u);
    EXPECT_EQ(presentParametersOf(true, false, true).flags, 0u);
    EXPECT_EQ(presentParametersOf(true, true, true).syncInterval, 0u);
    EXPECT_EQ(presentParametersOf(false, false, true).flags, UINT(DXGI_PRESENT_ALLOW_TEARING));
    EXPECT_EQ(presentParametersOf(false, false, false).flags, 0u);
}

TEST(D3D12Rules, FootprintsCountBlocksOfCompressedFormats) {
    const auto bc1 = placedFootprintOf(RenderFormat::BC1_UNORM, 5, 5, 1, 5, 0);
    EXPECT_EQ(bc1.Footprint.Width, 8u);
    EXPECT_EQ(bc1.Footprint.Height, 8u);
    EXPECT_EQ(bc1.Footprint.RowPitch, 16u);
    const auto rgba = placedFootprintOf(RenderFormat::R8G8B8A8_UNORM, 5, 3, 1, 64, 512);
    EXPECT_EQ(rgba.Footprint.Width, 5u);
    EXPECT_EQ(rgba.Footprint.RowPitch, 256u);
    EXPECT_EQ(rgba.Offset, 512u);
}

} // namespace
} // namespace keel
