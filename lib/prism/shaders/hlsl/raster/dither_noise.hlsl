// The dither-noise passes drawn over a draw's pixels after it: noise of up to 7/255 x strength per
// channel, added (ADD), subtracted (SUBTRACT, after ADD: noise centred on zero) or subtracted
// alone (NEGATIVE, a darkening). The pipelines add or subtract; the shader gives the amount.
#include "raster_common.hlsli"
#include "noise.hlsli"

float4 PSMain(float4 position : SV_Position) : SV_Target0 {
    const uint2 pixel = uint2(floor(position.xy));
    const float s = FrParams.ditherNoiseStrength;
    uint state = teaHash(FrParams.frameCount, gConstants.renderIndex * (pixel.x + 65536u * pixel.y));
    float3 noise;
    noise.r = float(lcgNext(state) & 0xFFFFFFu) * (1.0 / 16777216.0) * s * (7.0 / 255.0);
    noise.g = float(lcgNext(state) & 0xFFFFFFu) * (1.0 / 16777216.0) * s * (7.0 / 255.0);
    noise.b = float(lcgNext(state) & 0xFFFFFFu) * (1.0 / 16777216.0) * s * (7.0 / 255.0);
#if defined(NOISE_ADD)
    const float3 amount = noise - s * (3.5 / 255.0);
#elif defined(NOISE_SUBTRACT)
    const float3 amount = s * (3.5 / 255.0) - noise;
#else
    const float3 amount = s * (7.0 / 255.0) - noise;
#endif
    return float4(max(amount, 0.0), 0.0);
}
