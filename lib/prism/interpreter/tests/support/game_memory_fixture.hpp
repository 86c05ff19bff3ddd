#pragma once
// Synthetic game memory for interpreter tests: a small RDRAM the test fills through the
// console's addressing (words in host order, halfwords at A XOR 2, bytes at A XOR 3), with
// writers for the records display lists point at and a builder that writes display lists.
#include <cstdint>
#include <cstring>
#include <vector>

#include "prism/gbi_encoding.hpp"
#include "prism/render/math.hpp"

namespace Prism::testing {

class GameMemory {
public:
    explicit GameMemory(uint32_t size = 0x400000) : bytes_(size, 0) {}

    uint8_t* data() { return bytes_.data(); }
    uint32_t size() const { return uint32_t(bytes_.size()); }

    void word(uint32_t address, uint32_t value) { std::memcpy(&bytes_.at(address), &value, 4); }
    uint32_t word(uint32_t address) const {
        uint32_t v;
        std::memcpy(&v, &bytes_.at(address), 4);
        return v;
    }
    void half(uint32_t address, uint16_t value) { std::memcpy(&bytes_.at(address ^ 2), &value, 2); }
    void byte(uint32_t address, uint8_t value) { bytes_.at(address ^ 3) = value; }
    void floatAt(uint32_t address, float value) { std::memcpy(&bytes_.at(address), &value, 4); }
    void command(uint32_t address, gbi::Command c) {
        word(address, c.w0);
        word(address + 4, c.w1);
    }

    // A standard 16-byte vertex; rgba is the colour, or the normal and alpha under lighting.
    void vertex(uint32_t address, int16_t x, int16_t y, int16_t z, int16_t s = 0, int16_t t = 0,
                uint32_t rgba = 0xFFFFFFFF);
    // A console fixed-point matrix (16.16) of the given floats.
    void fixedMatrix(uint32_t address, const float4x4& m);
    void floatMatrix(uint32_t address, const float4x4& m);
    void viewport(uint32_t address, int16_t sx, int16_t sy, int16_t sz, int16_t tx, int16_t ty, int16_t tz);
    // A directional light (or a look-at axis): colour, a copy of it, and the direction.
    void light(uint32_t address, uint32_t rgb, int8_t dx, int8_t dy, int8_t dz);
    // Fills bytes with a pattern that depends on seed, as a stand-in microcode segment.
    void pattern(uint32_t address, uint32_t size, uint32_t seed);

private:
    std::vector<uint8_t> bytes_;
};

// Writes commands one after another from a start address.
class ListWriter {
public:
    ListWriter(GameMemory& memory, uint32_t start) : memory_(memory), start_(start), cursor_(start) {}

    ListWriter& operator<<(gbi::Command c) {
        memory_.command(cursor_, c);
        cursor_ += 8;
        return *this;
    }
    uint32_t start() const { return start_; }
    uint32_t next() const { return cursor_; }

private:
    GameMemory& memory_;
    uint32_t start_;
    uint32_t cursor_;
};

// Matrices the tests load.
float4x4 scaleMatrix(float sx, float sy, float sz);
float4x4 perspectiveMatrix(float fovY, float aspect, float nearZ, float farZ);
float4x4 orthographicMatrix(float left, float right, float bottom, float top, float nearZ, float farZ);

} // namespace Prism::testing
