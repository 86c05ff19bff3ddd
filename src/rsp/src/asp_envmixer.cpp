// 0x03 Envelope mixer: one mono voice into the main (and aux) stereo buffers with left and
// right volumes that ramp once per group of eight samples, each lane holding its own value.
#include "asp_commands.hpp"
#include "asp_simd.hpp"

namespace vessik::rsp {
namespace {

// Record layout, in the state scratch while the command runs (80 bytes).
constexpr uint32_t record = dmem::state_scratch;
constexpr uint32_t rec_volume_hi[2] = {record + 0, record + 32};
constexpr uint32_t rec_volume_lo[2] = {record + 16, record + 48};
constexpr uint32_t rec_target[2] = {record + 64, record + 70};
constexpr uint32_t rec_rate[2] = {record + 66, record + 72};
constexpr uint32_t rec_dry = record + 76;
constexpr uint32_t rec_wet = record + 78;
constexpr int32_t record_length = 80;

struct Side {
    int32_t volume[8];  // 16.16 per lane
    int16_t target;
    int32_t rate;       // 16.16
};

// A side's volumes while the groups run: lanes 0..3 and 4..7 as 32-bit values.
struct SideLanes {
    __m128i v[2];
    __m128i rate;
    __m128i target;
    bool rate_negative;
    bool rate_is_one;  // 0x10000: the product is the volume itself
    bool falling;
};

// V := floor(V * R / 65536) kept to 32 bits, per lane. The unsigned 32x32 products give bits
// 16..47 of the signed product once the sign corrections (R where V < 0, V where R < 0) are
// taken off bits 32 and up.
VESSIK_ALWAYS_INLINE __m128i ramp(__m128i v, const SideLanes& side) {
    const __m128i low32 = _mm_set_epi32(0, -1, 0, -1);
    __m128i even = _mm_srli_epi64(_mm_mul_epu32(v, side.rate), 16);
    __m128i odd = _mm_slli_epi64(_mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(v, 32), side.rate), 16), 32);
    __m128i product = _mm_or_si128(_mm_and_si128(even, low32), odd);
    __m128i correction = _mm_and_si128(_mm_srai_epi32(v, 31), side.rate);
    if (side.rate_negative) {
        correction = _mm_add_epi32(correction, v);
    }
    return _mm_sub_epi32(product, _mm_slli_epi32(correction, 16));
}

// Limits the high halves of v0 (lanes 0..3) and v1 (lanes 4..7) to the target (from below for
// a falling ramp, from above, unsigned, for a rising one), keeps the limited values, and forms
// the dry and wet gains from them.
VESSIK_ALWAYS_INLINE void limit_and_gain(__m128i& v0, __m128i& v1, const SideLanes& side, const simd::ScaleRound& dry,
                                         const simd::ScaleRound& wet, __m128i& dry_gain, __m128i& wet_gain) {
    __m128i high = _mm_packs_epi32(_mm_srai_epi32(v0, 16), _mm_srai_epi32(v1, 16));
    if (side.falling) {
        high = _mm_max_epi16(high, side.target);
    } else {
        const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
        high = _mm_xor_si128(_mm_min_epi16(_mm_xor_si128(high, flip), _mm_xor_si128(side.target, flip)), flip);
    }
    const __m128i low16 = _mm_set1_epi32(0xFFFF);
    const __m128i zero = _mm_setzero_si128();
    v0 = _mm_or_si128(_mm_and_si128(v0, low16), _mm_unpacklo_epi16(zero, high));
    v1 = _mm_or_si128(_mm_and_si128(v1, low16), _mm_unpackhi_epi16(zero, high));
    dry_gain = dry.apply(high);
    wet_gain = wet.apply(high);
}

// The gains come from fmul_round and so stay above -32768: the bounded form is exact.
VESSIK_ALWAYS_INLINE void mix_into(AspState& s, Vec& o, uint32_t address, __m128i x, __m128i gain, __m128i k6) {
    simd::store_q(s, o, address, simd::fmac2_round_bounded(simd::load_q(s, o, address), k6, x, gain));
}

struct Buffers {
    uint32_t in;
    uint32_t main[2];
    uint32_t aux[2];
    uint32_t aux_step;
    // Every buffer on a 16-byte line and clear of the end of DMEM for the whole run.
    bool host_order_fits(uint32_t groups) const {
        auto fits = [&](uint32_t a, uint32_t step) { return (a & 15) == 0 && a + step * groups <= 0x1000; };
        return fits(in, 16) && fits(main[0], 16) && fits(main[1], 16) && fits(aux[0], aux_step) &&
               fits(aux[1], aux_step);
    }
};

// The groups, with vectors either moved through the registers' lane order (any address) or,
// when every buffer sits on whole lines, kept in DMEM's host order: lane i then holds sample
// i ^ 1 on both sides, which no lane-wise step minds, and the volumes are swapped to match.
template <bool HostOrder>
VESSIK_ALWAYS_INLINE void run_groups(AspState& s, Buffers b, uint32_t groups, bool init, SideLanes (&sides)[2],
                                     const simd::ScaleRound& dry, const simd::ScaleRound& wet, __m128i k6) {
    // The volumes live in locals for the whole loop: kept in an array they stay in memory.
    const SideLanes left = sides[0], right = sides[1];
    __m128i l0 = left.v[0], l1 = left.v[1], r0 = right.v[0], r1 = right.v[1];
    if constexpr (HostOrder) {
        l0 = _mm_shuffle_epi32(l0, 0xB1), l1 = _mm_shuffle_epi32(l1, 0xB1);
        r0 = _mm_shuffle_epi32(r0, 0xB1), r1 = _mm_shuffle_epi32(r1, 0xB1);
    }
    Vec& x = s.v[11];
    Vec& o = s.v[12];
    auto line = [&](uint32_t a) { return reinterpret_cast<__m128i*>(s.dmem + a); };
    auto mix = [&](uint32_t address, __m128i input, __m128i gain) {
        if constexpr (HostOrder) {
            __m128i result = simd::fmac2_round_bounded(_mm_loadu_si128(line(address)), k6, input, gain);
            _mm_storeu_si128(line(address), result);
            return result;
        } else {
            mix_into(s, o, address, input, gain, k6);
            return _mm_setzero_si128();
        }
    };
    __m128i last_x = _mm_setzero_si128(), last_o = _mm_setzero_si128();
    for (uint32_t g = 0; g < groups; g++) {
        if (!(init && g == 0)) {
            if (!left.rate_is_one) {
                l0 = ramp(l0, left);
                l1 = ramp(l1, left);
            }
            if (!right.rate_is_one) {
                r0 = ramp(r0, right);
                r1 = ramp(r1, right);
            }
        }
        __m128i dry_l, wet_l, dry_r, wet_r;
        limit_and_gain(l0, l1, left, dry, wet, dry_l, wet_l);
        limit_and_gain(r0, r1, right, dry, wet, dry_r, wet_r);
        if constexpr (HostOrder) {
            last_x = _mm_loadu_si128(line(b.in));
        } else {
            last_x = simd::load_q(s, x, b.in);
        }
        mix(b.main[0], last_x, dry_l);
        mix(b.aux[0], last_x, wet_l);
        mix(b.main[1], last_x, dry_r);
        last_o = mix(b.aux[1], last_x, wet_r);
        b.in += 16;
        b.main[0] += 16;
        b.main[1] += 16;
        b.aux[0] += b.aux_step;
        b.aux[1] += b.aux_step;
    }
    if constexpr (HostOrder) {
        l0 = _mm_shuffle_epi32(l0, 0xB1), l1 = _mm_shuffle_epi32(l1, 0xB1);
        r0 = _mm_shuffle_epi32(r0, 0xB1), r1 = _mm_shuffle_epi32(r1, 0xB1);
        // Leave the registers as the lane-order path would.
        auto unswap = [](__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1); };
        simd::store(x, unswap(last_x));
        simd::store(o, unswap(last_o));
    }
    sides[0].v[0] = l0, sides[0].v[1] = l1;
    sides[1].v[0] = r0, sides[1].v[1] = r1;
}

} // namespace

VESSIK_RSP_HOT void cmd_envelope_mixer(AspState& s, Entry entry) {
    uint32_t flags = flags_of(s.w0);
    bool aux = (flags & flag_aux) != 0;
    bool init = (flags & flag_init) != 0 && entry == Entry::start;
    uint32_t state_address = segmented(s, s.w1);
    uint32_t in = dhalf(s, dmem::in_buffer);
    uint32_t main_out[2] = {dhalf(s, dmem::out_buffer), dhalf(s, dmem::main_right_buffer)};
    uint32_t aux_out[2] = {dmem::discard, dmem::discard};
    if (aux) {
        aux_out[0] = dhalf(s, dmem::aux_left_buffer);
        aux_out[1] = dhalf(s, dmem::aux_right_buffer);
    }
    uint32_t aux_step = aux ? 16 : 0;
    uint32_t count = dhalf(s, dmem::count);
    int16_t k6 = int16_t(dhalf(s, dmem::constants + 12));

    Side side[2];
    int16_t dry;
    int16_t wet;
    if (init) {
        const uint32_t volume_at[2] = {dmem::volume_left, dmem::volume_right};
        const uint32_t target_at[2] = {dmem::target_left, dmem::target_right};
        const uint32_t rate_at[2] = {dmem::rate_left, dmem::rate_right};
        dry = int16_t(dhalf(s, dmem::dry_gain));
        wet = int16_t(dhalf(s, dmem::wet_gain));
        for (int c = 0; c < 2; c++) {
            int64_t v = int16_t(dhalf(s, volume_at[c]));
            side[c].target = int16_t(dhalf(s, target_at[c]));
            side[c].rate = int32_t(dword(s, rate_at[c]));
            // Spread the first ramp over the lanes: V[n] = a[n]*v + b[n]*(v*R - v), with the
            // integer part of the difference saturated to 16 bits first.
            int64_t diff = v * side[c].rate - (v << 16);
            int64_t diff_int = clamp16(diff >> 16);
            diff = diff_int * 65536 + (diff & 0xFFFF);
            for (int n = 0; n < 8; n++) {
                int64_t a = int16_t(dhalf(s, dmem::lane_constants + 0x10 + 2 * n));
                int64_t b = dhalf(s, dmem::lane_constants + 0x70 + 2 * n);
                side[c].volume[n] = int32_t(uint32_t(a * v * 65536 + ((b * diff) >> 16)));
            }
        }
    } else {
        if (entry == Entry::start) {
            s.r[reg::ra] = 0x1B8C;
            dma_to_dmem(s, record, state_address, record_length - 1);
        }
        dry = int16_t(dhalf(s, rec_dry));
        wet = int16_t(dhalf(s, rec_wet));
        for (int c = 0; c < 2; c++) {
            for (int n = 0; n < 8; n++) {
                side[c].volume[n] = int32_t((uint32_t(dhalf(s, rec_volume_hi[c] + 2 * n)) << 16) |
                                            dhalf(s, rec_volume_lo[c] + 2 * n));
            }
            side[c].target = int16_t(dhalf(s, rec_target[c]));
            side[c].rate = int32_t(dword(s, rec_rate[c]));
        }
    }

    const simd::ScaleRound dry_v(dry);
    const simd::ScaleRound wet_v(wet);
    const __m128i k6_v = _mm_set1_epi16(k6);
    SideLanes lanes[2];
    for (int c = 0; c < 2; c++) {
        lanes[c].v[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(side[c].volume));
        lanes[c].v[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(side[c].volume + 4));
        lanes[c].rate = _mm_set1_epi32(side[c].rate);
        lanes[c].target = _mm_set1_epi16(side[c].target);
        lanes[c].rate_negative = side[c].rate < 0;
        lanes[c].rate_is_one = side[c].rate == 0x10000;
        lanes[c].falling = int16_t(side[c].rate >> 16) < 1;
    }
    // An initialising call mixes its first group, without a ramp step, before the loop; that
    // group is one of the count's, and the loop then runs at least once more, so such a call
    // produces two groups or more.
    uint32_t groups = std::max<uint32_t>(init ? 2 : 1, blocks_of(count, 16));
    Buffers b{in, {main_out[0], main_out[1]}, {aux_out[0], aux_out[1]}, aux_step};
    if (b.host_order_fits(groups)) {
        run_groups<true>(s, b, groups, init, lanes, dry_v, wet_v, k6_v);
    } else {
        run_groups<false>(s, b, groups, init, lanes, dry_v, wet_v, k6_v);
    }
    for (int c = 0; c < 2; c++) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(side[c].volume), lanes[c].v[0]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(side[c].volume + 4), lanes[c].v[1]);
    }

    for (int c = 0; c < 2; c++) {
        for (int n = 0; n < 8; n++) {
            set_dhalf(s, rec_volume_hi[c] + 2 * n, uint16_t(uint32_t(side[c].volume[n]) >> 16));
            set_dhalf(s, rec_volume_lo[c] + 2 * n, uint16_t(side[c].volume[n]));
        }
        set_dhalf(s, rec_target[c], uint16_t(side[c].target));
        set_dword(s, rec_rate[c], uint32_t(side[c].rate));
    }
    set_dhalf(s, rec_dry, uint16_t(dry));
    set_dhalf(s, rec_wet, uint16_t(wet));
    s.r[reg::ra] = 0x1E10;
    dma_to_game(s, record, state_address, record_length - 1);
}

} // namespace vessik::rsp
