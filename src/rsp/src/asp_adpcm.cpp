// 0x01 ADPCM decode: 9-byte frames of sixteen 4-bit residuals, each half-frame predicted from
// the two samples before it through one predictor of the codebook.
#include "asp_commands.hpp"
#include "asp_simd.hpp"

namespace vessik::rsp {
namespace {

struct AdpcmConstants {
    int32_t k2;  // scales the residual
    int32_t k3;  // scales the sum
    int k3_shift = -1;  // 16 - m when k3 = 2^m (m 0..15), else -1
    uint16_t mask[4];
    uint16_t multiplier[4];
};

// A predictor as the columns of the half-frame's sums: lane i of a half-frame is
//   k2*r[i] + sum over j < i of c2[i - 1 - j]*r[j] + c1[i]*h1 + c2[i]*h2,
// so column j (the factors of r[j]) is c2 shifted up by j + 1 lanes with k2 in lane j, and
// (c1, c2) are the columns of the history pair. Columns are interleaved in pairs for the
// multiply-add: pair m holds columns 2m and 2m + 1 (pair 4: c1 and c2), lanes 0..3 in lo and
// 4..7 in hi.
struct Columns {
    __m128i lo[5];
    __m128i hi[5];
};

template <int J>
VESSIK_ALWAYS_INLINE __m128i column(__m128i c2, __m128i k2_lane0) {
    return _mm_or_si128(_mm_slli_si128(c2, 2 * (J + 1)), _mm_slli_si128(k2_lane0, 2 * J));
}

VESSIK_ALWAYS_INLINE Columns make_columns(int16_t k2, __m128i c1, __m128i c2) {
    __m128i k2_lane0 = _mm_cvtsi32_si128(uint16_t(k2));
    __m128i col[8] = {column<0>(c2, k2_lane0), column<1>(c2, k2_lane0), column<2>(c2, k2_lane0),
                      column<3>(c2, k2_lane0), column<4>(c2, k2_lane0), column<5>(c2, k2_lane0),
                      column<6>(c2, k2_lane0), _mm_slli_si128(k2_lane0, 14)};
    Columns c;
    for (int m = 0; m < 4; m++) {
        c.lo[m] = _mm_unpacklo_epi16(col[2 * m], col[2 * m + 1]);
        c.hi[m] = _mm_unpackhi_epi16(col[2 * m], col[2 * m + 1]);
    }
    c.lo[4] = _mm_unpacklo_epi16(c1, c2);
    c.hi[4] = _mm_unpackhi_epi16(c1, c2);
    return c;
}

// One half-frame from its residuals r and the history pair in lanes 6 and 7 of `history`. The
// accumulator keeps only its low 32 bits, as the vector unit's middle and high slices do,
// before it is scaled by k3.
VESSIK_ALWAYS_INLINE __m128i decode_half(const AdpcmConstants& k, const Columns& cols, __m128i r, __m128i history) {
    __m128i pairs[5] = {_mm_shuffle_epi32(r, 0x00), _mm_shuffle_epi32(r, 0x55), _mm_shuffle_epi32(r, 0xAA),
                        _mm_shuffle_epi32(r, 0xFF), _mm_shuffle_epi32(history, 0xFF)};
    __m128i lo = _mm_madd_epi16(pairs[0], cols.lo[0]);
    __m128i hi = _mm_madd_epi16(pairs[0], cols.hi[0]);
    for (int m = 1; m < 5; m++) {
        lo = _mm_add_epi32(lo, _mm_madd_epi16(pairs[m], cols.lo[m]));
        hi = _mm_add_epi32(hi, _mm_madd_epi16(pairs[m], cols.hi[m]));
    }
    if (k.k3_shift >= 0) {
        // k3 = 2^m: (acc * k3) >> 16 is acc >> (16 - m).
        __m128i count = _mm_cvtsi32_si128(k.k3_shift);
        return _mm_packs_epi32(_mm_sra_epi32(lo, count), _mm_sra_epi32(hi, count));
    }
    // clamp16((acc * k3) >> 16) with acc split into its signed high and unsigned low halves:
    // (high * k3) + floor(low * k3 / 65536), the low half's product taken signed and corrected.
    const __m128i k3 = _mm_set1_epi16(int16_t(k.k3));
    __m128i high = _mm_packs_epi32(_mm_srai_epi32(lo, 16), _mm_srai_epi32(hi, 16));
    __m128i low = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16), _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
    __m128i tlo, thi;
    simd::products(high, k3, tlo, thi);
    __m128i m = _mm_mulhi_epi16(low, k3);
    __m128i c = _mm_and_si128(_mm_cmplt_epi16(low, _mm_setzero_si128()), k3);
    auto widen_lo = [](__m128i v) { return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16); };
    auto widen_hi = [](__m128i v) { return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16); };
    tlo = _mm_add_epi32(tlo, _mm_add_epi32(widen_lo(m), widen_lo(c)));
    thi = _mm_add_epi32(thi, _mm_add_epi32(widen_hi(m), widen_hi(c)));
    return _mm_packs_epi32(tlo, thi);
}

} // namespace

VESSIK_RSP_HOT void cmd_adpcm_decode(AspState& s, Entry entry) {
    uint32_t flags = flags_of(s.w0);
    uint32_t state_address = segmented(s, s.w1);
    uint32_t in = dhalf(s, dmem::in_buffer);
    uint32_t out = dhalf(s, dmem::out_buffer);
    uint32_t count = dhalf(s, dmem::count);

    if (entry == Entry::start) {
        Vec& zero = s.v[0];
        zero = {};
        store_vec(s, zero, out);
        store_vec(s, zero, out + 16);
        if (!(flags & flag_init)) {
            uint32_t from = (flags & flag_loop) ? dword(s, dmem::loop_state) : state_address;
            s.r[reg::ra] = 0x14FC;
            dma_to_dmem(s, out, from, 31);
        }
    }

    AdpcmConstants k;
    k.k2 = int16_t(dhalf(s, dmem::constants + 10));
    k.k3 = int16_t(dhalf(s, dmem::constants + 8));
    for (int m = 0; m < 15; m++) {
        if (k.k3 == (1 << m)) k.k3_shift = 16 - m;
    }
    for (int i = 0; i < 4; i++) {
        k.mask[i] = dhalf(s, dmem::nibble_masks + 2 * i);
        k.multiplier[i] = dhalf(s, dmem::nibble_multipliers + 2 * i);
    }

    // The history pair (samples 14 and 15) in lanes 6 and 7.
    __m128i history = _mm_setr_epi16(0, 0, 0, 0, 0, 0, int16_t(dhalf(s, out + 28)), int16_t(dhalf(s, out + 30)));
    Columns columns;
    int cached_predictor = -1;
    uint32_t frames = blocks_of(count, 32);
    uint32_t o = out + 32;
    Vec& first = s.v[5];
    Vec& second = s.v[6];
    // Nibble k of each 16-bit word lands in the top of lane k through its mask and multiplier.
    const __m128i masks = _mm_setr_epi16(int16_t(k.mask[0]), int16_t(k.mask[1]), int16_t(k.mask[2]), int16_t(k.mask[3]),
                                         int16_t(k.mask[0]), int16_t(k.mask[1]), int16_t(k.mask[2]), int16_t(k.mask[3]));
    const __m128i multipliers =
        _mm_setr_epi16(int16_t(k.multiplier[0]), int16_t(k.multiplier[1]), int16_t(k.multiplier[2]), int16_t(k.multiplier[3]),
                       int16_t(k.multiplier[0]), int16_t(k.multiplier[1]), int16_t(k.multiplier[2]), int16_t(k.multiplier[3]));
    // The compressed input is read out of DMEM in one piece unless the output may overwrite it
    // (or the codebook) while the frames run; then each frame reads DMEM as it goes.
    auto overlaps = [](uint32_t a, uint32_t a_size, uint32_t b, uint32_t b_size) {
        return a < b + b_size && b < a + a_size;
    };
    uint32_t in_size = 9 * frames;
    uint32_t out_size = 32 * frames;
    bool linear = frames <= 200 && in + in_size <= 0x1000 && o + out_size <= 0x1000 &&
                  !overlaps(in, in_size, o, out_size) && !overlaps(dmem::codebook, 0x100, o, out_size);
    alignas(16) uint8_t input[9 * 200 + 16];
    if (linear) {
        read_bytes(s, in, input, in_size);
    }
    for (uint32_t f = 0; f < frames; f++, in += 9, o += 32) {
        uint8_t frame[9 + 7];
        const uint8_t* bytes = input + 9 * f;
        if (!linear) {
            for (uint32_t i = 0; i < 9; i++) frame[i] = dbyte(s, in + i);
            bytes = frame;
        }
        uint32_t scale = bytes[0] >> 4;
        uint32_t predictor = bytes[0] & 15;
        // The four big-endian residual words, then each repeated in four lanes.
        __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + 1));
        w = _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8));
        w = _mm_unpacklo_epi16(w, w);
        __m128i words[2] = {_mm_unpacklo_epi32(w, w), _mm_unpackhi_epi32(w, w)};
        __m128i r[2];
        for (int half = 0; half < 2; half++) {
            __m128i lanes = _mm_mullo_epi16(_mm_and_si128(words[half], masks), multipliers);
            // Below scale 12 the lane is multiplied by 0x8000 >> (11 - scale) keeping the high
            // half: an arithmetic shift right by 12 - scale. From 12 on it stays nibble x 4096.
            if (scale < 12) {
                lanes = _mm_sra_epi16(lanes, _mm_cvtsi32_si128(int(12 - scale)));
            }
            r[half] = lanes;
        }
        // The predictor's two rows, read as vectors (the codebook lies on 16-byte lines). Its
        // columns are kept while the predictor repeats, unless the output may reach the book.
        if (!linear || int(predictor) != cached_predictor) {
            uint32_t book = dmem::codebook + 32 * predictor;
            __m128i c1v = simd::load_q(s, s.v[13], book);
            __m128i c2v = simd::load_q(s, s.v[14], book + 16);
            columns = make_columns(int16_t(k.k2), c1v, c2v);
            cached_predictor = int(predictor);
        }
        __m128i a = decode_half(k, columns, r[0], history);
        __m128i b = decode_half(k, columns, r[1], a);
        simd::store_q(s, first, o, a);
        simd::store_q(s, second, o + 16, b);
        history = b;
    }

    // The state always goes to the command's own record, also when the loop state was loaded.
    s.r[reg::ra] = 0x16F8;
    dma_to_game(s, o - 32, state_address, 31);
}

}  // namespace vessik::rsp
