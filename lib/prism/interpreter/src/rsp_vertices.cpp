// Vertex loads: the three vertex formats, the records a load writes when the RSP's flags ask for
// them (world transforms, projections, lights, fog, look-at), the per-vertex arrays, the float
// position buffers and the modify-vertex command.
#include <algorithm>
#include <cstring>

#include "prism/gbi_encoding.hpp"
#include "prism/interpreter/gbi.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism {

namespace {

// Appends values one by one: a braced list would go through a range insert, a library call per
// vertex on the hottest path of a frame.
template <typename T, typename... Values>
void append(std::vector<T>& v, Values... values) {
    (v.push_back(T(values)), ...);
}

} // namespace

namespace {

using namespace gbi::geometry;

float3 timesDirectionAdjust(const float3& d, const float4 (&rows)[3]) {
    return {d.x * rows[0].x + d.y * rows[1].x + d.z * rows[2].x, d.x * rows[0].y + d.y * rows[1].y + d.z * rows[2].y,
            d.x * rows[0].z + d.y * rows[1].z + d.z * rows[2].z};
}

RecordBytes<16> slotRecord(const uint8_t (&slot)[16]) {
    RecordBytes<16> r;
    std::memcpy(r.bytes, slot, 16);
    return r;
}

} // namespace

void RSP::loadVertices(uint32_t address, uint32_t count, uint32_t first) {
    if (first > 255 || count + first > 256) {
        return;
    }
    uint32_t p = fromSegmentedMasked(address);
    state->rdram.read(vertices[first], p, count * 16);
    processVertices(p, first, first + count, VertexSource::Standard);
}

void RSP::loadVerticesIndexedColor(uint32_t address, uint32_t count, uint32_t first) {
    if (first > 255 || count + first > 256) {
        return;
    }
    uint32_t r = fromSegmented(address);
    uint32_t p = (r & 0x80000000u) != 0 && state->extendedRdramAddressing != 0 ? r & 0x7FFFFFFFu : r & 0x00FFFFFCu;
    for (uint32_t i = 0; i < count; i++) {
        RecordBytes<12> v;
        state->rdram.read(v.bytes, p + i * 12, 12);
        // The colour-table word at the byte offset, its bytes taken from the highest: an offset
        // that is not a multiple of 4 mixes two words.
        uint32_t word = 0;
        state->rdram.read(&word, vertexColorBase + v.u8(7), 4);
        uint8_t color[4] = {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
        RecordBytes<16> out;
        uint16_t halves[5] = {v.u16(0), v.u16(2), v.u16(4), v.u16(8), v.u16(10)};
        const uint32_t offsets[5] = {0, 2, 4, 8, 10};
        for (int k = 0; k < 5; k++) {
            std::memcpy(out.bytes + (offsets[k] ^ 2), &halves[k], 2);
        }
        for (uint32_t k = 0; k < 4; k++) {
            out.bytes[(12 + k) ^ 3] = color[k];
        }
        std::memcpy(vertices[first + i], out.bytes, 16);
    }
    processVertices(p, first, first + count, VertexSource::IndexedColor);
}

void RSP::loadVerticesWithPrevious(uint32_t address, uint32_t count, uint32_t first) {
    if (first > 255 || count + first > 256) {
        return;
    }
    uint32_t p = fromSegmentedMasked(address);
    DrawData& data = state->workload().drawData;
    for (uint32_t i = 0; i < count; i++) {
        RecordBytes<24> v;
        state->rdram.read(v.bytes, p + i * 24, 24);
        data.vel.push_back(float(int16_t(v.s16(0) - v.s16(16))));
        data.vel.push_back(float(int16_t(v.s16(2) - v.s16(18))));
        data.vel.push_back(float(int16_t(v.s16(4) - v.s16(20))));
        data.tcVel.push_back(0.0f);
        data.tcVel.push_back(0.0f);
        std::memcpy(vertices[first + i], v.bytes, 16);
    }
    processVertices(p, first, first + count, VertexSource::WithPrevious);
}

void RSP::setVertexColorBase(uint32_t address) { vertexColorBase = fromSegmentedMasked(address); }

void RSP::setVertexFloatBuffer(bool enable, uint32_t buffer, uint32_t vertexBase, uint32_t bufferAddress) {
    // Only buffers 0 (positions) and 1 (position deltas) exist.
    if (buffer > 1) {
        return;
    }
    floatBuffers[buffer] = {vertexBase, bufferAddress};
    floatBufferEnabled[buffer] = enable ? 1 : 0;
}

RSPLight RSP::lightRecord(uint32_t slot, bool point) const {
    RecordBytes<16> r = slotRecord(rawLights[slot]);
    RSPLight light;
    light.col = {float(r.u8(0)) / 255.0f, float(r.u8(1)) / 255.0f, float(r.u8(2)) / 255.0f};
    light.colc = {float(r.u8(4)) / 255.0f, float(r.u8(5)) / 255.0f, float(r.u8(6)) / 255.0f};
    if (point) {
        light.posDir = {float(r.s16(8)), float(r.s16(10)), float(r.s16(12))};
        light.kc = r.u8(3);
        light.kl = r.u8(7);
        light.kq = r.u8(14);
    } else {
        light.posDir = timesDirectionAdjust({float(r.s8(8)), float(r.s8(9)), float(r.s8(10))}, directionAdjust);
    }
    return light;
}

void RSP::processVertices(uint32_t p, uint32_t start, uint32_t end, VertexSource source) {
    Workload& w = state->workload();
    DrawData& data = w.drawData;
    const uint32_t m = geometryMode();

    if (modelViewGroupDirty) {
        modelViewGroupIndex = uint32_t(data.transformGroups.size());
        data.transformGroups.push_back(modelViewGroups[modelViewGroupsSize - 1]);
        modelViewGroupDirty = 0;
    }

    if (modelViewChanged || modelViewProjForced) {
        float4x4 world;
        if (modelViewChanged) {
            modelViewProj = modelView() * viewProjection();
            modelViewChanged = 0;
            modelViewProjForced = 0;
            world = modelView() * combinedAdjust;
        } else {
            modelViewProjForced = 0;
            if (!invViewProjValid) {
                invViewProjStack[projStackSize - 1] = inverse(viewProjection());
                invViewProjValid = 1;
            }
            world = modelViewProj * invViewProjStack[projStackSize - 1] * combinedAdjust;
        }
        transformIndex = uint16_t(data.worldTransforms.size());
        data.worldTransforms.push_back(world);
        int32_t top = modelViewStackSize - 1;
        w.worldAddressMap.emplace(modelViewPhysicalAddresses[top], uint32_t(data.worldGroupIndices.size()));
        data.worldGroupIndices.push_back(modelViewGroupIndex);
        data.worldSegmentAddresses.push_back(modelViewSegmentedAddresses[top]);
        data.worldPhysicalAddresses.push_back(modelViewPhysicalAddresses[top]);
        data.worldFirstVertices.push_back(data.vertexCount());
    }

    if (projectionSlot < 0 || projectionChanged || viewportChanged) {
        state->flushDraw();
        updateProjection(projectionType());
    }

    if ((m & G_LIGHTING) != 0) {
        if (lightsChanged) {
            lightRecordIndex = int32_t(data.lights.size());
            lightRecordCount = int32_t(lightNumber) + 1;
            bool pointLighting = (m & G_POINT_LIGHTING) != 0 && gbi != nullptr && gbi->flags.pointLighting;
            for (uint32_t k = 0; k <= lightNumber; k++) {
                bool point = pointLighting && slotRecord(rawLights[k]).u8(3) != 0;
                data.lights.push_back(lightRecord(k, point));
            }
            state->markChanged(ChangeLights);
            lightsChanged = 0;
        }
        lightIndex = uint16_t(lightRecordIndex);
        lightCount = uint8_t(lightRecordCount);
    } else {
        lightIndex = 0;
        lightCount = 0;
    }

    if ((m & G_FOG) != 0) {
        if (fogChanged) {
            fogRecordIndex = int32_t(data.fogs.size());
            data.fogs.push_back({fogMul, fogOffset});
            fogChanged = 0;
        }
        fogIndex = uint16_t(fogRecordIndex + 1);
    } else {
        fogIndex = 0;
    }

    const bool textureGen = (m & G_LIGHTING) != 0 && (m & G_TEXTURE_GEN) != 0;
    if (textureGen) {
        if (lookAtChanged) {
            lookAtRecordIndex = int32_t(data.lookAts.size());
            data.lookAts.push_back(
                {timesDirectionAdjust(lookAtX, directionAdjust), timesDirectionAdjust(lookAtY, directionAdjust)});
            lookAtChanged = 0;
        }
        lookAtCode = uint16_t(lookAtRecordIndex * 4 + ((m & G_TEXTURE_GEN_LINEAR) != 0 ? 2 : 0) + 1);
    } else {
        lookAtCode = 0;
    }

    const uint32_t g0 = data.vertexCount();
    for (uint32_t i = start; i < end; i++) {
        RecordBytes<16> v = slotRecord(vertices[i]);
        append(data.pos, float(v.s16(0)), float(v.s16(2)), float(v.s16(4)));
        append(data.colNorm, v.u8(12), v.u8(13), v.u8(14), v.u8(15));
        data.viewProjIndices.push_back(projectionIndex);
        data.worldIndices.push_back(transformIndex);
        data.fogIndices.push_back(fogIndex);
        data.lightIndices.push_back(lightIndex);
        data.lightCounts.push_back(lightCount);
        data.lookAtIndices.push_back(lookAtCode);
        vertexIndices[i] = g0 + (i - start);
        usedVertices.reset(i);
        if (source != VertexSource::WithPrevious) {
            append(data.vel, 0.0f, 0.0f, 0.0f);
            append(data.tcVel, 0.0f, 0.0f);
        }
    }

    const uint32_t count = end - start;
    const uint32_t stride = source == VertexSource::IndexedColor ? 12 : 16;
    for (uint32_t b = 0; b < 2; b++) {
        if (!floatBufferEnabled[b]) {
            continue;
        }
        std::vector<float>& target = b == 0 ? data.pos : data.vel;
        uint32_t base = fromSegmentedMasked(floatBuffers[b].vertexBase);
        uint32_t values = fromSegmentedMasked(floatBuffers[b].buffer);
        // The buffer's extent is not known: a vertex before its base reads zeros, and so does
        // anything past game memory.
        int64_t diff = int64_t(p) - int64_t(base);
        int64_t firstIndex = diff >= 0 ? diff / stride : -((-diff + stride - 1) / stride);
        for (uint32_t j = 0; j < count; j++) {
            float xyz[3] = {0.0f, 0.0f, 0.0f};
            int64_t index = firstIndex + j;
            if (index >= 0 && uint64_t(values) + uint64_t(index) * 12 <= 0xFFFFFFFFull) {
                state->rdram.read(xyz, uint32_t(values + uint64_t(index) * 12), 12);
            }
            std::copy(xyz, xyz + 3, target.begin() + (size_t(g0) + j) * 3);
        }
    }

    const Viewport& vp = viewport();
    for (uint32_t j = 0; j < count; j++) {
        const float* q = &data.pos[(size_t(g0) + j) * 3];
        float4 clip = transformPoint({q[0], q[1], q[2]}, modelViewProj);
        data.posTransformed.push_back(clip);
        data.posScreen.push_back({clip.x / clip.w * vp.scale.x + vp.translate.x,
                                  clip.y / -clip.w * vp.scale.y + vp.translate.y,
                                  clip.z / clip.w * vp.scale.z + vp.translate.z, 0.0f});
    }

    for (uint32_t i = start; i < end; i++) {
        if (textureGen) {
            append(data.tc, float(textureScaleS), float(textureScaleT));
        } else {
            RecordBytes<16> v = slotRecord(vertices[i]);
            int32_t s = int32_t(v.s16(8)) * int32_t(textureScaleS);
            int32_t t = int32_t(v.s16(10)) * int32_t(textureScaleT);
            append(data.tc, float(double(s) * 4.76837158203125e-07),
                                           float(double(t) * 4.76837158203125e-07));
        }
    }
}

void RSP::updateProjection(uint32_t type) {
    Workload& w = state->workload();
    DrawData& data = w.drawData;
    if (projectionGroupDirty) {
        projectionGroupIndex = uint32_t(data.transformGroups.size());
        data.transformGroups.push_back(projectionGroups[projectionGroupsSize - 1]);
        projectionGroupDirty = 0;
    }
    if (projectionChanged || viewportChanged) {
        int32_t top = projStackSize - 1;
        projectionIndex = uint16_t(data.viewTransforms.size());
        w.worldAddressMap.emplace(projPhysicalAddresses[top], uint32_t(data.viewProjGroupIndices.size()));
        data.viewTransforms.push_back(invViewAdjust * viewStack[top]);
        data.projTransforms.push_back(invProjectionAdjust * projStack[top]);
        data.viewProjTransforms.push_back(invCombinedAdjust * viewProjStack[top]);
        data.viewProjGroupIndices.push_back(projectionGroupIndex);
        const Viewport& vp = viewport();
        data.viewports.push_back({vp.scale, vp.translate});
        data.viewportOrigins.push_back(viewportStackOrigins[viewportStackSize - 1]);
        data.clipRatios.insert(data.clipRatios.end(), std::begin(clipRatio), std::end(clipRatio));
        projectionChanged = 0;
        viewportChanged = 0;
    }
    projectionSlot = int32_t(w.currentFramebufferPair().addProjection(projectionIndex, type));
}

void RSP::modifyVertex(uint16_t slot, uint16_t where, uint32_t value) {
    if (slot >= 256) {
        return;
    }
    DrawData& data = state->workload().drawData;
    uint32_t g = vertexIndices[slot];
    if (g >= data.vertexCount()) {
        // The slot was never loaded in this frame: there is no vertex to change.
        return;
    }
    if (usedVertices.test(slot)) {
        // A triangle already uses the vertex: the change goes to a copy.
        auto cloneN = [g](auto& array, size_t n) {
            for (size_t k = 0; k < n; k++) {
                array.push_back(array[size_t(g) * n + k]);
            }
        };
        cloneN(data.pos, 3);
        cloneN(data.vel, 3);
        cloneN(data.tc, 2);
        cloneN(data.tcVel, 2);
        cloneN(data.colNorm, 4);
        cloneN(data.viewProjIndices, 1);
        cloneN(data.fogIndices, 1);
        cloneN(data.lightIndices, 1);
        cloneN(data.lightCounts, 1);
        cloneN(data.lookAtIndices, 1);
        cloneN(data.posTransformed, 1);
        cloneN(data.posScreen, 1);
        cloneN(data.worldIndices, 1);
        g = data.vertexCount() - 1;
        vertexIndices[slot] = g;
        usedVertices.reset(slot);
    }
    switch (where) {
    case 0x10:
        data.colNorm[size_t(g) * 4 + 0] = uint8_t(value >> 24);
        data.colNorm[size_t(g) * 4 + 1] = uint8_t(value >> 16);
        data.colNorm[size_t(g) * 4 + 2] = uint8_t(value >> 8);
        data.colNorm[size_t(g) * 4 + 3] = uint8_t(value);
        data.fogIndices[g] = 0;
        data.lightIndices[g] = 0;
        data.lightCounts[g] = 0;
        break;
    case 0x14:
        data.tc[size_t(g) * 2 + 0] = float(int16_t(value >> 16)) * 0.03125f;
        data.tc[size_t(g) * 2 + 1] = float(int16_t(value & 0xFFFF)) * 0.03125f;
        data.lookAtIndices[g] = 0;
        break;
    case 0x18:
        data.modifyPos.insert(data.modifyPos.end(), {g * 2, value});
        data.posScreen[g].x = float(int16_t(value >> 16)) * 0.25f;
        data.posScreen[g].y = float(int16_t(value & 0xFFFF)) * 0.25f;
        break;
    case 0x1C:
        data.modifyPos.insert(data.modifyPos.end(), {g * 2 + 1, value});
        data.posScreen[g].z = float(value) / 65536.0f;
        break;
    default:
        break;
    }
}

} // namespace Prism
