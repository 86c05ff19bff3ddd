#include "prism/render/transform_match.hpp"

#include <algorithm>
#include <cmath>

namespace Prism {

namespace {

float length3(const float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

float4 multiplyQuaternions(const float4& a, const float4& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

float dot4(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Of the decomposition and its three forms turned a half turn about one axis (with the scale of the
// other two axes negated, the same matrix), the one whose rotation lies closest to the target's.
DecomposedTransform closestForm(const DecomposedTransform& d, const float4& target) {
    DecomposedTransform best = d;
    float bestDot = std::fabs(dot4(d.rotation, target));
    const float4 halfTurns[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int axis = 0; axis < 3; axis++) {
        DecomposedTransform form = d;
        form.rotation = multiplyQuaternions(d.rotation, halfTurns[axis]);
        if (axis != 0) form.scale.x = -form.scale.x;
        if (axis != 1) form.scale.y = -form.scale.y;
        if (axis != 2) form.scale.z = -form.scale.z;
        const float value = std::fabs(dot4(form.rotation, target));
        if (value > bestDot) {
            bestDot = value;
            best = form;
        }
    }
    return best;
}

} // namespace

void TransformMatch::distanceScore(const float4x4& previous, const float4x4& current, uint32_t positionMode) {
    if (positionMode != 2) {
        translate = positionMode == 1 ? 1 : 0;
        lastDelta = {};
        return;
    }
    const float4 d{current.m[3][0] - previous.m[3][0], current.m[3][1] - previous.m[3][1],
                   current.m[3][2] - previous.m[3][2], current.m[3][3] - previous.m[3][3]};
    const float l = length3(d);
    const float p = std::max(length3(lastDelta), 1e-6f);
    const float dl = std::max(l, 1e-6f);
    const float c = std::max(lastDelta.x / p * (d.x / dl) + lastDelta.y / p * (d.y / dl) + lastDelta.z / p * (d.z / dl),
                             1e-6f);
    const float r = l / c;
    translate = (r < 5.0f || r / p < 10.0f) ? 1 : 0;
    lastDelta = d;
}

void TransformMatch::compare(const float4x4&, const float4x4&, uint32_t rotationMode, uint32_t scaleMode,
                             uint32_t skewMode) {
    scale = scaleMode == 1 ? 1 : 0;
    skew = skewMode == 1 ? 1 : 0;
    if (rotationMode == 2) {
        rotate = 1;
        if (scaleMode == 2) scale = 1;
        if (skewMode == 2) skew = 1;
    } else {
        rotate = rotationMode == 1 ? 1 : 0;
    }
}

void TransformMatch::setFlag(const float4x4&, const float4x4&, uint32_t perspectiveMode) {
    perspective = perspectiveMode == 1 ? 1 : 0;
}

void TransformMatch::pick(const float4x4& current, uint8_t decomposeFlag) {
    currentSlot ^= 1;
    slots[currentSlot] = decomposeFlag != 0 ? DecomposedTransform(current) : DecomposedTransform();
    decompose = decomposeFlag;
}

float4x4 TransformMatch::solve(float weight, const float4x4& previous, const float4x4& current, bool spherical) const {
    const DecomposedTransform& prev = slots[currentSlot ^ 1];
    const DecomposedTransform& cur = slots[currentSlot];
    if (decompose == 1 && prev.valid && cur.valid) {
        const DecomposedTransform from = prev.flipped != cur.flipped ? closestForm(prev, cur.rotation) : prev;
        const DecomposedTransform d = interpolateDecomposed(from, cur, weight, translate != 0, rotate != 0, scale != 0,
                                                            skew != 0, perspective != 0, spherical);
        return composeMatrix(d.rotation, d.scale, d.skew, d.translation, d.perspective);
    }
    return interpolateMatrixParts(previous, current, translate != 0, rotate != 0, perspective != 0, weight);
}

} // namespace Prism
