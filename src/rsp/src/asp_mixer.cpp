// 0x0C Mixer and 0x0E Pole filter: whole-buffer commands with one 16-bit gain.
#include "asp_commands.hpp"

namespace vessik::rsp {

// 0x0C: destination = clamp16((2*d*k6 + 0x8000 + 2*s*g) >> 16), 16 samples per group.
void cmd_mixer(AspState& s) {
    uint32_t count = dhalf(s, dmem::count);
    int16_t gain = int16_t(lo16(s.w0));
    int16_t k6 = int16_t(dhalf(s, dmem::constants + 12));
    uint32_t from = dmem::buffers + hi16(s.w1);
    uint32_t to = dmem::buffers + lo16(s.w1);
    uint32_t groups = blocks_of(count, 32);
    Vec& src = s.v[7];
    Vec& dst = s.v[8];
    for (uint32_t g = 0; g < groups; g++) {
        for (uint32_t half = 0; half < 32; half += 16) {
            load_vec(s, dst, to + half);
            load_vec(s, src, from + half);
            for (int n = 0; n < 8; n++) {
                dst[n] = fmac2_round(dst[n], k6, src[n], gain);
            }
            store_vec(s, dst, to + half);
        }
        from += 32;
        to += 32;
    }
}

// 0x0E: a two-pole recursive filter over the input, coefficients from the codebook area.
void cmd_pole_filter(AspState& s, Entry entry) {
    uint32_t count = dhalf(s, dmem::count);
    if (count == 0) {
        return;
    }
    uint32_t flags = flags_of(s.w0);
    int16_t gain = int16_t(lo16(s.w0));
    uint32_t state_address = segmented(s, s.w1);
    uint32_t in = dhalf(s, dmem::in_buffer);
    uint32_t out = dhalf(s, dmem::out_buffer);

    int32_t l1 = 0;
    int32_t l2 = 0;
    if (entry == Entry::start && !(flags & flag_init)) {
        s.r[reg::ra] = 0x1790;
        dma_to_dmem(s, dmem::state_scratch, state_address, 7);
    }
    if (entry == Entry::after_load || !(flags & flag_init)) {
        l1 = int16_t(dhalf(s, dmem::state_scratch + 4));
        l2 = int16_t(dhalf(s, dmem::state_scratch + 6));
    }

    int16_t h1[8], h2[8], h2s[8];
    uint32_t u = uint16_t(4 * gain);
    for (int k = 0; k < 8; k++) {
        h1[k] = int16_t(dhalf(s, dmem::codebook + 2 * k));
        h2[k] = int16_t(dhalf(s, dmem::codebook + 16 + 2 * k));
        h2s[k] = int16_t((int32_t(h2[k]) * int32_t(u)) >> 16);
    }
    // The shifted coefficients are built where the second coefficient row was loaded.
    for (int k = 0; k < 8; k++) {
        set_dhalf(s, dmem::codebook + 16 + 2 * k, uint16_t(h2s[k]));
    }

    uint32_t groups = blocks_of(count, 16);
    Vec& y = s.v[9];
    for (uint32_t g = 0; g < groups; g++, in += 16, out += 16) {
        int16_t x[8];
        for (int i = 0; i < 8; i++) {
            x[i] = int16_t(dhalf(s, in + 2 * i));
        }
        for (int i = 0; i < 8; i++) {
            uint32_t acc = uint32_t(gain * x[i]) + uint32_t(h1[i] * l1) + uint32_t(h2[i] * l2);
            for (int j = 0; j < i; j++) {
                acc += uint32_t(h2s[i - 1 - j] * x[j]);
            }
            y[i] = clamp16((int64_t(int32_t(acc)) * 4) >> 16);
        }
        store_vec(s, y, out);
        l1 = y[6];
        l2 = y[7];
    }
    s.r[reg::ra] = 0x1868;
    dma_to_game(s, out - 8, state_address, 7);
}

} // namespace vessik::rsp
