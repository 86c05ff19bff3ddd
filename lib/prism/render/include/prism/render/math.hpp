#pragma once
// Vector and matrix values of the renderer.
//
// A 4x4 matrix is sixteen floats row by row, used with row vectors: p' = p x M, A x B applies A
// first, and the translation lies in row 3. Read as a column-major matrix used with column
// vectors, the same sixteen floats describe the same transform, which is how the GPU passes read
// the workload's matrix arrays.
#include <cstdint>

namespace Prism {

struct float2 {
    float x = 0, y = 0;
    bool operator==(const float2&) const = default;
};

struct float3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const float3&) const = default;
};

struct alignas(16) float4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const float4&) const = default;
};

struct alignas(16) float4x4 {
    float m[4][4] = {};

    static float4x4 identity() {
        float4x4 r;
        r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
        return r;
    }
    bool operator==(const float4x4& o) const {
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                if (m[i][j] != o.m[i][j]) {
                    return false;
                }
            }
        }
        return true;
    }
};
static_assert(sizeof(float4x4) == 64);

// A 3x3 matrix as three rows of four floats whose fourth float is 0.
struct alignas(16) float3x3 {
    float m[3][4] = {};
};

// R = A x B, row by row: row i of R = A[i][0] x row 0 of B + ... + A[i][3] x row 3 of B.
float4x4 operator*(const float4x4& a, const float4x4& b);

// (x, y, z, 1) x M.
float4 transformPoint(const float3& p, const float4x4& m);

// The inverse by cofactors; a singular matrix gives the IEEE result of dividing by a zero
// determinant.
float4x4 inverse(const float4x4& m);

} // namespace Prism
