#include "prism/render/workload.hpp"

#include <algorithm>

#include "prism/render/pooled_storage.hpp"

namespace Prism {

void DrawData::reset() {
    pos.clear();
    vel.clear();
    tc.clear();
    tcVel.clear();
    colNorm.clear();
    viewProjIndices.clear();
    worldIndices.clear();
    fogIndices.clear();
    lightIndices.clear();
    lightCounts.clear();
    lookAtIndices.clear();
    faceIndices.clear();
    modifyPos.clear();
    posTransformed.clear();
    posScreen.clear();
    rdpParams.clear();
    materials.clear();
    renderParams.clear();
    viewTransforms.clear();
    projTransforms.clear();
    viewProjTransforms.clear();
    worldTransforms.clear();
    prevLerpWorldTransforms.clear();
    invTWorldTransforms.clear();
    lerpWorldTransforms.clear();
    rdpTiles.clear();
    gpuTiles.clear();
    callTiles.clear();
    viewports.clear();
    clipRatios.clear();
    viewportOrigins.clear();
    fogs.clear();
    lights.clear();
    lookAts.clear();
    loadOperations.clear();
    rawPositions.clear();
    rawTexcoords.clear();
    rawColors.clear();
    transformGroups.clear();
    worldGroupIndices.clear();
    viewProjGroupIndices.clear();
    worldSegmentAddresses.clear();
    worldPhysicalAddresses.clear();
    worldFirstVertices.clear();

    clipRatios.insert(clipRatios.end(), {1, 1, -1, -1});
    viewports.push_back({{1, 1, 1}, {0, 0, 0}});
    viewTransforms.push_back(float4x4::identity());
    projTransforms.push_back(float4x4::identity());
    viewProjTransforms.push_back(float4x4::identity());
    worldTransforms.push_back(float4x4::identity());
    transformGroups.push_back(TransformGroup{});
    worldGroupIndices.push_back(0);
    viewProjGroupIndices.push_back(0);
    worldSegmentAddresses.push_back(0);
    worldPhysicalAddresses.push_back(0);
    worldFirstVertices.push_back(0);
    viewportOrigins.push_back(0);
}

void FramebufferPair::reset() {
    flags = 0;
    displayListAddress = 0;
    displayListCounter = 0;
    projectionCount = 0;
    reserved = 0;
    drawCallCount = 0;
    readsDepth = false;
    writesDepth = false;
    orderedProcessing = false;
    closeReason = 0;
    onlyFillRects = true;
    std::fill(std::begin(cycleCounts), std::end(cycleCounts), 0u);
    scissorRect.reset();
    drawColorRect.reset();
    drawDepthRect.reset();
    fbAddresses.clear();
    fbOperationsFirst.clear();
    fbOperationsSecond.clear();
}

void FramebufferPair::addDrawCall(const DrawCall& drawCall) {
    if (projectionCount == 0) {
        addProjection(0, 0);
    }
    Projection& projection = projections[projectionCount - 1];
    projection.addDrawCall(drawCall);
    // Depth compare and depth update of other mode L.
    readsDepth |= (drawCall.otherModeL() & 0x10) != 0;
    writesDepth |= (drawCall.otherModeL() & 0x20) != 0;
    onlyFillRects = onlyFillRects && projection.type == ProjectionRectangle &&
                    ((drawCall.otherModeH() >> 20) & 3) == 3;
    drawCallCount++;
    cycleCounts[(drawCall.otherModeH() >> 20) & 3]++;
}

bool FramebufferPair::matchesLastProjection(uint32_t transformIndex, uint32_t type, uint32_t* index) const {
    if (projectionCount == 0) {
        return false;
    }
    const Projection& last = projections[projectionCount - 1];
    if (last.type != type || last.transformIndex != transformIndex) {
        return false;
    }
    if (index != nullptr) {
        *index = projectionCount - 1;
    }
    return true;
}

uint32_t FramebufferPair::addProjection(uint32_t transformIndex, uint32_t type) {
    Projection& projection = pooledSlot(projections, projectionCount++);
    projection.reset();
    projection.type = type;
    projection.transformIndex = transformIndex;
    return projectionCount - 1;
}

bool FramebufferPair::isEmpty() const {
    return drawCallCount == 0 && fbOperationsFirst.empty() && fbOperationsSecond.empty();
}

bool FramebufferPair::countsAsDrawn() const {
    if (drawCallCount != 1) {
        return true;
    }
    for (uint32_t i = 0; i < projectionCount; i++) {
        const Projection& projection = projections[i];
        if (projection.drawCallCount == 0 || projection.type != ProjectionRectangle) {
            continue;
        }
        const DrawCall& draw = projection.drawCalls[0];
        uint32_t l = draw.otherModeL(), h = draw.otherModeH();
        uint32_t cycle = (h >> 20) & 3;
        int n = cycle == 1 ? 2 : cycle == 0 ? 1 : 0;
        if ((l & (1u << 14)) == 0) {
            n = std::max(n - 1, 0);
        }
        if (n != 0 && ((l & 0x0CCC0000u) == 0x0C840000u || ((l & 0x03330000u) == 0x03210000u && n != 1))) {
            return false;
        }
        return true;
    }
    return true;
}

void Workload::reset() {
    interpreterFrame = 0;
    fbPairCount = 0;
    closedPairCount = 0;
    drawCallCount = 0;
    gameRate = 0;
    workloadId = 0;
    faceIndexCapacityCount = 0;
    ditherNoiseStrength = 1.0f;
    presentedEarly = 0;
    checkMessages.clear();
    drawCallGroups.clear();
    presetLights.clear();
    rdramSnapshots.reset();
    groupIdMap.clear();
    worldAddressMap.clear();
    if (fbPairs.capacity() == 0) {
        fbPairs.reserve(2);
    }
    if (fbPairs.empty()) {
        fbPairs.resize(1);
    }
    fbPairs[0].reset();
    drawData.reset();
    drawRanges.fill({});
}

void Workload::updateCounts() {
    const DrawData& d = drawData;
    const size_t counts[DrawRangeCount] = {
        d.pos.size(),          d.vel.size(),           d.tc.size(),           d.tcVel.size(),
        d.colNorm.size(),      d.viewProjIndices.size(), d.worldIndices.size(), d.fogIndices.size(),
        d.lightIndices.size(), d.lightCounts.size(),   d.lookAtIndices.size(), d.faceIndices.size(),
        d.modifyPos.size(),    d.rdpParams.size(),     d.materials.size(),    d.renderParams.size(),
        d.viewProjTransforms.size(), d.worldTransforms.size(), d.rdpTiles.size(), d.gpuTiles.size(),
        d.callTiles.size(),    d.viewports.size(),     d.fogs.size(),         d.lights.size(),
        d.lookAts.size(),      d.loadOperations.size(), d.rawPositions.size(), d.rawTexcoords.size(),
        d.rawColors.size(),
    };
    for (size_t i = 0; i < DrawRangeCount; i++) {
        drawRanges[i].count = counts[i];
    }
}

void Workload::resetWithFrame(uint64_t frame) {
    reset();
    interpreterFrame = frame;
}

bool Workload::addFramebufferPair(uint32_t colorAddress, uint8_t colorFmt, uint8_t colorSiz, uint16_t colorWidth,
                                  uint32_t depthAddress) {
    bool taken = true;
    if (fbPairCount > 0 && fbPairs[fbPairCount - 1].isEmpty()) {
        taken = false;
        // The reused pair is open again.
        closedPairCount = std::min(closedPairCount, fbPairCount - 1);
    } else {
        pooledSlot(fbPairs, fbPairCount++);
    }
    FramebufferPair& pair = fbPairs[fbPairCount - 1];
    pair.reset();
    pair.colorAddress = colorAddress;
    pair.colorFmt = colorFmt;
    pair.colorSiz = colorSiz;
    pair.colorWidth = colorWidth;
    pair.depthAddress = depthAddress;
    return taken;
}

std::string changeName(uint32_t bit) {
    switch (bit) {
    case 0: return "Zero";
    case 1: return "UID";
    case 2: return "Tris";
    case 5: return "Scissor";
    case 7: return "Combine";
    case 8: return "Texture";
    case 9: return "OtherMode";
    case 11: return "GeometryMode";
    case 12: return "PrimColor";
    case 13: return "EnvColor";
    case 14: return "FogColor";
    case 15: return "FillColor";
    case 16: return "BlendColor";
    case 18: return "Lights";
    case 26: return "Extended";
    default: return "Unknown";
    }
}

} // namespace Prism

