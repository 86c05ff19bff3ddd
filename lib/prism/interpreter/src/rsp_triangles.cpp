// Triangles, the depth branches and the vertex-test markers.
#include <algorithm>
#include <cmath>

#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism {

namespace {

// The screen position of a workload vertex. A slot that was never loaded names index 0, which
// before the frame's first load does not exist yet: it reads as the origin.
float4 screenOf(const DrawData& data, uint32_t v) { return v < data.posScreen.size() ? data.posScreen[v] : float4{}; }
float4 clipOf(const DrawData& data, uint32_t v) {
    return v < data.posTransformed.size() ? data.posTransformed[v] : float4{};
}
uint16_t worldIndexOf(const DrawData& data, uint32_t v) {
    return v < data.worldIndices.size() ? data.worldIndices[v] : uint16_t(0);
}

} // namespace

void RSP::emitTriangle(uint32_t a, uint32_t b, uint32_t c, bool global) {
    const uint32_t m = geometryMode();
    if ((cullBothMask & ~m) == 0) {
        return;
    }
    State& s = *state;
    s.rdp->checkFramebufferPair();
    Workload& w = s.workload();
    DrawData& data = w.drawData;

    uint32_t type = projectionType();
    if (!w.currentFramebufferPair().matchesLastProjection(projectionIndex, type)) {
        s.flushDraw();
        updateProjection(type);
    }

    if (s.textureOn != textureOn || s.textureTile != textureTile || s.textureLevels != textureLevels) {
        s.textureOn = textureOn;
        s.textureTile = textureTile;
        s.textureLevels = textureLevels;
        s.markChanged(ChangeTexture);
    }

    if (s.flushIfChanged()) {
        s.refreshDraw();
    }

    // Front culling alone reverses the winding; the whole index is kept, also for the vertex
    // test's workload indices.
    if ((m & cullBothMask) == cullFrontMask) {
        std::swap(a, c);
    }

    if (!global) {
        usedVertices.set(a & 0xFF);
        usedVertices.set(b & 0xFF);
        usedVertices.set(c & 0xFF);
        a = vertexIndices[a & 0xFF];
        b = vertexIndices[b & 0xFF];
        c = vertexIndices[c & 0xFF];
    }

    if (s.drawCall.tileCount > 0) {
        // The texture coordinates of the three vertices widen the sampled texels of the tiles.
        float tc[3][2] = {};
        uint32_t corners[3] = {a, b, c};
        for (int i = 0; i < 3; i++) {
            if (size_t(corners[i]) * 2 + 1 < data.tc.size()) {
                tc[i][0] = data.tc[size_t(corners[i]) * 2];
                tc[i][1] = data.tc[size_t(corners[i]) * 2 + 1];
            }
        }
        s.rdp->extendTexcoordBox(std::min({tc[0][0], tc[1][0], tc[2][0]}), std::min({tc[0][1], tc[1][1], tc[2][1]}),
                                 std::max({tc[0][0], tc[1][0], tc[2][0]}), std::max({tc[0][1], tc[1][1], tc[2][1]}));
    }
    for (uint32_t v : {a, b, c}) {
        data.faceIndices.push_back(v);
        uint16_t world = worldIndexOf(data, v);
        s.drawCall.minWorldIndex = std::min(s.drawCall.minWorldIndex, world);
        s.drawCall.maxWorldIndex = std::max(s.drawCall.maxWorldIndex, world);
    }

    bool copied = !global && wallMode != 0 && processWallTriangle(a, b, c);

    float4 s0 = screenOf(data, a), s1 = screenOf(data, b), s2 = screenOf(data, c);
    bool counts = copied || (m & cullBothMask) == 0 ||
                  (s1.y - s0.y) * (s2.x - s0.x) - (s2.y - s0.y) * (s1.x - s0.x) >= 0.0f;
    if (counts) {
        const FixedPointRect& scissor = s.rdp->scissor();
        if (!scissor.isNull()) {
            FramebufferPair& pair = w.currentFramebufferPair();
            pair.scissorRect.merge(scissor);
            FixedPointRect triangle;
            triangle.includePixelBox(std::min({s0.x, s1.x, s2.x}), std::min({s0.y, s1.y, s2.y}),
                                     std::max({s0.x, s1.x, s2.x}), std::max({s0.y, s1.y, s2.y}));
            FixedPointRect r = scissor.intersection(triangle);
            if (!r.isNull()) {
                pair.drawColorRect.merge(r);
                if ((otherMode().low & 0x20) != 0) {
                    pair.drawDepthRect.merge(r);
                }
            }
        }
    }
    s.drawCall.triangleCount += copied ? 2 : 1;
}

void RSP::branchZ(uint32_t address, uint32_t slot, uint32_t z, const uint8_t*& cursor) {
    bool taken = state->enhancementConfiguration.forceBranch || forceBranch;
    if (!taken && slot < 256) {
        float depth = screenOf(state->workload().drawData, vertexIndices[slot]).z;
        taken = float(z) / 65536.0f > depth * 1024.0f;
    }
    if (taken) {
        cursor = state->rdram.base() + fromSegmentedMasked(address) - 8;
    }
}

void RSP::branchW(uint32_t address, uint32_t slot, uint32_t wValue, const uint8_t*& cursor) {
    bool taken = state->enhancementConfiguration.forceBranch || forceBranch;
    if (!taken && slot < 256) {
        taken = float(wValue) > clipOf(state->workload().drawData, vertexIndices[slot]).w;
    }
    if (taken) {
        cursor = state->rdram.base() + fromSegmentedMasked(address) - 8;
    }
}

void RSP::vertexTestBegin(uint8_t slot) {
    vertexTestMode = VertexTestBegin;
    vertexTestIndex = vertexIndices[slot];
    state->markChanged(ChangeVertexTest);
    emitTriangle(slot, slot, slot, false);
    vertexTestMode = VertexTestNone;
    state->markChanged(ChangeVertexTest);
}

void RSP::vertexTestEnd() {
    vertexTestMode = VertexTestEnd;
    state->markChanged(ChangeVertexTest);
    emitTriangle(vertexTestIndex, vertexTestIndex, vertexTestIndex, true);
    vertexTestMode = VertexTestNone;
    state->markChanged(ChangeVertexTest);
}

} // namespace Prism
