#include "game_memory_fixture.hpp"

#include <cmath>

namespace Prism::testing {

void GameMemory::vertex(uint32_t address, int16_t x, int16_t y, int16_t z, int16_t s, int16_t t, uint32_t rgba) {
    half(address + 0, uint16_t(x));
    half(address + 2, uint16_t(y));
    half(address + 4, uint16_t(z));
    half(address + 6, 0);
    half(address + 8, uint16_t(s));
    half(address + 10, uint16_t(t));
    word(address + 12, rgba);
}

void GameMemory::fixedMatrix(uint32_t address, const float4x4& m) {
    for (int i = 0; i < 16; i++) {
        int32_t fixed = int32_t(std::lround(double(m.m[i / 4][i % 4]) * 65536.0));
        half(address + 2 * i, uint16_t(uint32_t(fixed) >> 16));
        half(address + 32 + 2 * i, uint16_t(fixed));
    }
}

void GameMemory::floatMatrix(uint32_t address, const float4x4& m) {
    for (int i = 0; i < 16; i++) {
        floatAt(address + 4 * i, m.m[i / 4][i % 4]);
    }
}

void GameMemory::viewport(uint32_t address, int16_t sx, int16_t sy, int16_t sz, int16_t tx, int16_t ty, int16_t tz) {
    const int16_t values[8] = {sx, sy, sz, 0, tx, ty, tz, 0};
    for (int i = 0; i < 8; i++) {
        half(address + 2 * i, uint16_t(values[i]));
    }
}

void GameMemory::light(uint32_t address, uint32_t rgb, int8_t dx, int8_t dy, int8_t dz) {
    word(address, rgb << 8);
    word(address + 4, rgb << 8);
    byte(address + 8, uint8_t(dx));
    byte(address + 9, uint8_t(dy));
    byte(address + 10, uint8_t(dz));
    byte(address + 11, 0);
    word(address + 12, 0);
}

void GameMemory::pattern(uint32_t address, uint32_t size, uint32_t seed) {
    uint32_t x = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < size; i += 4) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        word(address + i, x);
    }
}

float4x4 scaleMatrix(float sx, float sy, float sz) {
    float4x4 m = float4x4::identity();
    m.m[0][0] = sx, m.m[1][1] = sy, m.m[2][2] = sz;
    return m;
}

float4x4 perspectiveMatrix(float fovY, float aspect, float nearZ, float farZ) {
    float f = 1.0f / std::tan(fovY / 2);
    float4x4 m;
    m.m[0][0] = f / aspect;
    m.m[1][1] = f;
    m.m[2][2] = (farZ + nearZ) / (nearZ - farZ);
    m.m[2][3] = -1.0f;
    m.m[3][2] = 2 * farZ * nearZ / (nearZ - farZ);
    return m;
}

float4x4 orthographicMatrix(float left, float right, float bottom, float top, float nearZ, float farZ) {
    float4x4 m = float4x4::identity();
    m.m[0][0] = 2 / (right - left);
    m.m[1][1] = 2 / (top - bottom);
    m.m[2][2] = -2 / (farZ - nearZ);
    m.m[3][0] = -(right + left) / (right - left);
    m.m[3][1] = -(top + bottom) / (top - bottom);
    m.m[3][2] = -(farZ + nearZ) / (farZ - nearZ);
    return m;
}

} // namespace Prism::testing
