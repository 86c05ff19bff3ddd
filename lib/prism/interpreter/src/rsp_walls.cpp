// Wall double-siding: culled, near-vertical triangles without a coplanar partner facing the other
// way get a reversed copy in the index array, so the renderer's added views see them from
// behind; a partner that turns up later collapses the copy again. Only the renderer's own
// commands turn it on.
#include <algorithm>
#include <cmath>

#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism {

namespace {

constexpr uint32_t kNoCopy = 0xFFFFFFFFu;

uint64_t wallKey(uint32_t bucket, int32_t distanceBucket) {
    return (uint64_t(bucket & 0x7F) << 32) | uint32_t(distanceBucket);
}

float3 worldPosition(const DrawData& data, uint32_t v) {
    if (size_t(v) * 3 + 2 >= data.pos.size()) {
        return {};
    }
    uint16_t world = data.worldIndices[v];
    const float4x4& m = world < data.worldTransforms.size() ? data.worldTransforms[world] : float4x4::identity();
    float4 p = transformPoint({data.pos[size_t(v) * 3], data.pos[size_t(v) * 3 + 1], data.pos[size_t(v) * 3 + 2]}, m);
    return {p.x, p.y, p.z};
}

// The triangle in the wall plane: u along the tangent, y as it is.
struct Flat {
    float2 v[3];
};

Flat flatten(const float3& p0, const float3& p1, const float3& p2, float2 tangent) {
    auto f = [tangent](const float3& p) { return float2{p.x * tangent.x + p.z * tangent.y, p.y}; };
    return {{f(p0), f(p1), f(p2)}};
}

// Whether the separating gap on any edge normal of either triangle reaches the tolerance.
bool separated(const Flat& a, const Flat& b, float tolerance) {
    for (const Flat* edges : {&a, &b}) {
        for (int e = 0; e < 3; e++) {
            float du = edges->v[(e + 1) % 3].x - edges->v[e].x;
            float dy = edges->v[(e + 1) % 3].y - edges->v[e].y;
            float length = std::sqrt(du * du + dy * dy);
            if (length < 1e-6f) {
                continue;
            }
            float ax = -dy / length, ay = du / length;
            float minA = INFINITY, maxA = -INFINITY, minB = INFINITY, maxB = -INFINITY;
            for (int k = 0; k < 3; k++) {
                float pa = a.v[k].x * ax + a.v[k].y * ay;
                float pb = b.v[k].x * ax + b.v[k].y * ay;
                minA = std::min(minA, pa), maxA = std::max(maxA, pa);
                minB = std::min(minB, pb), maxB = std::max(maxB, pb);
            }
            if (std::max(minA - maxB, minB - maxA) >= tolerance) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

void RSP::excludeWallTexture(uint32_t address) {
    uint32_t a = address & 0x1FFFFFFFu;
    if (a == 0) {
        wallExcludedTextures.clear();
    } else if (std::find(wallExcludedTextures.begin(), wallExcludedTextures.end(), a) == wallExcludedTextures.end()) {
        wallExcludedTextures.push_back(a);
    }
}

bool RSP::findWallOverlaps(uint32_t bucket, float distance, int sign, const WallRecord& record, float2 tangent) {
    DrawData& data = state->workload().drawData;
    const Flat mine = flatten(record.p0, record.p1, record.p2, tangent);
    int32_t base = int32_t(std::floor(0.125f * distance));
    bool found = false;
    for (int i = -1; i <= 1; i++) {
        for (int j = -3; j <= 3; j++) {
            auto it = wallTriangles.find(wallKey(bucket + uint32_t(i), base + j));
            if (it == wallTriangles.end()) {
                continue;
            }
            for (WallRecord& r : it->second) {
                float gap = std::fabs(r.distance - distance);
                float tolerance = 1.0f;
                if (sign > 0 && record.culled && r.culled) {
                    if (gap > 2.0f) {
                        continue;
                    }
                    tolerance = -0.5f;
                } else if (gap > 16.0f) {
                    continue;
                }
                if (separated(mine, flatten(r.p0, r.p1, r.p2, tangent), tolerance)) {
                    continue;
                }
                found = true;
                if (r.copyIndex != kNoCopy) {
                    data.faceIndices[r.copyIndex + 1] = data.faceIndices[r.copyIndex];
                    data.faceIndices[r.copyIndex + 2] = data.faceIndices[r.copyIndex];
                    r.copyIndex = kNoCopy;
                }
            }
        }
    }
    return found;
}

bool RSP::processWallTriangle(uint32_t a, uint32_t b, uint32_t c) {
    DrawData& data = state->workload().drawData;
    float3 p0 = worldPosition(data, a), p1 = worldPosition(data, b), p2 = worldPosition(data, c);
    float3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    float3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    float S = n.x * n.x + n.y * n.y + n.z * n.z;
    if (S <= 1e-12f || 0.09f * S <= n.y * n.y) {
        return false; // degenerate, or not steep enough to be a wall
    }
    if (wallTrianglesWorkload != int32_t(state->workloadIndex()) ||
        data.faceIndices.size() < wallTrianglesIndexCount) {
        wallTriangles.clear();
        wallTrianglesWorkload = int32_t(state->workloadIndex());
    }
    WallRecord record;
    record.culled = (geometryMode() & cullBothMask) != 0;
    float length = std::sqrt(S);
    float nx = n.x / length, ny = n.y / length, nz = n.z / length;
    float angle = std::atan2(nz, nx);
    uint32_t bucket = uint32_t(saturatingInt32(std::floor((angle + 3.1415927f) / 6.2831855f * 128.0f))) & 0x7F;
    float d = nx * p0.x + ny * p0.y + nz * p0.z;
    float h = std::sqrt(nx * nx + nz * nz);
    float2 tangent{nz / h, -nx / h};
    record.p0 = p0, record.p1 = p1, record.p2 = p2;
    record.distance = d;

    bool sameFacing = findWallOverlaps(bucket, d, +1, record, tangent);
    bool opposite = findWallOverlaps(bucket + 64, -d, -1, record, tangent);
    bool found = sameFacing || opposite;

    bool copied = false;
    bool excluded = !wallExcludedTextures.empty() &&
                    std::find(wallExcludedTextures.begin(), wallExcludedTextures.end(),
                              state->rdp->lastLoadAddress & 0x1FFFFFFFu) != wallExcludedTextures.end();
    if (!excluded && record.culled && !found && wallMode == 1) {
        record.copyIndex = uint32_t(data.faceIndices.size());
        data.faceIndices.insert(data.faceIndices.end(), {c, b, a});
        copied = true;
    }
    wallTriangles[wallKey(bucket, int32_t(std::floor(d * 0.125f)))].push_back(record);
    if (!record.culled) {
        WallRecord mirrored = record;
        mirrored.distance = -d;
        wallTriangles[wallKey(bucket + 64, int32_t(std::floor(-d * 0.125f)))].push_back(mirrored);
    }
    wallTrianglesIndexCount = data.faceIndices.size();
    return copied;
}

} // namespace Prism
