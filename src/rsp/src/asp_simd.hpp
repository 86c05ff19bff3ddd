#pragma once
// Eight-lane forms of the vector unit's multiplies (SSE2, the x86-64 baseline).
#include <emmintrin.h>

#include <climits>

#include "asp_state.hpp"

// The command loops are written with SSE2 intrinsics (the x86-64 baseline). Where the compiler
// and loader allow it, the hottest commands are also built for AVX2, whose three-operand forms
// drop most register copies, and the better one is picked at load time. The pick runs during
// relocation, before ThreadSanitizer's runtime is up, so sanitized builds keep the baseline.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VESSIK_RSP_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VESSIK_RSP_THREAD_SANITIZER 1
#endif
#if defined(VESSIK_RSP_BASELINE_ONLY) || defined(VESSIK_RSP_THREAD_SANITIZER) || \
    !(defined(__GNUC__) && defined(__x86_64__) && defined(__linux__))
#define VESSIK_RSP_HOT
#else
#define VESSIK_RSP_HOT __attribute__((target_clones("avx2", "default")))
#endif
#define VESSIK_ALWAYS_INLINE inline __attribute__((always_inline))

namespace vessik::rsp::simd {

VESSIK_ALWAYS_INLINE __m128i load(const Vec& v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.data())); }
VESSIK_ALWAYS_INLINE void store(Vec& v, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(v.data()), x); }

// Vector register loads and stores straight between DMEM and a value, keeping the register's
// lanes up to date for a later partial load.
VESSIK_ALWAYS_INLINE __m128i load_q(AspState& s, Vec& reg, uint32_t address) {
    address &= 0xFFF;
    if ((address & 15) != 0) {
        load_vec_partial(s, reg, address);
        return load(reg);
    }
    __m128i line = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.dmem + address));
    line = _mm_shufflehi_epi16(_mm_shufflelo_epi16(line, 0xB1), 0xB1);
    store(reg, line);
    return line;
}

VESSIK_ALWAYS_INLINE void store_q(AspState& s, Vec& reg, uint32_t address, __m128i value) {
    store(reg, value);
    address &= 0xFFF;
    if ((address & 15) != 0) {
        store_vec_partial(s, reg, address);
        return;
    }
    __m128i line = _mm_shufflehi_epi16(_mm_shufflelo_epi16(value, 0xB1), 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s.dmem + address), line);
}

// Lane i of lo (i < 4) and hi (i >= 4) gains a[i]*b[i] + c[i]*d[i], summed modulo 2^32.
VESSIK_ALWAYS_INLINE void madd2(__m128i a, __m128i b, __m128i c, __m128i d, __m128i& lo, __m128i& hi) {
    lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, c), _mm_unpacklo_epi16(b, d)));
    hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, c), _mm_unpackhi_epi16(b, d)));
}

// The full 32-bit products a*b of each lane, low four lanes and high four lanes.
VESSIK_ALWAYS_INLINE void products(__m128i a, __m128i b, __m128i& lo, __m128i& hi) {
    __m128i l = _mm_mullo_epi16(a, b);
    __m128i h = _mm_mulhi_epi16(a, b);
    lo = _mm_unpacklo_epi16(l, h);
    hi = _mm_unpackhi_epi16(l, h);
}

// clamp16((2ab + 0x8000) >> 16) per lane.
VESSIK_ALWAYS_INLINE __m128i fmul_round(__m128i a, __m128i b) {
    __m128i lo, hi;
    products(a, b, lo, hi);
    const __m128i half = _mm_set1_epi32(0x4000);
    lo = _mm_srai_epi32(_mm_add_epi32(lo, half), 15);
    hi = _mm_srai_epi32(_mm_add_epi32(hi, half), 15);
    return _mm_packs_epi32(lo, hi);
}

// clamp16((2ab + 0x8000 + 2cd) >> 16) per lane, as clamp16((S + 0x4000) >> 15) with S = ab + cd
// summed by pairs. S reaches 2^31 (and wraps to -2^31) only when both products are
// (-32768)^2; no true sum is that low, so such lanes are turned back into a positive overflow.
VESSIK_ALWAYS_INLINE __m128i fmac2_round(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i frac_mask = _mm_set1_epi32(0x7FFF);
    const __m128i half = _mm_set1_epi32(0x4000);
    const __m128i wrapped = _mm_set1_epi32(INT32_MIN);
    const __m128i unwrap = _mm_set1_epi32(int32_t(0xFFFE0000u));
    auto round = [&](__m128i sum) {
        __m128i r = _mm_add_epi32(_mm_srai_epi32(sum, 15),
                                  _mm_srai_epi32(_mm_add_epi32(_mm_and_si128(sum, frac_mask), half), 15));
        return _mm_xor_si128(r, _mm_and_si128(_mm_cmpeq_epi32(sum, wrapped), unwrap));
    };
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(a, c), _mm_unpacklo_epi16(b, d));
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(a, c), _mm_unpackhi_epi16(b, d));
    return _mm_packs_epi32(round(lo), round(hi));
}

// The same when c*d cannot reach 2^30 (d above -32768): S stays below 2^31, and
// (S + 0x4000) >> 15 is formed as ((S >> 1) + 0x2000) >> 14 without overflow.
VESSIK_ALWAYS_INLINE __m128i fmac2_round_bounded(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i half = _mm_set1_epi32(0x2000);
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(a, c), _mm_unpacklo_epi16(b, d));
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(a, c), _mm_unpackhi_epi16(b, d));
    lo = _mm_srai_epi32(_mm_add_epi32(_mm_srai_epi32(lo, 1), half), 14);
    hi = _mm_srai_epi32(_mm_add_epi32(_mm_srai_epi32(hi, 1), half), 14);
    return _mm_packs_epi32(lo, hi);
}

// fmul_round by one 16-bit factor b, given as the pairs (b, 0x4000) for lanes 0..3 and
// 4..7 of a multiply-add with (a, 1): ab + 0x4000 cannot overflow.
struct ScaleRound {
    __m128i pairs;
    explicit ScaleRound(int16_t b) : pairs(_mm_unpacklo_epi16(_mm_set1_epi16(b), _mm_set1_epi16(0x4000))) {}
    VESSIK_ALWAYS_INLINE __m128i apply(__m128i a) const {
        const __m128i one = _mm_set1_epi16(1);
        __m128i lo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, one), pairs), 15);
        __m128i hi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, one), pairs), 15);
        return _mm_packs_epi32(lo, hi);
    }
};

// Lane j of v in every lane.
template <int J>
VESSIK_ALWAYS_INLINE __m128i broadcast(__m128i v) {
    if constexpr (J < 4) {
        __m128i x = _mm_shufflelo_epi16(v, J * 0x55);
        return _mm_unpacklo_epi64(x, x);
    } else {
        __m128i x = _mm_shufflehi_epi16(v, (J - 4) * 0x55);
        return _mm_unpackhi_epi64(x, x);
    }
}

} // namespace vessik::rsp::simd
