// 0x05 Resample: a four-tap interpolating filter stepping through the input at the command's
// pitch, eight outputs per group, with its position, last window and a block of unconsumed
// input carried in a 32-byte record.
#include "asp_commands.hpp"

namespace vessik::rsp {

// Record fields in the state scratch.
namespace {
constexpr uint32_t window = dmem::state_scratch;        // four samples
constexpr uint32_t fraction = dmem::state_scratch + 8;
constexpr uint32_t history_offset = dmem::state_scratch + 10;
constexpr uint32_t history_block = dmem::state_scratch + 16;
} // namespace

void cmd_resample(AspState& s, Entry entry) {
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

    int16_t taps[64][4];
    for (int row = 0; row < 64; row++) {
        for (int k = 0; k < 4; k++) {
            taps[row][k] = int16_t(dhalf(s, dmem::filter_table + 8 * row + 2 * k));
        }
    }

    // Positions in 1/65536 input samples from the window base, 32 bits wide. The samples the
    // windows can reach are read out of DMEM once; a position past 2^32 wraps like the
    // microcode's, so those fall back to reading DMEM directly.
    uint32_t position = dhalf(s, fraction);
    uint32_t step = 2 * pitch;
    uint32_t groups = std::max<uint32_t>(1, blocks_of(count, 16));
    uint64_t last = uint64_t(position) + uint64_t(step) * (8 * groups - 1);
    int16_t span[2048 + 4];
    bool linear = last < (uint64_t(2048) << 16);
    if (linear) {
        uint32_t samples = uint32_t(last >> 16) + 4;
        for (uint32_t i = 0; i < samples; i++) {
            span[i] = int16_t(dhalf(s, base + 2 * i));
        }
    }
    Vec& y = s.v[10];
    for (uint32_t g = 0; g < groups; g++, out += 16) {
        for (int n = 0; n < 8; n++, position += step) {
            const int16_t* t = taps[(position & 0xFFFF) >> 10];
            int16_t window_samples[4];
            const int16_t* w = span + (position >> 16);
            if (!linear) {
                for (int k = 0; k < 4; k++) {
                    window_samples[k] = int16_t(dhalf(s, base + 2 * (position >> 16) + 2 * k));
                }
                w = window_samples;
            }
            int16_t p0 = fmul_round(w[0], t[0]);
            int16_t p1 = fmul_round(w[1], t[1]);
            int16_t p2 = fmul_round(w[2], t[2]);
            int16_t p3 = fmul_round(w[3], t[3]);
            y[n] = clamp16(int32_t(clamp16(int32_t(p0) + p1)) + clamp16(int32_t(p2) + p3));
        }
        store_vec(s, y, out);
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
