#include "prism/render/transform_math.hpp"

#include <algorithm>
#include <cmath>

namespace Prism {

namespace {

constexpr float kEpsilon = 1.1920929e-7f; // single-precision machine epsilon, 2^-23

struct Vec3 {
    float x, y, z;
};

float dot3(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length3(const Vec3& a) { return std::sqrt(dot3(a, a)); }
Vec3 cross3(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 scaled(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 divided(const Vec3& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

float det3(const float4x4& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
           m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
           m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

} // namespace

DecomposedTransform::DecomposedTransform(const float4x4& m) {
    valid = decomposeMatrix(m, rotation, scale, skew, translation, perspective, flipped);
}

float4x4 translationMatrix(const float3& t) {
    float4x4 r = float4x4::identity();
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
}

float3x3 rotationY3x3(float a) {
    float c = std::cos(a), s = std::sin(a);
    float3x3 r;
    r.m[0][0] = c, r.m[0][2] = s;
    r.m[1][1] = 1;
    r.m[2][0] = -s, r.m[2][2] = c;
    return r;
}

float3x3 rotationX3x3(float a) {
    float c = std::cos(a), s = std::sin(a);
    float3x3 r;
    r.m[0][0] = 1;
    r.m[1][1] = c, r.m[1][2] = -s;
    r.m[2][1] = s, r.m[2][2] = c;
    return r;
}

float3x3 upper3x3(const float4x4& m) {
    float3x3 r;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            r.m[i][j] = m.m[i][j];
        }
    }
    return r;
}

bool isIdentity(const float4x4& m) { return m == float4x4::identity(); }

bool isAffine(const float4x4& m) {
    return m.m[0][3] == 0.0f && m.m[1][3] == 0.0f && m.m[2][3] == 0.0f && m.m[3][3] == 1.0f;
}

bool needsProjectionSplit(const float4x4& m) {
    return std::fabs(m.m[3][3]) >= 1e-6f && std::fabs(1.0f - m.m[3][3]) >= 1e-6f;
}

float matrixDistance(const float4x4& a, const float4x4& b) {
    float sum = 0.0f;
    for (int i = 0; i < 4; i++) {
        float d0 = std::fabs(a.m[i][0] - b.m[i][0]), d1 = std::fabs(a.m[i][1] - b.m[i][1]);
        float d2 = std::fabs(a.m[i][2] - b.m[i][2]), d3 = std::fabs(a.m[i][3] - b.m[i][3]);
        sum += (d0 + d1) + (d2 + d3);
    }
    return sum;
}

float trace3x3(const float3x3& m) { return m.m[0][0] + m.m[1][1] + m.m[2][2]; }

float3x3 normalizeRows3x3(const float3x3& m) {
    float3x3 r;
    for (int i = 0; i < 3; i++) {
        float len = std::sqrt(m.m[i][0] * m.m[i][0] + m.m[i][1] * m.m[i][1] + m.m[i][2] * m.m[i][2]);
        for (int j = 0; j < 3; j++) {
            r.m[i][j] = m.m[i][j] / len;
        }
    }
    return r;
}

float projectionNear(const float4x4& p) {
    return std::max(1e-5f, (p.m[3][2] + p.m[3][3]) / (p.m[2][2] + p.m[2][3]));
}

float projectionFar(const float4x4& p) {
    return std::max(1e-4f, (p.m[3][2] - p.m[3][3]) / (p.m[2][2] - p.m[2][3]));
}

float projectionFov(const float4x4& p) { return std::max(0.01f, 2.0f * std::atan(-p.m[2][3] / p.m[1][1])); }

float4x4 lerpMatrix(const float4x4& a, const float4x4& b, float t) {
    float4x4 r;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            r.m[i][j] = lerp(a.m[i][j], b.m[i][j], t);
        }
    }
    return r;
}

float4x4 interpolateMatrixParts(const float4x4& prev, const float4x4& cur, bool translation, bool linear,
                                bool projective, float t) {
    float4x4 r = cur;
    if (linear) {
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
                r.m[i][j] = lerp(prev.m[i][j], cur.m[i][j], t);
            }
        }
    }
    if (translation) {
        for (int j = 0; j < 3; j++) {
            r.m[3][j] = lerp(prev.m[3][j], cur.m[3][j], t);
        }
    }
    if (projective) {
        for (int i = 0; i < 4; i++) {
            r.m[i][3] = lerp(prev.m[i][3], cur.m[i][3], t);
        }
    }
    return r;
}

DecomposedTransform interpolateDecomposed(const DecomposedTransform& prev, const DecomposedTransform& cur, float t,
                                          bool translation, bool rotation, bool scale, bool skew, bool perspective,
                                          bool angular) {
    DecomposedTransform r = cur;
    r.flipped = false;
    r.valid = true;
    auto lerp3 = [t](const float4& a, const float4& b) {
        return float4{lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), a.w};
    };
    if (translation) {
        r.translation = lerp3(prev.translation, cur.translation);
    }
    if (scale) {
        r.scale = lerp3(prev.scale, cur.scale);
    }
    if (skew) {
        r.skew = lerp3(prev.skew, cur.skew);
    }
    if (perspective) {
        const float4 &a = prev.perspective, &b = cur.perspective;
        r.perspective = {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), lerp(a.w, b.w, t)};
    }
    if (rotation) {
        const float4& p = prev.rotation;
        float4 c = cur.rotation;
        float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w * c.w;
        if (!(d > 0.0f)) {
            c = {-c.x, -c.y, -c.z, -c.w};
            d = p.x * c.x + p.y * c.y + p.z * c.z + p.w * c.w;
        }
        float w = t;
        if (angular) {
            float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
            float s = std::sin(theta);
            w = s == 0.0f ? t : std::sin(t * theta) / s;
        }
        float4 q{lerp(p.x, c.x, w), lerp(p.y, c.y, w), lerp(p.z, c.z, w), lerp(p.w, c.w, w)};
        float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        r.rotation = {q.x / len, q.y / len, q.z / len, q.w / len};
    }
    return r;
}

void splitViewProjection(const float4x4& m, float4x4& view, float4x4& projection) {
    float sx = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0] + m.m[2][0] * m.m[2][0]);
    float sy = std::sqrt(m.m[0][1] * m.m[0][1] + m.m[1][1] * m.m[1][1] + m.m[2][1] * m.m[2][1]);
    view = float4x4::identity();
    for (int i = 0; i < 4; i++) {
        view.m[i][0] = m.m[i][0] / sx;
        view.m[i][1] = m.m[i][1] / sy;
        view.m[i][2] = -m.m[i][3];
    }
    projection = float4x4::identity();
    projection.m[0][0] = sx;
    projection.m[1][1] = sy;
    float p22 = m.m[0][2] / (-m.m[0][3]);
    projection.m[2][2] = p22;
    projection.m[2][3] = -1.0f;
    projection.m[3][2] = m.m[3][2] - p22 * view.m[3][2];
    projection.m[3][3] = 0.0f;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            if (std::isnan(view.m[i][j]) || std::isnan(projection.m[i][j])) {
                view = float4x4::identity();
                projection = m;
                return;
            }
        }
    }
}

bool decomposeMatrix(float4x4 m, float4& rotation, float4& scale, float4& skew, float4& translation,
                     float4& perspective, bool& flipped) {
    if (std::fabs(m.m[3][3]) < kEpsilon) {
        return false;
    }
    float w = m.m[3][3];
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            m.m[i][j] /= w;
        }
    }
    float4x4 q = m;
    q.m[0][3] = q.m[1][3] = q.m[2][3] = 0.0f;
    q.m[3][3] = 1.0f;
    if (std::fabs(det3(q)) < kEpsilon) {
        return false;
    }
    if (std::fabs(m.m[0][3]) >= kEpsilon || std::fabs(m.m[1][3]) >= kEpsilon || std::fabs(m.m[2][3]) >= kEpsilon) {
        float rhs[4] = {m.m[0][3], m.m[1][3], m.m[2][3], m.m[3][3]};
        float4x4 inv = inverse(q);
        float p[4];
        for (int j = 0; j < 4; j++) {
            p[j] = inv.m[j][0] * rhs[0] + inv.m[j][1] * rhs[1] + inv.m[j][2] * rhs[2] + inv.m[j][3] * rhs[3];
        }
        perspective = {p[0], p[1], p[2], p[3]};
        m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
        m.m[3][3] = 1.0f;
    } else {
        perspective = {0, 0, 0, 1};
    }
    translation = {m.m[3][0], m.m[3][1], m.m[3][2], 0};
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;

    Vec3 r0{m.m[0][0], m.m[0][1], m.m[0][2]};
    Vec3 r1{m.m[1][0], m.m[1][1], m.m[1][2]};
    Vec3 r2{m.m[2][0], m.m[2][1], m.m[2][2]};
    scale = {};
    skew = {};
    scale.x = length3(r0);
    r0 = divided(r0, scale.x);
    skew.z = dot3(r0, r1);
    r1 = minus(r1, scaled(r0, skew.z));
    scale.y = length3(r1);
    r1 = divided(r1, scale.y);
    skew.z /= scale.y;
    skew.y = dot3(r0, r2);
    r2 = minus(r2, scaled(r0, skew.y));
    skew.x = dot3(r1, r2);
    r2 = minus(r2, scaled(r1, skew.x));
    scale.z = length3(r2);
    r2 = divided(r2, scale.z);
    skew.y /= scale.z;
    skew.x /= scale.z;

    flipped = dot3(r0, cross3(r1, r2)) < 0.0f;
    if (flipped) {
        scale.x = -scale.x, scale.y = -scale.y, scale.z = -scale.z;
        r0 = scaled(r0, -1.0f), r1 = scaled(r1, -1.0f), r2 = scaled(r2, -1.0f);
    }

    float R[3][3] = {{r0.x, r0.y, r0.z}, {r1.x, r1.y, r1.z}, {r2.x, r2.y, r2.z}};
    float tr = R[0][0] + R[1][1] + R[2][2];
    float qv[4];
    if (tr > 0.0f) {
        float s = std::sqrt(tr + 1.0f);
        qv[3] = 0.5f * s;
        s = 0.5f / s;
        qv[0] = s * (R[1][2] - R[2][1]);
        qv[1] = s * (R[2][0] - R[0][2]);
        qv[2] = s * (R[0][1] - R[1][0]);
    } else {
        static constexpr int next[3] = {1, 2, 0};
        int i = 0;
        if (R[1][1] > R[0][0]) {
            i = 1;
        }
        if (R[2][2] > R[i][i]) {
            i = 2;
        }
        int j = next[i], k = next[j];
        float s = std::sqrt(R[i][i] - R[j][j] - R[k][k] + 1.0f);
        qv[i] = 0.5f * s;
        s = 0.5f / s;
        qv[j] = s * (R[i][j] + R[j][i]);
        qv[k] = s * (R[i][k] + R[k][i]);
        qv[3] = s * (R[j][k] - R[k][j]);
    }
    rotation = {qv[0], qv[1], qv[2], qv[3]};
    return true;
}

float4x4 composeMatrix(const float4& rotation, const float4& scale, const float4& skew, const float4& translation,
                       const float4& perspective) {
    float4x4 m = float4x4::identity();
    m.m[0][0] = scale.x;
    m.m[1][1] = scale.y;
    m.m[2][2] = scale.z;
    if (skew.z != 0.0f) {
        float4x4 k = float4x4::identity();
        k.m[1][0] = skew.z;
        m = m * k;
    }
    if (skew.y != 0.0f) {
        float4x4 k = float4x4::identity();
        k.m[2][0] = skew.y;
        m = m * k;
    }
    if (skew.x != 0.0f) {
        float4x4 k = float4x4::identity();
        k.m[2][1] = skew.x;
        m = m * k;
    }
    // The quaternion's rotation for row vectors (the transpose of the column-vector form).
    const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    float4x4 r = float4x4::identity();
    r.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    r.m[0][1] = 2.0f * (x * y + z * w);
    r.m[0][2] = 2.0f * (x * z - y * w);
    r.m[1][0] = 2.0f * (x * y - z * w);
    r.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    r.m[1][2] = 2.0f * (y * z + x * w);
    r.m[2][0] = 2.0f * (x * z + y * w);
    r.m[2][1] = 2.0f * (y * z - x * w);
    r.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    m = m * r;
    m = m * translationMatrix({translation.x, translation.y, translation.z});
    float4x4 p = float4x4::identity();
    p.m[0][3] = perspective.x;
    p.m[1][3] = perspective.y;
    p.m[2][3] = perspective.z;
    p.m[3][3] = perspective.w;
    return m * p;
}

float nextRandomFloat(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return float(state & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

float2 barycentric2D(float2 p, float2 a, float2 b, float2 c) {
    auto cross = [](float2 u, float2 v) { return u.x * v.y - u.y * v.x; };
    float2 ab{b.x - a.x, b.y - a.y}, ac{c.x - a.x, c.y - a.y}, ap{p.x - a.x, p.y - a.y};
    float d = cross(ab, ac);
    return {cross(ap, ac) / d, cross(ab, ap) / d};
}

} // namespace Prism
