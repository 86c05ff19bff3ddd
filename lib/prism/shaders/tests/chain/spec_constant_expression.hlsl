// Branches on expressions of specialisation constants, as the raster shaders do.
[[vk::constant_id(0)]] const uint gFlags = 0;
[[vk::constant_id(1)]] const uint gMode = 0;

float4 PSMain(float4 position : SV_Position) : SV_Target0 {
    float4 color = float4(0.25, 0.25, 0.25, 1.0);
    if ((gFlags & 4u) != 0u) {
        color.r = 1.0;
    }
    if (gMode + 1u == 3u) {
        color.g = 1.0;
    }
    return color;
}
