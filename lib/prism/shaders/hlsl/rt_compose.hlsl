// Composes the shading images of the raster pipeline layout's common set into the scene: diffuse
// lit by the direct and indirect light (filtered when reprojection is on) and the eye light,
// reflection, refraction and the transparent layer. The motion and lock images belong to the
// temporal passes and are not touched here.
#include "common/fullscreen.hlsli"
#include "records/fixed_pipeline_records.hlsli"

ConstantBuffer<RaytracingParams> RtParams : register(b25);
[[vk::image_format("unknown")]] RWTexture2D<float4> gShadingPosition : register(u46);
[[vk::image_format("unknown")]] RWTexture2D<float4> gShadingNormal : register(u47);
[[vk::image_format("unknown")]] RWTexture2D<float4> gShadingSpecular : register(u48);
[[vk::image_format("unknown")]] RWTexture2D<float4> gDiffuse : register(u49);
[[vk::image_format("unknown")]] RWTexture2D<uint> gInstanceId : register(u50);
[[vk::image_format("unknown")]] RWTexture2D<float4> gDirectLightAccum : register(u51);
[[vk::image_format("unknown")]] RWTexture2D<float4> gIndirectLightAccum : register(u52);
[[vk::image_format("unknown")]] RWTexture2D<float4> gReflection : register(u53);
[[vk::image_format("unknown")]] RWTexture2D<float4> gRefraction : register(u54);
[[vk::image_format("unknown")]] RWTexture2D<float4> gTransparent : register(u55);
[[vk::image_format("unknown")]] RWTexture2D<float2> gFlow : register(u56);
[[vk::image_format("unknown")]] RWTexture2D<float> gReactiveMask : register(u57);
[[vk::image_format("unknown")]] RWTexture2D<float> gLockMask : register(u58);
[[vk::image_format("unknown")]] RWTexture2D<float> gDepth : register(u60);
[[vk::image_format("unknown")]] RWTexture2D<float4> gFilteredDirectLight : register(u65);
[[vk::image_format("unknown")]] RWTexture2D<float4> gFilteredIndirectLight : register(u66);

float4 PSMain(FullScreenVertex input) : SV_Target0 {
    const uint2 texel = uint2(input.position.xy);
    const float4 diffuse = gDiffuse[texel];
    const bool filtered = RtParams.diReproject != 0 || RtParams.giReproject != 0;
    const float3 direct = filtered ? gFilteredDirectLight[texel].rgb : gDirectLightAccum[texel].rgb;
    const float3 indirect = filtered ? gFilteredIndirectLight[texel].rgb : gIndirectLightAccum[texel].rgb;
    const float3 ambient = gInstanceId[texel] == 0 ? RtParams.ambientBaseColor.rgb : RtParams.ambientNoGIColor.rgb;
    float3 color = diffuse.rgb * (direct + indirect * RtParams.giDiffuseStrength + ambient);
    color += gReflection[texel].rgb * gShadingSpecular[texel].a + gRefraction[texel].rgb;
    const float3 toEye = normalize(-gShadingPosition[texel].xyz + 0.0001);
    const float eye = saturate(dot(normalize(gShadingNormal[texel].xyz + 0.0001), toEye));
    color += eye * RtParams.eyeLightDiffuseColor.rgb * diffuse.rgb;
    // The sky (nothing drawn) keeps its colour unlit.
    if (gDepth[texel] >= 1.0) {
        color = diffuse.rgb;
    }
    const float4 transparent = gTransparent[texel];
    color = lerp(color, transparent.rgb, transparent.a);
    // Transparent texels are marked reactive for the temporal passes that follow.
    gReactiveMask[texel] = transparent.a;
    return float4(color, diffuse.a);
}
