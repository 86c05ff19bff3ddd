// The UI's triangles: positions in target pixels moved by the draw's translation and mapped by
// the transform (projection times the engine's transform), coloured by the vertex and the texture.
struct Constants {
    float4x4 transform;  // four columns
    float2 translation;
};

[[vk::push_constant]] ConstantBuffer<Constants> gInput;
[[vk::binding(1, 0)]] SamplerState gSampler;
[[vk::binding(2, 1)]] Texture2D<float4> gTexture;

struct VertexInput {
    [[vk::location(0)]] float2 position : POSITION;
    [[vk::location(1)]] float4 color : COLOR;
    [[vk::location(2)]] float2 uv : TEXCOORD;
};

struct VertexOutput {
    float4 position : SV_Position;
    [[vk::location(0)]] float4 color : COLOR;
    [[vk::location(1)]] float2 uv : TEXCOORD;
};

VertexOutput VSMain(VertexInput input) {
    VertexOutput output;
    output.position = mul(gInput.transform, float4(input.position + gInput.translation, 0.0, 1.0));
    output.color = input.color;
    output.uv = input.uv;
    return output;
}

float4 PSMain(VertexOutput input) : SV_Target0 {
    return gTexture.Sample(gSampler, input.uv) * input.color;
}
