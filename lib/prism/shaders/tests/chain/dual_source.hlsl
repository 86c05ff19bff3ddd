// Dual-source blending: the second output blends as index 1 of location 0.
struct PSOutput {
    float4 color : SV_Target0;
    [[vk::location(0)]] [[vk::index(1)]] float4 blend : SV_Target1;
};

PSOutput PSMain(float4 position : SV_Position) {
    PSOutput output;
    output.color = float4(position.xy, 0.0, 1.0);
    output.blend = float4(0.5, 0.5, 0.5, 0.5);
    return output;
}
