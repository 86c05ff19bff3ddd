// The RSP's record, its resets, segment addressing, the matrix stacks, the adjustment matrices
// and the transform groups.
#include "prism/interpreter/rsp.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "prism/interpreter/gbi.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/state.hpp"
#include "prism/render/fixed_point.hpp"
#include "prism/render/transform_math.hpp"

namespace Prism {

RSP::RSP(State* owner) : state(owner) {}

void RSP::reset() {
    modelViewStackSize = projStackSize = viewportStackSize = geometryModeStackSize = otherModeStackSize = 1;
    usedVertices.reset();
    for (float4x4& m : modelViewStack) {
        m = {};
    }
    std::fill(std::begin(modelViewSegmentedAddresses), std::end(modelViewSegmentedAddresses), 0u);
    std::fill(std::begin(modelViewPhysicalAddresses), std::end(modelViewPhysicalAddresses), 0u);
    viewStack[0] = projStack[0] = viewProjStack[0] = invViewProjStack[0] = {};
    std::memset(vertices, 0, sizeof vertices);
    std::fill(std::begin(vertexIndices), std::end(vertexIndices), 0u);
    std::memset(rawLights, 0, sizeof rawLights);
    std::fill(std::begin(segments), std::end(segments), 0u);
    viewportStack[0] = {};
    clipRatio[0] = 1, clipRatio[1] = 1, clipRatio[2] = -1, clipRatio[3] = -1;
    textureTile = textureLevels = textureOn = 0;
    textureScaleS = textureScaleT = 0;
    projectionIndex = transformIndex = fogIndex = lightIndex = lookAtCode = 0;
    lightCount = 0;
    projectionSlot = -1;
    projectionChanged = invViewProjValid = viewportChanged = 0;
    lightsChanged = 0;
    fogMul = fogOffset = 0.0f;
    modelViewProj = {};
    modelViewChanged = modelViewProjForced = 0;
    lightNumber = 0;
    fogRecordIndex = lightRecordIndex = lightRecordCount = lookAtRecordIndex = 0;
    vertexColorBase = 0;
    lookAtX = lookAtY = {};
    otherModeStack[0] = {0, 0x00080CFF};
    geometryModeStack[0] = 0x00800000;
    fogChanged = 1;
    lookAtChanged = 1;
    resetExtendedState();
}

void RSP::resetExtendedState() {
    vertexTestMode = 0;
    vertexTestIndex = 0;
    modelViewGroupsSize = projectionGroupsSize = 1;
    modelViewGroups[0] = projectionGroups[0] = TransformGroup{};
    modelViewGroupDirty = projectionGroupDirty = 0;
    modelViewGroupIndex = projectionGroupIndex = 0;
    viewportOrigin = 2048;
    viewportOffsetX = viewportOffsetY = 0;
    viewportStackOrigins[0] = 2048;
    viewAdjust = projectionAdjust = combinedAdjust = float4x4::identity();
    invViewAdjust = invProjectionAdjust = invCombinedAdjust = float4x4::identity();
    directionAdjust[0] = {1, 0, 0, 0};
    directionAdjust[1] = {0, 1, 0, 0};
    directionAdjust[2] = {0, 0, 1, 0};
    floatBuffers[0] = floatBuffers[1] = {};
    floatBufferEnabled[0] = floatBufferEnabled[1] = 0;
    forceBranch = 0;
    wallMode = 0;
    wallTriangles.clear();
    wallTrianglesWorkload = -1;
    wallTrianglesIndexCount = 0;
    wallExcludedTextures.clear();
}

void RSP::setGBI(const GBI* current) {
    gbi = current;
    noNearClipping = current->flags.noNearClipping ? 1 : 0;
    cullBothMask = current->constant(G_CULL_BOTH);
    cullFrontMask = current->constant(G_CULL_FRONT);
    projectionFlag = current->constant(G_MTX_PROJECTION);
    loadFlag = current->constant(G_MTX_LOAD);
    pushFlag = current->constant(G_MTX_PUSH);
    shadingSmoothMask = current->constant(G_SHADING_SMOOTH);
}

uint32_t RSP::fromSegmented(uint32_t address) const {
    if ((address & 0x80000000u) != 0 && state->extendedRdramAddressing != 0) {
        return address;
    }
    return (address & 0x00FFFFFFu) + segments[(address >> 24) & 0xF];
}

uint32_t RSP::fromSegmentedMasked(uint32_t address) const {
    uint32_t r = fromSegmented(address);
    if ((r & 0x80000000u) != 0 && state->extendedRdramAddressing != 0) {
        return r & 0x7FFFFFFFu;
    }
    return r & 0x00FFFFF8u;
}

void RSP::setSegment(uint32_t segment, uint32_t base) { segments[segment & 0xF] = base; }

uint32_t RSP::projectionType() const {
    const float4x4& p = projection();
    return p.m[3][3] == 0.0f && std::fabs(p.m[1][1]) > 1e-6f ? 1 : 2;
}

namespace {

float4x4 readFixedMatrix(const Rdram& rdram, uint32_t address) {
    uint8_t bytes[64];
    rdram.read(bytes, address, sizeof bytes);
    return matrixFromFixedPoint(bytes);
}

float4x4 readFloatMatrix(const Rdram& rdram, uint32_t address) {
    float4x4 m;
    rdram.read(&m.m[0][0], address, 64);
    return m;
}

} // namespace

void RSP::matrix(uint32_t address, uint8_t params) {
    applyMatrix(readFixedMatrix(state->rdram, fromSegmentedMasked(address)), params, address);
}

void RSP::matrixFloat(uint32_t address, uint8_t params) {
    applyMatrix(readFloatMatrix(state->rdram, fromSegmentedMasked(address)), params, address);
}

void RSP::applyMatrix(const float4x4& m, uint8_t params, uint32_t address) {
    if ((params & projectionFlag) != 0) {
        int32_t t = projStackSize - 1;
        if ((params & loadFlag) != 0) {
            viewProjStack[t] = m;
            if (needsProjectionSplit(m)) {
                splitViewProjection(m, viewStack[t], projStack[t]);
            } else {
                projStack[t] = m;
                viewStack[t] = float4x4::identity();
            }
        } else {
            viewProjStack[t] = m * viewProjStack[t];
            if (!isAffine(m) || isIdentity(m)) {
                projStack[t] = m * projStack[t];
            } else {
                viewStack[t] = m * viewStack[t];
            }
        }
        projSegmentedAddresses[t] = address;
        projPhysicalAddresses[t] = fromSegmentedMasked(address);
        projectionChanged = 1;
        invViewProjValid = 0;
    } else {
        // A push on a full stack is absorbed: the command acts on the top.
        if ((params & pushFlag) != 0 && modelViewStackSize <= 31) {
            modelViewStack[modelViewStackSize] = modelViewStack[modelViewStackSize - 1];
            modelViewStackSize++;
        }
        int32_t t = modelViewStackSize - 1;
        modelViewStack[t] = (params & loadFlag) != 0 ? m : m * modelViewStack[t];
        modelViewSegmentedAddresses[t] = address;
        modelViewPhysicalAddresses[t] = fromSegmentedMasked(address);
    }
    modelViewChanged = 1;
}

void RSP::popMatrix(uint32_t count) {
    uint32_t n = std::min<uint32_t>(count, 32);
    for (uint32_t i = 0; i < n && modelViewStackSize > 1; i++) {
        modelViewStackSize--;
        modelViewChanged = 1;
    }
}

int32_t RSP::pushProjectionMatrix() {
    if (projStackSize <= 15) {
        int32_t t = projStackSize - 1;
        viewStack[t + 1] = viewStack[t];
        projStack[t + 1] = projStack[t];
        viewProjStack[t + 1] = viewProjStack[t];
        invViewProjStack[t + 1] = invViewProjStack[t];
        projSegmentedAddresses[t + 1] = projSegmentedAddresses[t];
        projPhysicalAddresses[t + 1] = projPhysicalAddresses[t];
        projStackSize++;
    }
    return projStackSize;
}

int32_t RSP::popProjectionMatrix() {
    if (projStackSize > 1) {
        projStackSize--;
        modelViewChanged = 1;
        projectionChanged = 1;
        invViewProjValid = 0;
    }
    return projStackSize;
}

void RSP::insertMatrix(uint16_t offset, uint32_t value) {
    uint32_t d = (uint32_t(offset) + 128) & 0xFFFF;
    if (d > 191) {
        return;
    }
    float4x4* target;
    if (d >= 128) {
        target = &modelViewProj;
        modelViewProjForced = 1;
        d -= 128;
    } else if (d >= 64) {
        target = &viewProjStack[projStackSize - 1];
        projectionChanged = 1;
        invViewProjValid = 0;
        d -= 64;
    } else {
        target = &modelViewStack[modelViewStackSize - 1];
    }
    bool fraction = d >= 32;
    if (fraction) {
        d -= 32;
    }
    // An offset that is not word-aligned puts the low half in the next row's first element, or
    // past the matrix after its last element, where it is dropped.
    int element = int(d >> 3) * 4 + int((d >> 1) & 3);
    uint16_t halves[2] = {uint16_t(value >> 16), uint16_t(value)};
    for (int k = 0; k < 2 && element + k < 16; k++) {
        int row = (element + k) / 4, column = (element + k) % 4;
        if (fraction) {
            setMatrixFraction(*target, row, column, halves[k]);
        } else {
            setMatrixInteger(*target, row, column, int16_t(halves[k]));
        }
    }
}

void RSP::forceMatrix(uint32_t address) {
    modelViewProj = readFixedMatrix(state->rdram, fromSegmentedMasked(address));
    modelViewChanged = 0;
    modelViewProjForced = 1;
}

void RSP::updateModelViewProj() {
    modelViewProj = modelView() * viewProjection();
    modelViewChanged = 0;
    modelViewProjForced = 0;
}

void RSP::setForceMatrixFlag(uint8_t value) { modelViewChanged = value; }

namespace {
void refreshCombinedAdjust(RSP& rsp) {
    rsp.combinedAdjust = rsp.viewAdjust * rsp.projectionAdjust;
    for (int i = 0; i < 3; i++) {
        rsp.directionAdjust[i] = {rsp.combinedAdjust.m[i][0], rsp.combinedAdjust.m[i][1], rsp.combinedAdjust.m[i][2],
                                  rsp.combinedAdjust.m[i][3]};
    }
    rsp.invCombinedAdjust = inverse(rsp.combinedAdjust);
    rsp.projectionChanged = 1;
    rsp.modelViewChanged = 1;
    rsp.lightsChanged = 1;
    rsp.lookAtChanged = 1;
}
} // namespace

void RSP::setViewAdjust(uint32_t address) {
    viewAdjust = readFloatMatrix(state->rdram, fromSegmentedMasked(address));
    invViewAdjust = inverse(viewAdjust);
    refreshCombinedAdjust(*this);
}

void RSP::setProjectionAdjust(uint32_t address) {
    projectionAdjust = readFloatMatrix(state->rdram, fromSegmentedMasked(address));
    invProjectionAdjust = inverse(projectionAdjust);
    refreshCombinedAdjust(*this);
}

void RSP::setTransformGroup(uint32_t id, bool push, bool projection, const TransformGroup& settings) {
    TransformGroup* stack = projection ? projectionGroups : modelViewGroups;
    int32_t& size = projection ? projectionGroupsSize : modelViewGroupsSize;
    if (push && size < 256) {
        size++;
    }
    stack[size - 1] = settings;
    stack[size - 1].id = id;
    (projection ? projectionGroupDirty : modelViewGroupDirty) = 1;
}

void RSP::editTransformGroups(uint32_t address, bool projection, const TransformGroup& settings) {
    Workload& w = state->workload();
    DrawData& data = w.drawData;
    uint32_t p = fromSegmentedMasked(address);
    auto [first, last] = w.worldAddressMap.equal_range(p);
    for (auto it = first; it != last; ++it) {
        uint32_t value = it->second;
        uint32_t group;
        if (projection && value < data.viewProjGroupIndices.size()) {
            group = data.viewProjGroupIndices[value];
        } else if (value < data.worldGroupIndices.size()) {
            group = data.worldGroupIndices[value];
        } else {
            continue;
        }
        if (group < data.transformGroups.size() && data.transformGroups[group].edit == 1) {
            uint32_t id = data.transformGroups[group].id;
            data.transformGroups[group] = settings;
            data.transformGroups[group].id = id;
        }
    }
}

void RSP::popTransformGroups(uint8_t count, bool projection) {
    int32_t& size = projection ? projectionGroupsSize : modelViewGroupsSize;
    for (uint8_t n = count; n > 0 && size >= 2; n--) {
        size--;
        (projection ? projectionGroupDirty : modelViewGroupDirty) = 1;
    }
}

void RSP::setNoNearClipping(uint8_t value) {
    if (value != noNearClipping) {
        state->flushDraw();
    }
    noNearClipping = value;
}

} // namespace Prism
