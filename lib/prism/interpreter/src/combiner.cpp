#include "prism/interpreter/combiner.hpp"

namespace Prism {

namespace {

// Inputs in one numbering: 0 combined, 1 texel 0, 2 texel 1, 3 primitive, 4 shade,
// 5 environment, 6 centre, 7 scale, 8 combined alpha, 9 texel 0 alpha, 10 texel 1 alpha,
// 11 primitive alpha, 12 shade alpha, 13 environment alpha, 14 LOD fraction, 15 primitive LOD
// fraction, 16 noise, 17 K4, 18 K5, 19 one, 20 zero. Alpha inputs keep their own numbering,
// where 1 and 2 are the texels' alphas.
uint32_t colorSubA(uint32_t v) { return v <= 5 ? v : v == 6 ? 19 : v == 7 ? 16 : 20; }
uint32_t colorSubB(uint32_t v) { return v <= 6 ? v : v == 7 ? 17 : 20; }
uint32_t colorMul(uint32_t v) {
    static constexpr uint8_t kHigh[10] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 18};
    return v <= 5 ? v : v <= 15 ? kHigh[v - 6] : 20;
}
uint32_t colorAdd(uint32_t v) { return v <= 5 ? v : v == 6 ? 19 : 20; }
uint32_t alphaSubAddend(uint32_t v) { return v <= 5 ? v : v == 6 ? 8 : 9; }
uint32_t alphaMul(uint32_t v) { return v == 0 ? 6 : v <= 5 ? v : v == 6 ? 7 : 9; }

struct Cycle {
    uint32_t color[4]; // sub A, sub B, multiply, add
    uint32_t alpha[4];
};

Cycle cycleInputs(uint64_t combine, int cycle) {
    uint32_t lo = uint32_t(combine), hi = uint32_t(combine >> 32);
    auto bits = [](uint32_t w, int s, int n) { return (w >> s) & ((1u << n) - 1); };
    Cycle c;
    if (cycle == 0) {
        c.color[0] = colorSubA(bits(lo, 20, 4));
        c.color[1] = colorSubB(bits(hi, 28, 4));
        c.color[2] = colorMul(bits(lo, 15, 5));
        c.color[3] = colorAdd(bits(hi, 15, 3));
        c.alpha[0] = alphaSubAddend(bits(lo, 12, 3));
        c.alpha[1] = alphaSubAddend(bits(hi, 12, 3));
        c.alpha[2] = alphaMul(bits(lo, 9, 3));
        c.alpha[3] = alphaSubAddend(bits(hi, 9, 3));
    } else {
        c.color[0] = colorSubA(bits(lo, 5, 4));
        c.color[1] = colorSubB(bits(hi, 24, 4));
        c.color[2] = colorMul(bits(lo, 0, 5));
        c.color[3] = colorAdd(bits(hi, 6, 3));
        c.alpha[0] = alphaSubAddend(bits(hi, 21, 3));
        c.alpha[1] = alphaSubAddend(bits(hi, 3, 3));
        c.alpha[2] = alphaMul(bits(hi, 18, 3));
        c.alpha[3] = alphaSubAddend(bits(hi, 0, 3));
    }
    return c;
}

bool reads(const Cycle& c, uint32_t texel) {
    for (uint32_t v : c.color) {
        if (v == texel + 1 || v == texel + 9) {
            return true;
        }
    }
    for (uint32_t v : c.alpha) {
        if (v == texel + 1) {
            return true;
        }
    }
    return false;
}

} // namespace

bool combinerUsesTexel(uint64_t combine, uint32_t otherModeH, uint32_t texel, bool exact) {
    uint32_t cycleType = (otherModeH >> 20) & 3;
    if (cycleType == 2) { // copy
        return texel == 0;
    }
    if (cycleType == 0 && !exact) {
        if (texel == 1) {
            return false;
        }
        Cycle second = cycleInputs(combine, 1);
        return reads(second, 0) || reads(second, 1);
    }
    if (cycleType == 3) { // fill
        return false;
    }
    if (cycleType == 0) {
        return reads(cycleInputs(combine, 1), texel);
    }
    // Two cycles: the first reads the texels as they are; in the second, texel 0 and texel 1
    // swap roles.
    return reads(cycleInputs(combine, 0), texel) || reads(cycleInputs(combine, 1), 1 - texel);
}

} // namespace Prism
