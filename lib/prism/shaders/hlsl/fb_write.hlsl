// Encodes rows of a render target into the game's pixel format for game memory: RGBA5551 with
// the selected dither, RGBA8888, 8-bit intensity, or (DEPTH, DEPTH_MS: sample 0) the 16-bit
// compressed depth. Each game pixel reads the target texel under its centre at the target's
// scale, so a scaled target gives the game pixel its nearest drawn texel. The elements are
// written in the console's byte order through an 8-, 16- or 32-bit view; 4-bit images are not
// encoded (the console never draws into one). offset.y is the first row; ditherPattern and ditherRandomSeed
// carry the caller's dither selection (3: none) and seed.
#include "common/framebuffer_pixels.hlsli"
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<FbWriteCB> gConstants;
RWBuffer<uint> gOutput : register(u1);
#if DEPTH_MS
Texture2DMS<float> gInput : register(t0, space1);
#elif DEPTH
Texture2D<float> gInput : register(t0, space1);
#else
Texture2D<float4> gInput : register(t0, space1);
#endif

[numthreads(8, 8, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (any(id.xy >= gConstants.resolution) || gConstants.siz == 0u) {
        return;
    }
    const uint2 pixel = uint2(gConstants.offset.x + id.x, gConstants.offset.y + id.y);
    const uint index = pixel.y * gConstants.resolution.x + pixel.x;
    const int2 texel = int2((float2(pixel) + 0.5) * float2(gConstants.scaleX, gConstants.scaleY));
#if DEPTH_MS
    gOutput[index] = swap16(floatToDepth(gInput.Load(texel, 0)));
#elif DEPTH
    gOutput[index] = swap16(floatToDepth(gInput.Load(int3(texel, 0))));
#else
    const float4 color = gInput.Load(int3(texel, 0));
    switch (gConstants.siz) {
    case 1u: gOutput[index] = uint(round(saturate(color.r) * 255.0)); break;
    case 2u:
        gOutput[index] = swap16(floatToRgba5551(color, ditherValue(gConstants.ditherPattern, pixel,
                                                                   gConstants.ditherRandomSeed)));
        break;
    default: gOutput[index] = swap32(floatToRgba8(color)); break;
    }
#endif
}
