// Copies one render target into another of the same size. With SAMPLES the source is
// multisampled and each sample is copied to the same sample of the target. With DEPTH the copy
// also writes depth, encoded in the source's colour: the red channel of a 16-bit target, or the
// red and green channels (high and low byte) of an 8-bit one.
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

#if SAMPLES
Texture2DMS<float4, SAMPLES> gInput : register(t1);
#else
Texture2D<float4> gInput : register(t1);
#endif
#if DEPTH
[[vk::push_constant]] ConstantBuffer<RenderTargetCopyCB> gConstants;
#endif

struct Output {
    float4 color : SV_Target0;
#if DEPTH
    float depth : SV_Depth;
#endif
};

#if SAMPLES
Output PSMain(FullScreenVertex input, uint sampleIndex : SV_SampleIndex) {
    const float4 color = gInput.Load(int2(input.position.xy), sampleIndex);
#else
Output PSMain(FullScreenVertex input) {
    const float4 color = gInput.Load(int3(input.position.xy, 0));
#endif
    Output output;
    output.color = color;
#if DEPTH
    output.depth = gConstants.usesHDR != 0 ? color.r : (floor(color.r * 255.0 + 0.5) * 256.0 + floor(color.g * 255.0 + 0.5)) / 65535.0;
#endif
    return output;
}
