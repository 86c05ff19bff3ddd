// 0x01 ADPCM decode: 9-byte frames of sixteen 4-bit residuals, each half-frame predicted from
// the two samples before it through one predictor of the codebook.
#include "asp_commands.hpp"

namespace vessik::rsp {
namespace {

struct AdpcmConstants {
    int32_t k2;  // scales the residual
    int32_t k3;  // scales the sum
    uint16_t mask[4];
    uint16_t multiplier[4];
};

// One half-frame: the accumulator keeps only its low 32 bits, as the vector unit's middle and
// high slices do, before it is scaled by k3.
void decode_half(const AdpcmConstants& k, const int16_t* c1, const int16_t* c2, const int16_t* r, int32_t h1,
                 int32_t h2, int16_t* out) {
    for (int i = 0; i < 8; i++) {
        uint32_t acc = uint32_t(k.k2 * r[i]) + uint32_t(c1[i] * h1) + uint32_t(c2[i] * h2);
        for (int j = 0; j < i; j++) {
            acc += uint32_t(c2[i - 1 - j] * r[j]);
        }
        out[i] = clamp16((int64_t(int32_t(acc)) * k.k3) >> 16);
    }
}

} // namespace

void cmd_adpcm_decode(AspState& s, Entry entry) {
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
    for (int i = 0; i < 4; i++) {
        k.mask[i] = dhalf(s, dmem::nibble_masks + 2 * i);
        k.multiplier[i] = dhalf(s, dmem::nibble_multipliers + 2 * i);
    }

    int32_t h1 = int16_t(dhalf(s, out + 28));
    int32_t h2 = int16_t(dhalf(s, out + 30));
    uint32_t frames = blocks_of(count, 32);
    uint32_t o = out + 32;
    Vec& first = s.v[5];
    Vec& second = s.v[6];
    for (uint32_t f = 0; f < frames; f++, in += 9, o += 32) {
        uint8_t header = dbyte(s, in);
        uint32_t scale = header >> 4;
        uint32_t predictor = header & 15;
        int16_t r[16];
        for (int q = 0; q < 4; q++) {
            uint16_t word = uint16_t((dbyte(s, in + 2 * q + 1) << 8) | dbyte(s, in + 2 * q + 2));
            for (int n = 0; n < 4; n++) {
                int16_t lane = int16_t(uint16_t((word & k.mask[n]) * uint32_t(k.multiplier[n])));
                // Scales of 12 and above leave the residual at nibble x 4096.
                if (scale < 12) {
                    lane = int16_t((int32_t(lane) * int32_t(0x8000u >> (11 - scale))) >> 16);
                }
                r[4 * q + n] = lane;
            }
        }
        int16_t c1[8], c2[8];
        uint32_t book = dmem::codebook + 32 * predictor;
        for (int i = 0; i < 8; i++) {
            c1[i] = int16_t(dhalf(s, book + 2 * i));
            c2[i] = int16_t(dhalf(s, book + 16 + 2 * i));
        }
        decode_half(k, c1, c2, r, h1, h2, first.data());
        decode_half(k, c1, c2, r + 8, first[6], first[7], second.data());
        store_vec(s, first, o);
        store_vec(s, second, o + 16);
        h1 = second[6];
        h2 = second[7];
    }

    // The state always goes to the command's own record, also when the loop state was loaded.
    s.r[reg::ra] = 0x16F8;
    dma_to_game(s, o - 32, state_address, 31);
}

}  // namespace vessik::rsp
