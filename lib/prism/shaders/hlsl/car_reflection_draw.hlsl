// Draws a car with the reflection taken from the cube atlas (six faces side by side). Interface
// complete; the owner's reflection model is left to it: for now the reflected view direction
// picks an atlas face and the reflection is blended in by strength.
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<CarReflectionDrawCB> gConstants;
Texture2D<float4> gCube : register(t1);
SamplerState gSampler : register(s2);

struct VertexInput {
    [[vk::location(0)]] float4 position : POSITION0;
    [[vk::location(1)]] float4 normal : TEXCOORD0;
    [[vk::location(2)]] float4 world : TEXCOORD1;
};

struct VertexOutput {
    float4 position : SV_Position;
    float3 normal : TEXCOORD0;
    float3 world : TEXCOORD1;
};

VertexOutput VSMain(VertexInput input) {
    VertexOutput output;
    output.position = float4(input.position.xy * gConstants.screenScale + gConstants.screenOffset, input.position.zw);
    output.normal = input.normal.xyz;
    output.world = clamp(input.world.xyz, gConstants.carMin, gConstants.carMax);
    return output;
}

float4 PSMain(VertexOutput input) : SV_Target0 {
    const float3 view = normalize(input.world - gConstants.cameraPosition + 0.0001);
    float3 direction = reflect(view, normalize(input.normal + 0.0001));
    direction.x *= gConstants.mirror;
    const float3 magnitude = abs(direction);
    uint face;
    float2 uv;
    if (magnitude.x >= magnitude.y && magnitude.x >= magnitude.z) {
        face = direction.x > 0.0 ? 0 : 1;
        uv = direction.zy / magnitude.x;
    } else if (magnitude.y >= magnitude.z) {
        face = direction.y > 0.0 ? 2 : 3;
        uv = direction.xz / magnitude.y;
    } else {
        face = direction.z > 0.0 ? 4 : 5;
        uv = direction.xy / magnitude.z;
    }
    const float2 atlas = (float2(face, 0.0) + uv * 0.5 + 0.5) * gConstants.atlasFaceSize / gConstants.resolution;
    const float4 reflection = gCube.SampleLevel(gSampler, atlas, gConstants.blur);
    return float4(reflection.rgb, gConstants.strength);
}
