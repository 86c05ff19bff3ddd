// What the full-screen triangle hands the pixel shaders: the position and a texture coordinate
// from (0, 0) at the top-left corner of the target to (1, 1) at the bottom-right.
#ifndef FULLSCREEN_HLSLI
#define FULLSCREEN_HLSLI

struct FullScreenVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

#endif
