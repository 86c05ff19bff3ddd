// Sets the adapted luminance to a fixed value.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<HistogramSetCB> gConstants;
RWTexture2D<float> LuminanceOutput : register(u1);

[numthreads(1, 1, 1)]
void CSMain() {
    LuminanceOutput[uint2(0, 0)] = gConstants.luminanceValue;
}
