// What every raster shader shares: the resources of the raster pipeline layout and the draw's five
// description words.
//
// The words come from one of two places. A specialised shader (the default) declares them as
// specialisation constants 0 to 4, so that every branch on them folds away when the module is
// specialised. The ubershader (UBERSHADER defined) reads them per draw from DynamicRenderParams.
// Code reads them only through the RP_ macros below, expanded in place: the specialiser folds
// expressions of the constants, but not values passed through function parameters, so every
// decision on them is written inline in the function that takes it.
#ifndef RASTER_COMMON_HLSLI
#define RASTER_COMMON_HLSLI

#include "records/raster_records.hlsli"
#include "nonuniform.hlsli"

[[vk::push_constant]] ConstantBuffer<RasterParams> gConstants;

// Set 0.
ConstantBuffer<FrameParams> FrParams : register(b1, space0);
StructuredBuffer<RDPParams> instanceRDPParams : register(t2, space0);
StructuredBuffer<RDPTile> RDPTiles : register(t3, space0);
StructuredBuffer<GPUTile> GPUTiles : register(t4, space0);
StructuredBuffer<RenderIndices> instanceRenderIndices : register(t5, space0);
StructuredBuffer<RenderParams> DynamicRenderParams : register(t6, space0);
SamplerState gLinearSamplers[9] : register(s7, space0);
SamplerState gNearestSamplers[9] : register(s16, space0);
// Sets 1 and 2: the texture cache's textures, decoded and raw.
Texture2D<float4> gTextures[] : register(t0, space1);
Texture1D<uint> gTMEM[] : register(t0, space2);
// Set 3: the framebuffer pair's.
ConstantBuffer<FramebufferParams> FbParams : register(b0, space3);
#ifdef MULTISAMPLED
Texture2DMS<float> gBackgroundDepth : register(t2, space3);
#else
Texture2D<float> gBackgroundDepth : register(t2, space3);
#endif

#ifdef UBERSHADER
static RenderParams gRenderParams;
#define RP_CCL (gRenderParams.ccL)
#define RP_CCH (gRenderParams.ccH)
#define RP_OML (gRenderParams.omL)
#define RP_OMH (gRenderParams.omH)
#define RP_FLAGS (gRenderParams.flags)
void loadRenderParams(RenderIndices indices) {
    gRenderParams = DynamicRenderParams[indices.instanceIndex];
}
#else
[[vk::constant_id(0)]] const uint rpOtherModeL = 0;
[[vk::constant_id(1)]] const uint rpOtherModeH = 0;
// The vertex stage has no use for the combiner.
#ifndef VERTEX_STAGE
[[vk::constant_id(2)]] const uint rpColorCombinerL = 0;
[[vk::constant_id(3)]] const uint rpColorCombinerH = 0;
#define RP_CCL rpColorCombinerL
#define RP_CCH rpColorCombinerH
#endif
[[vk::constant_id(4)]] const uint rpFlagsValue = 0;
#define RP_OML rpOtherModeL
#define RP_OMH rpOtherModeH
#define RP_FLAGS rpFlagsValue
void loadRenderParams(RenderIndices indices) {}
#endif

// Fields of the words.
#define RP_CYCLE_TYPE ((RP_OMH >> 20) & 3u)
#define RP_TEXTURE_LOD ((RP_OMH >> 16) & 1u)
#define RP_TLUT (RP_OMH & 0xC000u)
#define RP_TEXTURE_FILTER ((RP_OMH >> 12) & 3u)
#define RP_ALPHA_COMPARE (RP_OML & 1u)
#define RP_DITHER_ALPHA ((RP_OML >> 1) & 1u)
#define RP_Z_SOURCE_PRIM ((RP_OML >> 2) & 1u)
#define RP_DEPTH_COMPARE ((RP_OML >> 4) & 1u)
#define RP_Z_MODE ((RP_OML >> 10) & 3u)
#define RP_CVG_X_ALPHA ((RP_OML >> 12) & 1u)
#define RP_ALPHA_CVG_SEL ((RP_OML >> 13) & 1u)
#define RP_FORCE_BLEND ((RP_OML >> 14) & 1u)
#define RP_RGB_DITHER ((RP_OMH >> 6) & 3u)

// Render flags (the interpreter's end of frame sets them).
#define RP_RECTANGLE (RP_FLAGS & 1u)
#define RP_SMOOTH_SHADE ((RP_FLAGS >> 3) & 1u)
#define RP_FILTERING_PLAIN ((RP_FLAGS >> 4) & 1u)
#define RP_RAW_TMEM ((RP_FLAGS >> 8) & 1u)
#define RP_READS_TEXEL0 ((RP_FLAGS >> 17) & 1u)
#define RP_READS_TEXEL1 ((RP_FLAGS >> 18) & 1u)
#define RP_NATIVE_SAMPLERS ((RP_FLAGS >> 19) & 0xFFu)
#define RP_SAMPLE_COUNT (1u << ((RP_FLAGS >> 30) & 3u))

// Cycle types.
#define CycleOne 0u
#define CycleTwo 1u
#define CycleCopy 2u
#define CycleFill 3u

#endif
