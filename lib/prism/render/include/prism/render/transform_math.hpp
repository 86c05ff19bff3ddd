#pragma once
// Matrix helpers that the interpreter, frame matching, interpolation and the inspector share:
// splitting a game's combined view-projection, matrix tests and distances, interpolation of
// whole matrices and of their parts, projection parameters, and the decomposition of a matrix
// into translation, rotation, scale, skew and perspective with its inverse.
//
// Matrices follow math.hpp (row vectors, translation in row 3); every formula keeps the order
// of evaluation its callers compare against, in single precision.
#include <cstdint>

#include "prism/render/math.hpp"

namespace Prism {

// A matrix taken apart (Graphics Gems II). Each part has four floats; only those the part
// names are used.
struct DecomposedTransform {
    float4 rotation;    // unit quaternion (x, y, z, w)
    float4 scale;       // x, y, z
    float4 skew;        // x: yz shear, y: xz shear, z: xy shear
    float4 translation; // x, y, z
    float4 perspective;
    bool flipped = false; // the determinant was negative; scale and rows were negated
    bool valid = false;

    DecomposedTransform() = default;
    explicit DecomposedTransform(const float4x4& m);
};

// Builders.
float4x4 translationMatrix(const float3& t);
float3x3 rotationY3x3(float a);
float3x3 rotationX3x3(float a);
float3x3 upper3x3(const float4x4& m);

// Tests and measures.
bool isIdentity(const float4x4& m);
bool isAffine(const float4x4& m);
// Neither a pure perspective (m[3][3] = 0) nor an orthographic projection (m[3][3] = 1).
bool needsProjectionSplit(const float4x4& m);
float matrixDistance(const float4x4& a, const float4x4& b);
float trace3x3(const float3x3& m);
float3x3 normalizeRows3x3(const float3x3& m);
float projectionNear(const float4x4& projection);
float projectionFar(const float4x4& projection);
float projectionFov(const float4x4& projection);

// Interpolation.
float4x4 lerpMatrix(const float4x4& a, const float4x4& b, float t);
float4x4 interpolateMatrixParts(const float4x4& prev, const float4x4& cur, bool translation, bool linear,
                                bool projective, float t);
DecomposedTransform interpolateDecomposed(const DecomposedTransform& prev, const DecomposedTransform& cur, float t,
                                          bool translation, bool rotation, bool scale, bool skew, bool perspective,
                                          bool angular);

// Decomposition. splitViewProjection assumes a symmetric perspective: m = view x projection.
void splitViewProjection(const float4x4& m, float4x4& view, float4x4& projection);
bool decomposeMatrix(float4x4 m, float4& rotation, float4& scale, float4& skew, float4& translation,
                     float4& perspective, bool& flipped);
float4x4 composeMatrix(const float4& rotation, const float4& scale, const float4& skew, const float4& translation,
                       const float4& perspective);

// Other.
float nextRandomFloat(uint32_t& state);
float2 barycentric2D(float2 p, float2 a, float2 b, float2 c);

} // namespace Prism
