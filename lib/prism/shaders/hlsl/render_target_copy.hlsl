// Copies one render target into another of the same size. With SAMPLES the source is
// multisampled and each sample is copied to the same sample of the target.
//
// Depth and colour meet as the console's 16-bit pixel: a framebuffer drawn as depth and read as
// a colour image (or the other way round) holds the same word in game memory either way. So a
// colour stands for the RGBA5551 word it encodes to, and a depth for the compressed depth word:
// - DEPTH (colour into depth) writes the depth of the colour's RGBA5551 word;
// - FROM_DEPTH (depth into colour) writes the colour whose RGBA5551 word is the depth's word.
// Written back to game memory, the converted target gives the same bytes as its source would
// (the depth word's two delta bits are always 0). The layout is the same at both colour
// precisions, so RenderTargetCopyCB's flag does not change it.
#include "common/framebuffer_pixels.hlsli"
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

#if SAMPLES && FROM_DEPTH
Texture2DMS<float, SAMPLES> gInput : register(t1);
#elif SAMPLES
Texture2DMS<float4, SAMPLES> gInput : register(t1);
#elif FROM_DEPTH
Texture2D<float> gInput : register(t1);
#else
Texture2D<float4> gInput : register(t1);
#endif

struct Output {
    float4 color : SV_Target0;
#if DEPTH
    float depth : SV_Depth;
#endif
};

#if SAMPLES
Output PSMain(FullScreenVertex input, uint sampleIndex : SV_SampleIndex) {
    const int2 texel = int2(input.position.xy);
#if FROM_DEPTH
    const float4 color = rgba5551ToFloat(floatToDepth(gInput.Load(texel, sampleIndex)));
#else
    const float4 color = gInput.Load(texel, sampleIndex);
#endif
#else
Output PSMain(FullScreenVertex input) {
    const int3 texel = int3(input.position.xy, 0);
#if FROM_DEPTH
    const float4 color = rgba5551ToFloat(floatToDepth(gInput.Load(texel)));
#else
    const float4 color = gInput.Load(texel);
#endif
#endif
    Output output;
    output.color = color;
#if DEPTH
    output.depth = depthToFloat(floatToRgba5551(color, 0u));
#endif
    return output;
}
