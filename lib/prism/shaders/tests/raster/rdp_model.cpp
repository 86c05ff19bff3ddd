#include "rdp_model.hpp"

#include <algorithm>
#include <cmath>

namespace Prism::test {

namespace {

// Input kinds: 0 combined, 1 texel 0, 2 texel 1, 3 primitive, 4 shade, 5 environment, 6 key
// centre, 7 key scale, 8 combined alpha, 9 texel 0 alpha, 10 texel 1 alpha, 11 primitive alpha,
// 12 shade alpha, 13 environment alpha, 14 LOD fraction, 15 primitive LOD fraction, 16 noise,
// 17 K4, 18 K5, 19 one, 20 zero.
constexpr int kindA(uint32_t v) { return v <= 5 ? int(v) : v == 6 ? 19 : v == 7 ? 16 : 20; }
constexpr int kindB(uint32_t v) { return v <= 5 ? int(v) : v == 6 ? 6 : v == 7 ? 17 : 20; }
constexpr int kindC(uint32_t v) {
    constexpr int high[] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 18};
    return v <= 5 ? int(v) : v <= 15 ? high[v - 6] : 20;
}
constexpr int kindD(uint32_t v) { return v <= 5 ? int(v) : v == 6 ? 19 : 20; }

struct Values {
    Color combined{}, texel0{}, texel1{}, prim{}, shade{}, env{};
    const CombinerState* state = nullptr;
};

std::array<float, 3> colorOf(const Values& v, int kind) {
    const CombinerState& s = *v.state;
    auto rgb = [](const Color& c) { return std::array<float, 3>{c[0], c[1], c[2]}; };
    auto all = [](float x) { return std::array<float, 3>{x, x, x}; };
    switch (kind) {
    case 0: return rgb(v.combined);
    case 1: return rgb(v.texel0);
    case 2: return rgb(v.texel1);
    case 3: return rgb(v.prim);
    case 4: return rgb(v.shade);
    case 5: return rgb(v.env);
    case 6: return s.keyCenter;
    case 7: return s.keyScale;
    case 8: return all(v.combined[3]);
    case 9: return all(v.texel0[3]);
    case 10: return all(v.texel1[3]);
    case 11: return all(v.prim[3]);
    case 12: return all(v.shade[3]);
    case 13: return all(v.env[3]);
    case 14: return all(s.lodFraction);
    case 15: return all(s.primLodFraction);
    case 16: return all(s.noise);
    case 17: return all(s.k4);
    case 18: return all(s.k5);
    case 19: return all(1.0f);
    default: return all(0.0f);
    }
}

// Alpha A, B and D: 0 combined ... 5 environment, 6 one, 7 zero; C: 0 LOD fraction, 6 primitive
// LOD fraction.
float alphaOf(const Values& v, uint32_t sel, bool multiplier) {
    switch (sel) {
    case 0: return multiplier ? v.state->lodFraction : v.combined[3];
    case 1: return v.texel0[3];
    case 2: return v.texel1[3];
    case 3: return v.prim[3];
    case 4: return v.shade[3];
    case 5: return v.env[3];
    case 6: return multiplier ? v.state->primLodFraction : 1.0f;
    default: return 0.0f;
    }
}

uint32_t bits(uint32_t word, int shift, int count) { return (word >> shift) & ((1u << count) - 1); }

Color combineCycle(const Values& v, uint32_t ccL, uint32_t ccH, int cycle) {
    uint32_t a, b, c, d, aa, ab, ac, ad;
    if (cycle == 0) {
        a = bits(ccL, 20, 4), b = bits(ccH, 28, 4), c = bits(ccL, 15, 5), d = bits(ccH, 15, 3);
        aa = bits(ccL, 12, 3), ab = bits(ccH, 12, 3), ac = bits(ccL, 9, 3), ad = bits(ccH, 9, 3);
    } else {
        a = bits(ccL, 5, 4), b = bits(ccH, 24, 4), c = bits(ccL, 0, 5), d = bits(ccH, 6, 3);
        aa = bits(ccH, 21, 3), ab = bits(ccH, 3, 3), ac = bits(ccH, 18, 3), ad = bits(ccH, 0, 3);
    }
    const auto ca = colorOf(v, kindA(a)), cb = colorOf(v, kindB(b)), cc = colorOf(v, kindC(c)), cd = colorOf(v, kindD(d));
    Color out;
    for (int i = 0; i < 3; i++) out[i] = std::clamp((ca[i] - cb[i]) * cc[i] + cd[i], 0.0f, 1.0f);
    out[3] = std::clamp((alphaOf(v, aa, false) - alphaOf(v, ab, false)) * alphaOf(v, ac, true) + alphaOf(v, ad, false),
                        0.0f, 1.0f);
    return out;
}

struct BlendInputs {
    Color pixel;
    float pixelAlpha;
    float shadeAlpha;
    const BlenderState* state;
};

// One blender cycle over the real memory colour; a cycle that does not blend passes P on.
Color blendCycle(const BlendInputs& in, uint32_t omL, int cycle, bool blends) {
    const int shift = cycle == 0 ? 2 : 0;
    const uint32_t p = bits(omL, 28 + shift, 2), a = bits(omL, 24 + shift, 2), m = bits(omL, 20 + shift, 2),
                   b = bits(omL, 16 + shift, 2);
    auto colorInput = [&](uint32_t sel) {
        switch (sel) {
        case 0: return in.pixel;
        case 1: return in.state->memory;
        case 2: return in.state->blendColor;
        default: return in.state->fogColor;
        }
    };
    const Color pc = colorInput(p);
    if (!blends) {
        return pc;
    }
    const Color mc = colorInput(m);
    const float af = a == 0 ? in.pixelAlpha : a == 1 ? in.state->fogColor[3] : a == 2 ? in.shadeAlpha : 0.0f;
    const float bf = b == 0 ? 1.0f - af : b == 3 ? 0.0f : 1.0f; // memory alpha counts as full coverage
    Color out;
    for (int i = 0; i < 3; i++) out[i] = pc[i] * af + mc[i] * bf;
    out[3] = 0;
    return out;
}

uint32_t to8(float value) { return uint32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

uint32_t tea(uint32_t v0, uint32_t v1) {
    uint32_t sum = 0;
    for (int i = 0; i < 16; i++) {
        sum += 0x9E3779B9u;
        v0 += ((v1 << 4) + 0xA341316Cu) ^ (v1 + sum) ^ ((v1 >> 5) + 0xC8013EA4u);
        v1 += ((v0 << 4) + 0xAD90777Du) ^ (v0 + sum) ^ ((v0 >> 5) + 0x7E95761Eu);
    }
    return v1;
}

} // namespace

uint32_t packColor(const Color& c) { return to8(c[0]) | to8(c[1]) << 8 | to8(c[2]) << 16 | to8(c[3]) << 24; }

Color unpackColor(uint32_t texel) {
    return {float(texel & 0xFF) / 255.0f, float((texel >> 8) & 0xFF) / 255.0f, float((texel >> 16) & 0xFF) / 255.0f,
            float(texel >> 24) / 255.0f};
}

uint32_t pixelNoise(uint32_t frame, uint32_t x, uint32_t y, uint32_t salt) {
    uint32_t state = tea(frame, x + 65536u * y) ^ salt;
    state = 1664525u * state + 1013904223u;
    return (state >> 16) & 0xFF;
}

std::array<float, 3> ditherNoise(uint32_t frame, uint32_t renderIndex, uint32_t x, uint32_t y, float strength) {
    uint32_t u = tea(frame, renderIndex * (x + 65536u * y));
    std::array<float, 3> noise;
    for (float& n : noise) {
        u = 1664525u * u + 1013904223u;
        n = float(u & 0xFFFFFF) / 16777216.0f * strength * 7.0f / 255.0f;
    }
    return noise;
}

std::optional<Color> shadePixel(uint32_t ccL, uint32_t ccH, uint32_t omL, uint32_t omH, const CombinerState& inputs,
                                const BlenderState& blender, uint32_t ditherThreshold) {
    const uint32_t cycleType = bits(omH, 20, 2);
    const bool alphaCompare = (omL & 1) != 0;
    if (cycleType == 2) {
        if (alphaCompare && inputs.texel0[3] == 0.0f) return std::nullopt;
        return inputs.texel0;
    }
    Values v;
    v.state = &inputs;
    v.texel0 = inputs.texel0, v.texel1 = inputs.texel1, v.prim = inputs.prim, v.shade = inputs.shade, v.env = inputs.env;
    Color combined;
    if (cycleType == 1) {
        v.combined = combineCycle(v, ccL, ccH, 0);
        std::swap(v.texel0, v.texel1);
    }
    combined = combineCycle(v, ccL, ccH, 1);

    if (alphaCompare) {
        const uint32_t threshold = (omL & 2) != 0 ? ditherThreshold : to8(blender.blendColor[3]);
        if (to8(combined[3]) < threshold) return std::nullopt;
    }
    float pixelAlpha = combined[3];
    if ((omL & (1u << 13)) != 0) {
        pixelAlpha = (omL & (1u << 12)) != 0 ? combined[3] : 1.0f;
    }
    const bool forceBlend = (omL & (1u << 14)) != 0;
    BlendInputs in{combined, pixelAlpha, inputs.shade[3], &blender};
    Color out = blendCycle(in, omL, 0, cycleType == 1 || forceBlend);
    if (cycleType == 1) {
        in.pixel = out;
        out = blendCycle(in, omL, 1, forceBlend);
    }
    out[3] = pixelAlpha;
    return out;
}

int wrapTexel(int index, uint32_t mask, uint32_t cm, int extent) {
    if ((cm & 2) != 0) index = std::clamp(index, 0, extent);
    if (mask != 0) {
        const int period = int(mask);
        const int wrapped = ((index % period) + period) % period;
        const bool odd = (((index - wrapped) / period) & 1) != 0;
        index = (cm & 1) != 0 && odd ? period - 1 - wrapped : wrapped;
    }
    return index;
}

} // namespace Prism::test
