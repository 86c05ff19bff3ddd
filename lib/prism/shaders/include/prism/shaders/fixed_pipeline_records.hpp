#pragma once
// The fixed pipelines' push-constant blocks and constant buffers as the CPU fills them. They are
// defined once, in the HLSL file the shaders include; the checks below hold them to the layouts
// the shaders fix.
#include <cstddef>
#include <cstdint>

#include "prism/render/math.hpp"

namespace Prism::shaders {

// The HLSL names of the shared types.
using uint = uint32_t;
using float2 = Prism::float2;
using float3 = Prism::float3;
using float4 = Prism::float4;
using float4x4 = Prism::float4x4;
struct uint2 {
    uint32_t x = 0, y = 0;
};
struct int2 {
    int32_t x = 0, y = 0;
};

#include "records/fixed_pipeline_records.hlsli"

#define PRISM_RECORD_SIZE(record, size) static_assert(sizeof(record) == (size), #record " size")
#define PRISM_RECORD_AT(record, member, offset) \
    static_assert(offsetof(record, member) == (offset), #record "::" #member " offset")

PRISM_RECORD_SIZE(BicubicCB, 16);
PRISM_RECORD_AT(BicubicCB, OutputResolution, 8);
PRISM_RECORD_SIZE(BoxFilterCB, 24);
PRISM_RECORD_AT(BoxFilterCB, ResolutionScale, 8);
PRISM_RECORD_AT(BoxFilterCB, Misalignment, 16);
PRISM_RECORD_SIZE(FbCommonCB, 36);
PRISM_RECORD_AT(FbCommonCB, resolution, 8);
PRISM_RECORD_AT(FbCommonCB, fmt, 16);
PRISM_RECORD_AT(FbCommonCB, siz, 20);
PRISM_RECORD_AT(FbCommonCB, ditherPattern, 24);
PRISM_RECORD_AT(FbCommonCB, ditherRandomSeed, 28);
PRISM_RECORD_AT(FbCommonCB, usesHDR, 32);
PRISM_RECORD_SIZE(FbWriteCB, 44);
PRISM_RECORD_AT(FbWriteCB, usesHDR, 32);
PRISM_RECORD_AT(FbWriteCB, scaleX, 36);
PRISM_RECORD_AT(FbWriteCB, scaleY, 40);
PRISM_RECORD_SIZE(FbReinterpretCB, 56);
PRISM_RECORD_AT(FbReinterpretCB, sampleScale, 8);
PRISM_RECORD_AT(FbReinterpretCB, srcSiz, 12);
PRISM_RECORD_AT(FbReinterpretCB, srcFmt, 16);
PRISM_RECORD_AT(FbReinterpretCB, dstSiz, 20);
PRISM_RECORD_AT(FbReinterpretCB, dstFmt, 24);
PRISM_RECORD_AT(FbReinterpretCB, tlutFormat, 28);
PRISM_RECORD_AT(FbReinterpretCB, ditherPattern, 32);
PRISM_RECORD_AT(FbReinterpretCB, ditherRandomSeed, 36);
PRISM_RECORD_AT(FbReinterpretCB, ditherOffset, 40);
PRISM_RECORD_AT(FbReinterpretCB, usesHDR, 48);
PRISM_RECORD_AT(FbReinterpretCB, resolutionScale, 52);
PRISM_RECORD_SIZE(TextureCB, 16);
PRISM_RECORD_AT(TextureCB, TexelSize, 8);
PRISM_RECORD_SIZE(HistogramAverageCB, 20);
PRISM_RECORD_AT(HistogramAverageCB, minLuminance, 4);
PRISM_RECORD_AT(HistogramAverageCB, luminanceRange, 8);
PRISM_RECORD_AT(HistogramAverageCB, timeDelta, 12);
PRISM_RECORD_AT(HistogramAverageCB, tau, 16);
PRISM_RECORD_SIZE(HistogramSetCB, 4);
PRISM_RECORD_SIZE(LuminanceHistogramCB, 16);
PRISM_RECORD_AT(LuminanceHistogramCB, inputHeight, 4);
PRISM_RECORD_AT(LuminanceHistogramCB, minLuminance, 8);
PRISM_RECORD_AT(LuminanceHistogramCB, oneOverLuminanceRange, 12);
PRISM_RECORD_SIZE(RSPModifyCB, 4);
PRISM_RECORD_SIZE(RSPProcessCB, 16);
PRISM_RECORD_AT(RSPProcessCB, vertexCount, 4);
PRISM_RECORD_AT(RSPProcessCB, prevFrameWeight, 8);
PRISM_RECORD_AT(RSPProcessCB, curFrameWeight, 12);
PRISM_RECORD_SIZE(RSPSmoothNormalCB, 8);
PRISM_RECORD_AT(RSPSmoothNormalCB, indexCount, 4);
PRISM_RECORD_SIZE(CarReflectionCB, 112);
PRISM_RECORD_AT(CarReflectionCB, viewportScale, 48);
PRISM_RECORD_AT(CarReflectionCB, vertexCount, 60);
PRISM_RECORD_AT(CarReflectionCB, viewportTranslate, 64);
PRISM_RECORD_AT(CarReflectionCB, mirror, 76);
PRISM_RECORD_AT(CarReflectionCB, nearDistances, 80);
PRISM_RECORD_AT(CarReflectionCB, writeFaces, 92);
PRISM_RECORD_AT(CarReflectionCB, resolution, 96);
PRISM_RECORD_AT(CarReflectionCB, padding1, 104);
PRISM_RECORD_SIZE(RSPWorldCB, 16);
PRISM_RECORD_AT(RSPWorldCB, curFrameWeight, 12);
PRISM_RECORD_SIZE(TextureCopyCB, 16);
PRISM_RECORD_AT(TextureCopyCB, uvScale, 8);
PRISM_RECORD_SIZE(TextureDecodeCB, 36);
PRISM_RECORD_AT(TextureDecodeCB, fmt, 8);
PRISM_RECORD_AT(TextureDecodeCB, siz, 12);
PRISM_RECORD_AT(TextureDecodeCB, address, 16);
PRISM_RECORD_AT(TextureDecodeCB, stride, 20);
PRISM_RECORD_AT(TextureDecodeCB, tlut, 24);
PRISM_RECORD_AT(TextureDecodeCB, palette, 28);
PRISM_RECORD_AT(TextureDecodeCB, mipLevel, 32);
PRISM_RECORD_SIZE(VideoInterfaceCB, 20);
PRISM_RECORD_AT(VideoInterfaceCB, textureResolution, 8);
PRISM_RECORD_AT(VideoInterfaceCB, gamma, 16);

PRISM_RECORD_SIZE(FbChangesDrawCommonCB, 8);
PRISM_RECORD_SIZE(RenderTargetCopyCB, 4);
PRISM_RECORD_SIZE(AmbientOcclusionCB, 48);
PRISM_RECORD_AT(AmbientOcclusionCB, depthB, 4);
PRISM_RECORD_AT(AmbientOcclusionCB, focal, 8);
PRISM_RECORD_AT(AmbientOcclusionCB, center, 16);
PRISM_RECORD_AT(AmbientOcclusionCB, radius, 24);
PRISM_RECORD_AT(AmbientOcclusionCB, fadeStart, 28);
PRISM_RECORD_AT(AmbientOcclusionCB, fadeEnd, 32);
PRISM_RECORD_AT(AmbientOcclusionCB, strength, 36);
PRISM_RECORD_AT(AmbientOcclusionCB, padding, 40);
PRISM_RECORD_SIZE(SkyFogCB, 80);
PRISM_RECORD_AT(SkyFogCB, dirY, 16);
PRISM_RECORD_AT(SkyFogCB, dirW, 32);
PRISM_RECORD_AT(SkyFogCB, fogColor, 48);
PRISM_RECORD_AT(SkyFogCB, depthA, 64);
PRISM_RECORD_AT(SkyFogCB, depthB, 68);
PRISM_RECORD_AT(SkyFogCB, haze, 72);
PRISM_RECORD_AT(SkyFogCB, padding, 76);
PRISM_RECORD_SIZE(CarLightCB, 128);
PRISM_RECORD_AT(CarLightCB, light, 48);
PRISM_RECORD_AT(CarLightCB, color, 64);
PRISM_RECORD_AT(CarLightCB, direction, 80);
PRISM_RECORD_AT(CarLightCB, up, 96);
PRISM_RECORD_AT(CarLightCB, screen, 112);
PRISM_RECORD_SIZE(CarLightCompositeCB, 32);
PRISM_RECORD_AT(CarLightCompositeCB, albedoFloor, 4);
PRISM_RECORD_AT(CarLightCompositeCB, knee, 8);
PRISM_RECORD_AT(CarLightCompositeCB, depthA, 16);
PRISM_RECORD_AT(CarLightCompositeCB, depthB, 20);
PRISM_RECORD_AT(CarLightCompositeCB, padding2, 24);
PRISM_RECORD_SIZE(CarReflectionDrawCB, 80);
PRISM_RECORD_AT(CarReflectionDrawCB, screenScale, 8);
PRISM_RECORD_AT(CarReflectionDrawCB, screenOffset, 16);
PRISM_RECORD_AT(CarReflectionDrawCB, atlasFaceSize, 24);
PRISM_RECORD_AT(CarReflectionDrawCB, strength, 28);
PRISM_RECORD_AT(CarReflectionDrawCB, cameraPosition, 32);
PRISM_RECORD_AT(CarReflectionDrawCB, mirror, 44);
PRISM_RECORD_AT(CarReflectionDrawCB, carMin, 48);
PRISM_RECORD_AT(CarReflectionDrawCB, blur, 60);
PRISM_RECORD_AT(CarReflectionDrawCB, carMax, 64);
PRISM_RECORD_AT(CarReflectionDrawCB, padding0, 76);
PRISM_RECORD_SIZE(RSPVertexTestZCB, 24);
PRISM_RECORD_AT(RSPVertexTestZCB, vertexIndex, 8);
PRISM_RECORD_AT(RSPVertexTestZCB, srcIndexStart, 12);
PRISM_RECORD_AT(RSPVertexTestZCB, dstIndexStart, 16);
PRISM_RECORD_AT(RSPVertexTestZCB, indexCount, 20);

// 612 bytes of members; the matrices' 16-byte alignment rounds the C++ size up to 624.
PRISM_RECORD_AT(RaytracingParams, viewI, 64);
PRISM_RECORD_AT(RaytracingParams, prevViewProj, 320);
PRISM_RECORD_AT(RaytracingParams, cameraU, 384);
PRISM_RECORD_AT(RaytracingParams, eyeLightSpecularColor, 512);
PRISM_RECORD_AT(RaytracingParams, pixelJitter, 528);
PRISM_RECORD_AT(RaytracingParams, fovRadians, 536);
PRISM_RECORD_AT(RaytracingParams, tonemapBlack, 568);
PRISM_RECORD_AT(RaytracingParams, diSamples, 572);
PRISM_RECORD_AT(RaytracingParams, interleavedRastersCount, 604);
PRISM_RECORD_AT(RaytracingParams, visualizationMode, 608);
PRISM_RECORD_SIZE(RaytracingParams, 624);

#undef PRISM_RECORD_SIZE
#undef PRISM_RECORD_AT

} // namespace Prism::shaders
