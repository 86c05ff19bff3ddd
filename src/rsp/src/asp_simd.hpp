#pragma once
// Eight-lane forms of the vector unit's multiplies (SSE2, the x86-64 baseline).
#include <emmintrin.h>

#include "asp_state.hpp"

namespace vessik::rsp::simd {

inline __m128i load(const Vec& v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.data())); }
inline void store(Vec& v, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(v.data()), x); }

// The full 32-bit products a*b of each lane, low four lanes and high four lanes.
inline void products(__m128i a, __m128i b, __m128i& lo, __m128i& hi) {
    __m128i l = _mm_mullo_epi16(a, b);
    __m128i h = _mm_mulhi_epi16(a, b);
    lo = _mm_unpacklo_epi16(l, h);
    hi = _mm_unpackhi_epi16(l, h);
}

// clamp16((2ab + 0x8000) >> 16) per lane.
inline __m128i fmul_round(__m128i a, __m128i b) {
    __m128i lo, hi;
    products(a, b, lo, hi);
    const __m128i half = _mm_set1_epi32(0x4000);
    lo = _mm_srai_epi32(_mm_add_epi32(lo, half), 15);
    hi = _mm_srai_epi32(_mm_add_epi32(hi, half), 15);
    return _mm_packs_epi32(lo, hi);
}

// clamp16((2ab + 0x8000 + 2cd) >> 16) per lane, split at bit 15 as fmac2_round does.
inline __m128i fmac2_round(__m128i a, __m128i b, __m128i c, __m128i d) {
    __m128i p_lo, p_hi, q_lo, q_hi;
    products(a, b, p_lo, p_hi);
    products(c, d, q_lo, q_hi);
    const __m128i mask = _mm_set1_epi32(0x7FFF);
    const __m128i half = _mm_set1_epi32(0x4000);
    auto combine = [&](__m128i p, __m128i q) {
        __m128i whole = _mm_add_epi32(_mm_srai_epi32(p, 15), _mm_srai_epi32(q, 15));
        __m128i frac = _mm_add_epi32(_mm_add_epi32(_mm_and_si128(p, mask), _mm_and_si128(q, mask)), half);
        return _mm_add_epi32(whole, _mm_srai_epi32(frac, 15));
    };
    return _mm_packs_epi32(combine(p_lo, q_lo), combine(p_hi, q_hi));
}

} // namespace vessik::rsp::simd
