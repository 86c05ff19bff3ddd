// The push-constant blocks and constant buffers of the fixed pipelines, written once for the
// shaders and the C++ side (prism/shaders/fixed_pipeline_records.hpp includes this file and checks
// every size and offset). Members are 32-bit per component; keep this file valid in both
// languages: plain structs of the shared vector types, no initialisers, no semantics.
#ifndef FIXED_PIPELINE_RECORDS_HLSLI
#define FIXED_PIPELINE_RECORDS_HLSLI

// Core pipelines.
struct BicubicCB {
    uint2 InputResolution;
    uint2 OutputResolution;
};

struct BoxFilterCB {
    int2 Resolution;
    int2 ResolutionScale;
    int2 Misalignment;
};

struct FbCommonCB {
    uint2 offset;
    uint2 resolution;
    uint fmt;
    uint siz;
    uint ditherPattern;
    uint ditherRandomSeed;
    uint usesHDR;
};

// The encode passes' block: the common values, then the target's horizontal and vertical scale
// from game pixels to target texels (each game pixel reads the texel under its centre).
struct FbWriteCB {
    uint2 offset;
    uint2 resolution;
    uint fmt;
    uint siz;
    uint ditherPattern;
    uint ditherRandomSeed;
    uint usesHDR;
    float scaleX;
    float scaleY;
};

struct FbReinterpretCB {
    uint2 resolution;
    float sampleScale;
    uint srcSiz;
    uint srcFmt;
    uint dstSiz;
    uint dstFmt;
    uint tlutFormat;
    uint ditherPattern;
    uint ditherRandomSeed;
    uint2 ditherOffset;
    uint usesHDR;
    // Copy texels per game pixel across (the render scale the source copy was made at).
    float resolutionScale;
};

struct TextureCB {
    uint2 TextureSize;
    float2 TexelSize;
};

struct HistogramAverageCB {
    uint pixelCount;
    float minLuminance;
    float luminanceRange;
    float timeDelta;
    float tau;
};

struct HistogramSetCB {
    float luminanceValue;
};

struct LuminanceHistogramCB {
    uint inputWidth;
    uint inputHeight;
    float minLuminance;
    float oneOverLuminanceRange;
};

struct RSPModifyCB {
    uint modifyCount;
};

struct RSPProcessCB {
    uint vertexStart;
    uint vertexCount;
    float prevFrameWeight;
    float curFrameWeight;
};

struct RSPSmoothNormalCB {
    uint indexStart;
    uint indexCount;
};

struct CarReflectionCB {
    float4 invClip[3];
    float3 viewportScale;
    uint vertexCount;
    float3 viewportTranslate;
    float mirror;
    float3 nearDistances;
    uint writeFaces;
    float2 resolution;
    float2 padding1;
};

struct RSPWorldCB {
    uint vertexStart;
    uint vertexCount;
    float prevFrameWeight;
    float curFrameWeight;
};

struct TextureCopyCB {
    float2 uvScroll;
    float2 uvScale;
};

struct TextureDecodeCB {
    uint2 Resolution;
    uint fmt;
    uint siz;
    uint address;
    uint stride;
    uint tlut;
    uint palette;
    uint mipLevel;
};

struct VideoInterfaceCB {
    float2 videoResolution;
    float2 textureResolution;
    float gamma;
};

// Sample-count pipelines.
struct FbChangesDrawCommonCB {
    uint2 Resolution;
};

struct RenderTargetCopyCB {
    uint usesHDR;
};

struct AmbientOcclusionCB {
    float depthA;
    float depthB;
    float2 focal;
    float2 center;
    float radius;
    float fadeStart;
    float fadeEnd;
    float strength;
    uint2 padding;
};

struct SkyFogCB {
    float4 dirX;
    float4 dirY;
    float4 dirW;
    float4 fogColor;
    float depthA;
    float depthB;
    float haze;
    float padding;
};

struct CarLightCB {
    float4 dirX;
    float4 dirY;
    float4 dirW;
    float4 light;
    float4 color;
    float4 direction;
    float4 up;
    float4 screen;
};

struct CarLightCompositeCB {
    float invLevel;
    float albedoFloor;
    float knee;
    float padding;
    float depthA;
    float depthB;
    float padding2[2];
};

struct CarReflectionDrawCB {
    float2 resolution;
    float2 screenScale;
    float2 screenOffset;
    float atlasFaceSize;
    float strength;
    float3 cameraPosition;
    float mirror;
    float3 carMin;
    float blur;
    float3 carMax;
    float padding0;
};

struct RSPVertexTestZCB {
    float2 resolutionScale;
    uint vertexIndex;
    uint srcIndexStart;
    uint dstIndexStart;
    uint indexCount;
};

// The constant buffer RtParams of postProcess and rtCompose.
struct RaytracingParams {
    float4x4 view;
    float4x4 viewI;
    float4x4 projection;
    float4x4 projectionI;
    float4x4 viewProj;
    float4x4 prevViewProj;
    float4 cameraU;
    float4 cameraV;
    float4 cameraW;
    float4 viewport;
    float4 resolution;
    float4 ambientBaseColor;
    float4 ambientNoGIColor;
    float4 eyeLightDiffuseColor;
    float4 eyeLightSpecularColor;
    float2 pixelJitter;
    float fovRadians;
    float nearDist;
    float farDist;
    float giDiffuseStrength;
    float giBackgroundStrength;
    float motionBlurStrength;
    float tonemapExposure;
    float tonemapWhite;
    float tonemapBlack;
    uint diSamples;
    uint giSamples;
    uint diReproject;
    uint giReproject;
    uint binaryLockMask;
    uint maxLights;
    uint motionBlurSamples;
    uint lightsCount;
    uint interleavedRastersCount;
    int visualizationMode;
};

#endif
