// 0x05 Resample: a four-tap interpolating filter stepping through the input at the command's
// pitch, eight outputs per group, with its position, last window and a block of unconsumed
// input carried in a 32-byte record.
#include "asp_commands.hpp"
#include "asp_simd.hpp"

namespace vessik::rsp {

// Record fields in the state scratch.
namespace {
constexpr uint32_t window = dmem::state_scratch;        // four samples
constexpr uint32_t fraction = dmem::state_scratch + 8;
constexpr uint32_t history_offset = dmem::state_scratch + 10;
constexpr uint32_t history_block = dmem::state_scratch + 16;

// The groups of eight outputs; returns the position of the output after the last. Linear: the
// windows are read from `span` (the input from the window base on); otherwise from DMEM.
template <bool Linear>
VESSIK_ALWAYS_INLINE uint32_t resample_groups(AspState& s, const int16_t* span, uint32_t base, uint32_t position, uint32_t step,
                         uint32_t groups, uint32_t out, Vec& y) {
    // Taps are read from DMEM as the microcode reads them, a row per output; a row's host
    // words hold its halfwords in swapped pairs.
    const uint8_t* taps = s.dmem + dmem::filter_table;
    auto window = [&](uint32_t at, int16_t* own) -> const int16_t* {
        if constexpr (Linear) {
            return span + (at >> 16);
        } else {
            for (int k = 0; k < 4; k++) {
                own[k] = int16_t(dhalf(s, base + 2 * (at >> 16) + 2 * k));
            }
            return own;
        }
    };
    auto load4 = [](const int16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    for (uint32_t g = 0; g < groups; g++, out += 16) {
        // Two outputs per register: the four window samples and taps of output n in lanes 0..3
        // and of output n + 1 in lanes 4..7.
        __m128i sums[4];
        for (int pair = 0; pair < 4; pair++) {
            int16_t own0[4], own1[4];
            uint32_t p0 = position, p1 = position + step;
            position += 2 * step;
            __m128i samples = _mm_unpacklo_epi64(load4(window(p0, own0)), load4(window(p1, own1)));
            __m128i coefficients =
                _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(taps + 8 * ((p0 & 0xFFFF) >> 10))),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(taps + 8 * ((p1 & 0xFFFF) >> 10))));
            coefficients = _mm_shufflehi_epi16(_mm_shufflelo_epi16(coefficients, 0xB1), 0xB1);
            __m128i p = simd::fmul_round(samples, coefficients);
            // Saturating adds are exactly the two clamped stages: (p0 + p1) + (p2 + p3).
            __m128i pairs = _mm_adds_epi16(p, _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xB1), 0xB1));
            sums[pair] = _mm_adds_epi16(pairs, _mm_shuffle_epi32(pairs, 0xB1));
        }
        // Output n sits in 16-bit lane 0 and output n + 1 in lane 4 of each register.
        auto gather = [](__m128i a, __m128i b) {
            __m128i ab = _mm_unpacklo_epi64(_mm_shuffle_epi32(a, 0x08), _mm_shuffle_epi32(b, 0x08));
            return _mm_srai_epi32(_mm_slli_epi32(ab, 16), 16);
        };
        simd::store_q(s, y, out, _mm_packs_epi32(gather(sums[0], sums[1]), gather(sums[2], sums[3])));
    }
    return position;
}

} // namespace

VESSIK_RSP_HOT void cmd_resample(AspState& s, Entry entry) {
    uint32_t flags = flags_of(s.w0);
    uint32_t pitch = lo16(s.w0);
    uint32_t state_address = segmented(s, s.w1);
    set_dword(s, dmem::resample_state_address, state_address);
    uint32_t in = dhalf(s, dmem::in_buffer);
    uint32_t out = dhalf(s, dmem::out_buffer);
    uint32_t count = dhalf(s, dmem::count);

    if (entry == Entry::start) {
        if (flags & flag_init) {
            for (uint32_t b = 0; b < 10; b++) {
                dbyte(s, window + b) = 0;
            }
        } else {
            s.r[reg::ra] = 0x18C8;
            dma_to_dmem(s, dmem::state_scratch, state_address, 31);
        }
    }

    uint32_t base = in - 8;
    if (flags & flag_history) {
        for (uint32_t b = 0; b < 16; b++) {
            dbyte(s, in - 16 + b) = dbyte(s, history_block + b);
        }
        base = in - dhalf(s, history_offset) - 8;
    }
    for (uint32_t b = 0; b < 8; b++) {
        dbyte(s, base + b) = dbyte(s, window + b);
    }

    // Positions in 1/65536 input samples from the window base, 32 bits wide. The samples the
    // windows can reach are read out of DMEM once; a position past 2^32 wraps like the
    // microcode's, so those fall back to reading DMEM directly.
    uint32_t position = dhalf(s, fraction);
    uint32_t step = 2 * pitch;
    uint32_t groups = std::max<uint32_t>(1, blocks_of(count, 16));
    uint64_t last = uint64_t(position) + uint64_t(step) * (8 * groups - 1);
    alignas(16) int16_t span[2048 + 8];
    // The span is a copy, so it serves only while no output can land on the windows' samples.
    uint32_t span_samples = uint32_t(last >> 16) + 4;
    bool linear = last < (uint64_t(2040) << 16) && (base & 0xFFF) + 2 * span_samples <= 0x1000 &&
                  ((out & 0xFFF) + 16 * groups <= (base & 0xFFF) || (base & 0xFFF) + 2 * span_samples <= (out & 0xFFF)) &&
                  (out & 0xFFF) + 16 * groups <= 0x1000;
    if (linear) {
        read_halfwords(s, base, span, span_samples);
    }
    Vec& y = s.v[10];
    if (linear) {
        position = resample_groups<true>(s, span, base, position, step, groups, out, y);
    } else {
        position = resample_groups<false>(s, span, base, position, step, groups, out, y);
    }

    // Carry the window and fraction of the output that would come next, and the input from the
    // 16-byte line after that window, so a history call can resume from it.
    uint32_t w = base + 2 * (position >> 16);
    for (uint32_t b = 0; b < 8; b++) {
        dbyte(s, window + b) = dbyte(s, w + b);
    }
    set_dhalf(s, fraction, uint16_t(position));
    uint32_t d = (w - in + 8) & 15;
    set_dhalf(s, history_offset, uint16_t(d != 0 ? 16 - d : 0));
    for (uint32_t b = 0; b < 16; b++) {
        dbyte(s, history_block + b) = dbyte(s, w + 8 - d + b);
    }
    s.r[reg::ra] = 0x1B24;
    dma_to_game(s, dmem::state_scratch, state_address, 31);
}

} // namespace vessik::rsp
