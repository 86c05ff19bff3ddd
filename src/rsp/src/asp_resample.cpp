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
    auto load4 = [](const void* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    // Eight rows of four halfwords (in the low half of each register) into four registers of
    // eight: column k of every row.
    auto transpose = [](const __m128i (&r)[8], __m128i (&c)[4]) {
        __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpacklo_epi16(r[2], r[3]);
        __m128i a2 = _mm_unpacklo_epi16(r[4], r[5]), a3 = _mm_unpacklo_epi16(r[6], r[7]);
        __m128i b0 = _mm_unpacklo_epi32(a0, a1), b1 = _mm_unpackhi_epi32(a0, a1);
        __m128i b2 = _mm_unpacklo_epi32(a2, a3), b3 = _mm_unpackhi_epi32(a2, a3);
        c[0] = _mm_unpacklo_epi64(b0, b2);
        c[1] = _mm_unpackhi_epi64(b0, b2);
        c[2] = _mm_unpacklo_epi64(b1, b3);
        c[3] = _mm_unpackhi_epi64(b1, b3);
    };
    for (uint32_t g = 0; g < groups; g++, out += 16) {
        __m128i windows[8], rows[8];
        for (int n = 0; n < 8; n++, position += step) {
            int16_t own[4];
            windows[n] = load4(window(position, own));
            rows[n] = load4(taps + 8 * ((position & 0xFFFF) >> 10));
        }
        // Sample k of each output's window, and its tap k; the taps' host order swaps them in
        // pairs, so their columns come out as taps 1, 0, 3, 2.
        __m128i sample[4], tap[4];
        transpose(windows, sample);
        transpose(rows, tap);
        __m128i p0 = simd::fmul_round(sample[0], tap[1]);
        __m128i p1 = simd::fmul_round(sample[1], tap[0]);
        __m128i p2 = simd::fmul_round(sample[2], tap[3]);
        __m128i p3 = simd::fmul_round(sample[3], tap[2]);
        // Saturating adds are exactly the two clamped stages: (p0 + p1) + (p2 + p3).
        simd::store_q(s, y, out, _mm_adds_epi16(_mm_adds_epi16(p0, p1), _mm_adds_epi16(p2, p3)));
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
