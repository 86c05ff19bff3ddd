// The raster pixel shader: texturing, both combiner cycles, alpha compare, the blender and the
// coverage mask, with the draw's description as specialisation constants (or, UBERSHADER, read
// per draw). Variants: SMOOTH_SHADE (no flat colour input), MULTISAMPLED (the depth of a
// multisampled pair) and COVERAGE (writes the coverage mask).
#include "raster_common.hlsli"
#include "texturing.hlsli"
#include "combiner.hlsli"
#include "blender.hlsli"
#include "noise.hlsli"

struct PixelInput {
    float4 position : SV_Position;
    [[vk::location(0)]] float2 uv : TEXCOORD;
    [[vk::location(1)]] float4 smoothColor : COLOR0;
#ifndef SMOOTH_SHADE
    [[vk::location(2)]] nointerpolation float4 flatColor : COLOR1;
#endif
};

struct PixelOutput {
    [[vk::location(0)]] float4 color : SV_Target0;
    [[vk::location(0)]] [[vk::index(1)]] float4 blend : SV_Target1;
#ifdef COVERAGE
    uint coverage : SV_Coverage;
#endif
};

// The tiles of the draw's two texels: the texture LOD picks a level and its fraction; otherwise
// texel 1 comes from the tile after texel 0's.
struct TileChoice {
    uint tile0;
    uint tile1;
    float lodFraction;
};

TileChoice chooseTiles(RenderIndices indices, float2 uv) {
    TileChoice choice;
    choice.tile0 = indices.rdpTileIndex;
    choice.tile1 = indices.rdpTileIndex + min(indices.rdpTileCount, 2u) - 1u;
    choice.lodFraction = 0.0;
    if (RP_TEXTURE_LOD != 0u && indices.rdpTileCount > 1u) {
        // Texels per native pixel.
        const float2 scale = FbParams.resolutionScale;
        const float lod = max(length(ddx(uv) * scale.x), length(ddy(uv) * scale.y));
        const uint maxLevel = indices.rdpTileCount - 1u;
        uint level = 0u;
        if (lod >= 1.0) {
            const float whole = floor(log2(lod));
            level = min(uint(whole), maxLevel);
            choice.lodFraction = level >= maxLevel ? 1.0 : saturate(lod / exp2(whole) - 1.0);
        }
        choice.tile0 = indices.rdpTileIndex + level;
        choice.tile1 = indices.rdpTileIndex + min(level + 1u, maxLevel);
    }
    return choice;
}

// A value from 0 to 255 that differs per pixel and frame.
uint pixelNoise(float4 position, uint salt) {
    const uint2 pixel = uint2(floor(position.xy));
    uint state = teaHash(FrParams.frameCount, pixel.x + 65536u * pixel.y);
    state ^= salt;
    return (lcgNext(state) >> 16) & 0xFFu;
}

bool RasterPS(float4 position, float2 uv, float4 smoothColor, float4 flatColor, out float4 resultColor,
              out float4 resultBlend, out uint resultCoverage) {
    const RenderIndices indices = instanceRenderIndices[gConstants.renderIndex];
    loadRenderParams(indices);
    const RDPParams params = instanceRDPParams[indices.instanceIndex];
    resultCoverage = 0xFFFFFFFFu;
    resultBlend = float4(1.0, 1.0, 1.0, 1.0);

    // Decal draws keep only the pixels on the depth already drawn.
    if (RP_Z_MODE == 3u && RP_DEPTH_COMPARE != 0u) {
#ifdef MULTISAMPLED
        const float background = gBackgroundDepth.Load(int2(position.xy), 0);
#else
        const float background = gBackgroundDepth.Load(int3(int2(position.xy), 0));
#endif
        if (position.z > background + max(abs(background) * 0.001, 1.0 / 65536.0)) {
            return false;
        }
    }

    if (RP_CYCLE_TYPE == CycleCopy) {
        float4 texel = float4(0.0, 0.0, 0.0, 0.0);
        if (indices.rdpTileCount > 0u) {
            texel = sampleTile(indices.rdpTileIndex, uv);
        }
        if (RP_ALPHA_COMPARE != 0u && texel.a < 0.5 / 255.0) {
            return false;
        }
        resultColor = texel;
        return true;
    }
    if (RP_CYCLE_TYPE == CycleFill) {
        resultColor = params.primColor;
        return true;
    }

    CombinerInputs inputs;
    inputs.shade = saturate(RP_SMOOTH_SHADE != 0u ? smoothColor : flatColor);
    inputs.prim = params.primColor;
    inputs.env = params.envColor;
    inputs.keyCenter = float3(params.keyCenter[0], params.keyCenter[1], params.keyCenter[2]);
    inputs.keyScale = float3(params.keyScale[0], params.keyScale[1], params.keyScale[2]);
    inputs.k4 = float(params.convertK[4]) / 255.0;
    inputs.k5 = float(params.convertK[5]) / 255.0;
    inputs.primLodFraction = params.primLOD.x;
    inputs.noise = 0.0;
    if (CC0_COLOR_A == 7u || CC1_COLOR_A == 7u) {
        inputs.noise = float(pixelNoise(position, 0u)) / 255.0;
    }
    inputs.combined = float4(0.0, 0.0, 0.0, 0.0);
    inputs.texel0 = float4(0.0, 0.0, 0.0, 0.0);
    inputs.texel1 = float4(0.0, 0.0, 0.0, 0.0);
    const TileChoice tiles = chooseTiles(indices, uv);
    inputs.lodFraction = tiles.lodFraction;
    if (RP_READS_TEXEL0 != 0u && indices.rdpTileCount > 0u) {
        inputs.texel0 = sampleTile(tiles.tile0, uv);
    }
    if (RP_READS_TEXEL1 != 0u && indices.rdpTileCount > 0u) {
        inputs.texel1 = sampleTile(tiles.tile1, uv);
    }

    // One-cycle mode runs the second cycle's equation; in two-cycle mode the second cycle sees the
    // first's result as the combined input and the two texels swapped.
    float4 combined;
    if (RP_CYCLE_TYPE == CycleTwo) {
        inputs.combined = combineCycle0(inputs);
        const float4 texel0 = inputs.texel0;
        inputs.texel0 = inputs.texel1;
        inputs.texel1 = texel0;
    }
    combined = combineCycle1(inputs);
    combined.rgb = saturate(combined.rgb + combined.rgb * gConstants.particleLight.rgb);

    if (RP_ALPHA_COMPARE != 0u) {
        uint threshold = RP_DITHER_ALPHA != 0u ? pixelNoise(position, 0x5A5A5A5Au) : uint(round(params.blendColor.a * 255.0));
        if (uint(round(combined.a * 255.0)) < threshold) {
            return false;
        }
    }

    // Coverage: full for every covered pixel; with alpha as coverage, the alpha picks how many
    // samples the pixel covers.
    float pixelAlpha = combined.a;
    if (RP_ALPHA_CVG_SEL != 0u) {
        uint samples = RP_SAMPLE_COUNT;
        const uint covered = uint(round(combined.a * float(samples)));
        resultCoverage = covered >= 32u ? 0xFFFFFFFFu : (1u << covered) - 1u;
        pixelAlpha = RP_CVG_X_ALPHA != 0u ? combined.a : 1.0;
    }

    BlenderInputs blender;
    blender.pixel = blendValue(combined.rgb, 0.0);
    blender.pixelAlpha = pixelAlpha;
    blender.shadeAlpha = inputs.shade.a;
    blender.blendColor = params.blendColor;
    blender.fogColor = params.fogColor;
    BlendValue blended = blendCycle0(blender);
    if (RP_CYCLE_TYPE == CycleTwo) {
        blender.pixel = blended;
        blended = blendCycle1(blender);
    }
    const float keep = 1.0 - saturate(blended.memory);
    resultColor = float4(keep > 0.0 ? blended.color / keep : float3(0.0, 0.0, 0.0), pixelAlpha);
    resultBlend = float4(keep, keep, keep, keep);
#ifdef UBERSHADER
    if (FrParams.viewUbershaders != 0u) {
        resultColor.rgb = lerp(resultColor.rgb, float3(1.0, 0.0, 1.0), 0.5);
    }
#endif
    return true;
}

PixelOutput PSMain(PixelInput input) {
#ifdef SMOOTH_SHADE
    const float4 flatColor = input.smoothColor;
#else
    const float4 flatColor = input.flatColor;
#endif
    float4 color;
    float4 blend;
    uint coverage;
    if (!RasterPS(input.position, input.uv, input.smoothColor, flatColor, color, blend, coverage)) {
        discard;
    }
    PixelOutput output;
    output.color = color;
    output.blend = blend;
#ifdef COVERAGE
    output.coverage = coverage;
#endif
    return output;
}
