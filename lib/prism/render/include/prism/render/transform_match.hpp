#pragma once
// How one transform of a game frame is interpolated towards its counterpart in the frame before:
// which parts move (translation, rotation, scale, skew, perspective), whether the matrices are
// taken apart to move them, and the history that carries from frame to frame (the last two
// decompositions and the last translation step). Frame matching fills it; each display frame
// between two game frames asks it for the matrix at its weight.
//
// A plain value, copied whole; used by the workload thread alone.
#include <cstdint>

#include "prism/render/math.hpp"
#include "prism/render/transform_math.hpp"

namespace Prism {

struct TransformMatch {
    DecomposedTransform slots[2]; // the previous and the current decomposition, by currentSlot
    float4 lastDelta;             // the translation step at the last match
    uint8_t currentSlot = 0;
    uint8_t translate = 0, rotate = 0, scale = 0, skew = 0, perspective = 0;
    uint8_t decompose = 1;
    uint32_t prevIndex = 0;
    uint8_t matched = 0;

    // Position modes: 2 moves the translation when this step continues the last one closely
    // enough; 1 always moves it; any other mode never does.
    void distanceScore(const float4x4& previous, const float4x4& current, uint32_t positionMode);
    // Rotation mode 2 moves the rotation, and scale and skew by their modes 1 or 2; otherwise
    // rotation, scale and skew move only under mode 1.
    void compare(const float4x4& previous, const float4x4& current, uint32_t rotationMode, uint32_t scaleMode,
                 uint32_t skewMode);
    void setFlag(const float4x4& previous, const float4x4& current, uint32_t perspectiveMode);
    // The current matrix becomes the newest decomposition (or none without decompose).
    void pick(const float4x4& current, uint8_t decomposeFlag);
    // The matrix at the weight: the previous transform at 0, the current one at 1.
    float4x4 solve(float weight, const float4x4& previous, const float4x4& current, bool spherical) const;
};

} // namespace Prism
