// The RSP's vertex work on the GPU, one thread a vertex: the position through its world and
// view-projection transforms into the viewport's pixels (times w, as the raster vertex shader
// takes them); with lighting, the shade colour from the directional and point lights and the
// ambient light that ends each light list; fog from the depth into alpha; texture coordinates,
// or ones generated from the normal through the look-at vectors. An interpolated display frame
// moves positions and texture coordinates back along their deltas by the part of the game frame
// not yet reached.
//
// The workload's arrays are read as they are packed: positions and velocities 3 floats a vertex,
// texture coordinates 2, colours and normals 4 bytes, records as plain words, matrices as four
// rows (row vectors times the matrix, as the interpreter multiplies).
#include "records/fixed_pipeline_records.hlsli"

[[vk::push_constant]] ConstantBuffer<RSPProcessCB> gConstants;
Buffer<float> srcPos : register(t1);
Buffer<float> srcVel : register(t2);
Buffer<float> srcTc : register(t3);
Buffer<float> srcTcVel : register(t4);
Buffer<uint> srcCol : register(t5);
Buffer<int> srcNorm : register(t6);
Buffer<uint> srcViewProjIndices : register(t7);
Buffer<uint> srcWorldIndices : register(t8);
Buffer<uint> srcFogIndices : register(t9);     // fog record + 1; 0 for none
Buffer<uint> srcLightIndices : register(t10);
Buffer<uint> srcLightCounts : register(t11);   // lights with the ambient one last; 0 unlit
Buffer<uint> srcLookAtIndices : register(t12); // look-at record x 4 + linear x 2 + 1; 0 for none
StructuredBuffer<float> rspViewportVector : register(t13); // scale xyz, translate xyz
StructuredBuffer<float> rspFogVector : register(t14);      // multiplier, offset
StructuredBuffer<uint> rspLightVector : register(t15);     // posDir, col, colc (floats), kc, kl, kq
StructuredBuffer<float> rspLookAtVector : register(t16);   // x xyz, y xyz
StructuredBuffer<float4> viewProjTransforms : register(t17);
StructuredBuffer<float4> worldTransforms : register(t18);
RWStructuredBuffer<float4> dstPos : register(u19);
RWStructuredBuffer<float2> dstTc : register(u20);
RWStructuredBuffer<float4> dstCol : register(u21);

static const float Pi = 3.14159265;

float3 lightFloat3(uint record, uint word) {
    const uint b = record * 12 + word;
    return float3(asfloat(rspLightVector[b]), asfloat(rspLightVector[b + 1]), asfloat(rspLightVector[b + 2]));
}

float3 safeNormalize(float3 v) {
    const float length2 = dot(v, v);
    return length2 > 0.0 ? v * rsqrt(length2) : float3(0.0, 0.0, 0.0);
}

[numthreads(64, 1, 1)]
void CSMain(uint3 id : SV_DispatchThreadID) {
    if (id.x >= gConstants.vertexCount) {
        return;
    }
    const uint v = gConstants.vertexStart + id.x;
    const float back = 1.0 - gConstants.curFrameWeight;
    const float3 position = float3(srcPos[v * 3], srcPos[v * 3 + 1], srcPos[v * 3 + 2]) -
                            float3(srcVel[v * 3], srcVel[v * 3 + 1], srcVel[v * 3 + 2]) * back;

    const uint w = srcWorldIndices[v] * 4;
    const float4 world = position.x * worldTransforms[w] + position.y * worldTransforms[w + 1] +
                         position.z * worldTransforms[w + 2] + worldTransforms[w + 3];
    const uint p = srcViewProjIndices[v];
    const float4 clip = world.x * viewProjTransforms[p * 4] + world.y * viewProjTransforms[p * 4 + 1] +
                        world.z * viewProjTransforms[p * 4 + 2] + world.w * viewProjTransforms[p * 4 + 3];
    const float3 scale = float3(rspViewportVector[p * 6], rspViewportVector[p * 6 + 1], rspViewportVector[p * 6 + 2]);
    const float3 translate =
        float3(rspViewportVector[p * 6 + 3], rspViewportVector[p * 6 + 4], rspViewportVector[p * 6 + 5]);
    // Screen y grows downwards.
    dstPos[v] = float4(clip.x * scale.x + translate.x * clip.w, -clip.y * scale.y + translate.y * clip.w,
                       clip.z * scale.z + translate.z * clip.w, clip.w);

    float4 color = float4(srcCol[v * 4], srcCol[v * 4 + 1], srcCol[v * 4 + 2], srcCol[v * 4 + 3]) / 255.0;
    const uint lightCount = srcLightCounts[v];
    const uint lookAt = srcLookAtIndices[v];
    float3 normal = float3(0.0, 0.0, 0.0);
    if (lightCount > 0 || lookAt != 0) {
        // The normal's bytes take the colour's place; lights are given in the modelview's space.
        const float3 n = float3(srcNorm[v * 4], srcNorm[v * 4 + 1], srcNorm[v * 4 + 2]);
        normal = safeNormalize(n.x * worldTransforms[w].xyz + n.y * worldTransforms[w + 1].xyz +
                               n.z * worldTransforms[w + 2].xyz);
    }
    if (lightCount > 0) {
        const uint first = srcLightIndices[v];
        float3 light = lightFloat3(first + lightCount - 1, 3);
        for (uint i = 0; i + 1 < lightCount; i++) {
            const uint record = first + i;
            const uint kc = rspLightVector[record * 12 + 9];
            if (kc == 0) {
                const float3 direction = safeNormalize(lightFloat3(record, 0));
                light += lightFloat3(record, 3) * max(dot(normal, direction), 0.0);
            } else {
                // A point light at a position in the same space as the vertex, fading with the
                // distance by its constant, linear and quadratic factors.
                const float3 toLight = lightFloat3(record, 0) - world.xyz;
                const float distance = length(toLight);
                const float kl = float(rspLightVector[record * 12 + 10]);
                const float kq = float(rspLightVector[record * 12 + 11]);
                const float fade = float(kc) / (float(kc) + kl * distance / 8.0 + kq * distance * distance / 1024.0);
                light += lightFloat3(record, 3) * max(dot(normal, safeNormalize(toLight)), 0.0) * fade;
            }
        }
        color.rgb = saturate(light);
    }
    const uint fog = srcFogIndices[v];
    if (fog != 0) {
        // The console's fog factor runs over 0 to 255 of the depth z / w.
        const float depth = clip.w != 0.0 ? clip.z / clip.w : 0.0;
        color.a = saturate((depth * rspFogVector[(fog - 1) * 2] + rspFogVector[(fog - 1) * 2 + 1]) / 255.0);
    }
    dstCol[v] = color;

    float2 tc = float2(srcTc[v * 2], srcTc[v * 2 + 1]) - float2(srcTcVel[v * 2], srcTcVel[v * 2 + 1]) * back;
    if (lookAt != 0) {
        // The coordinates hold the texture scale; the generated ones span it as the normal turns
        // from facing away to facing each look-at vector (in whole texels, scale / 64).
        const uint r = ((lookAt - 1) >> 2) * 6;
        const float3 x = safeNormalize(float3(rspLookAtVector[r], rspLookAtVector[r + 1], rspLookAtVector[r + 2]));
        const float3 y =
            safeNormalize(float3(rspLookAtVector[r + 3], rspLookAtVector[r + 4], rspLookAtVector[r + 5]));
        const float2 d = clamp(float2(dot(normal, x), dot(normal, y)), -1.0, 1.0);
        const float2 t = ((lookAt - 1) & 2) != 0 ? 1.0 - acos(d) / Pi : (d + 1.0) * 0.5;
        tc = t * tc / 64.0;
    }
    dstTc[v] = tc;
}
