// Commands that move data and set the state the signal commands read.
#include "asp_commands.hpp"

namespace vessik::rsp {

// 0x02: zero the count rounded up to 16 bytes, one vector store at a time.
void cmd_clear_buffer(AspState& s) {
    uint32_t address = dmem::buffers + lo16(s.w0);
    uint32_t blocks = blocks_of(lo16(s.w1), 16);
    Vec& zero = s.v[0];
    zero = {};
    for (uint32_t i = 0; i < blocks; i++) {
        store_vec(s, zero, address + 16 * i);
    }
}

// 0x04
void cmd_load_buffer(AspState& s) {
    uint32_t count = dhalf(s, dmem::count);
    s.r[reg::ra] = 0x1240;
    dma_to_dmem(s, dhalf(s, dmem::in_buffer), segmented(s, s.w1), int32_t(count) - 1);
}

// 0x06
void cmd_save_buffer(AspState& s) {
    uint32_t count = dhalf(s, dmem::count);
    s.r[reg::ra] = 0x1280;
    dma_to_game(s, dhalf(s, dmem::out_buffer), segmented(s, s.w1), int32_t(count) - 1);
}

// 0x07: the segment number is not checked, so numbers past 15 overwrite the DMEM after the table.
void cmd_segment(AspState& s) {
    set_dword(s, dmem::segments + 4 * (s.w1 >> 24), s.w1 & 0xFF'FFFF);
}

// 0x08
void cmd_set_buffer(AspState& s) {
    uint16_t a = uint16_t(dmem::buffers + lo16(s.w0));
    uint16_t b = uint16_t(dmem::buffers + hi16(s.w1));
    if (flags_of(s.w0) & flag_aux) {
        set_dhalf(s, dmem::main_right_buffer, a);
        set_dhalf(s, dmem::aux_left_buffer, b);
        set_dhalf(s, dmem::aux_right_buffer, uint16_t(dmem::buffers + lo16(s.w1)));
    } else {
        set_dhalf(s, dmem::in_buffer, a);
        set_dhalf(s, dmem::out_buffer, b);
        set_dhalf(s, dmem::count, lo16(s.w1));
    }
}

// 0x09: the flags are tested aux, then volume, then left.
void cmd_set_volume(AspState& s) {
    uint32_t f = flags_of(s.w0);
    if (f & flag_aux) {
        set_dhalf(s, dmem::dry_gain, lo16(s.w0));
        set_dhalf(s, dmem::wet_gain, lo16(s.w1));
    } else if (f & flag_volume) {
        set_dhalf(s, (f & flag_left) ? dmem::volume_left : dmem::volume_right, lo16(s.w0));
    } else if (f & flag_left) {
        set_dhalf(s, dmem::target_left, lo16(s.w0));
        set_dword(s, dmem::rate_left, s.w1);
    } else {
        set_dhalf(s, dmem::target_right, lo16(s.w0));
        set_dword(s, dmem::rate_right, s.w1);
    }
}

// 0x0A: 16-byte blocks at any byte address, each read whole before it is written, so an
// overlapping move upwards repeats data.
void cmd_dmem_move(AspState& s) {
    uint32_t from = dmem::buffers + lo16(s.w0);
    uint32_t to = dmem::buffers + hi16(s.w1);
    uint32_t blocks = blocks_of(lo16(s.w1), 16);
    uint8_t block[16];
    for (uint32_t i = 0; i < blocks; i++) {
        for (uint32_t b = 0; b < 16; b++) {
            block[b] = dbyte(s, from + 16 * i + b);
        }
        for (uint32_t b = 0; b < 16; b++) {
            dbyte(s, to + 16 * i + b) = block[b];
        }
    }
}

// 0x0B
void cmd_load_adpcm_book(AspState& s) {
    s.r[reg::ra] = 0x12BC;
    dma_to_dmem(s, dmem::codebook, segmented(s, s.w1), int32_t(lo16(s.w0)) - 1);
}

// 0x0D: two mono buffers into one interleaved stereo buffer twice as long.
void cmd_interleave(AspState& s) {
    uint32_t left = dmem::buffers + hi16(s.w1);
    uint32_t right = dmem::buffers + lo16(s.w1);
    uint32_t out = dhalf(s, dmem::out_buffer);
    uint32_t blocks = blocks_of(dhalf(s, dmem::count), 16);
    Vec& l = s.v[1];
    Vec& r = s.v[2];
    Vec& lo = s.v[3];
    Vec& hi = s.v[4];
    for (uint32_t i = 0; i < blocks; i++) {
        load_vec(s, l, left);
        load_vec(s, r, right);
        for (int n = 0; n < 4; n++) {
            lo[2 * n] = l[n];
            lo[2 * n + 1] = r[n];
            hi[2 * n] = l[n + 4];
            hi[2 * n + 1] = r[n + 4];
        }
        store_vec(s, lo, out);
        store_vec(s, hi, out + 16);
        left += 16;
        right += 16;
        out += 32;
    }
}

// 0x0F: the address shares DMEM 0x370..0x373 with the left volume target and rate.
void cmd_set_loop(AspState& s) {
    set_dword(s, dmem::loop_state, segmented(s, s.w1));
}

} // namespace vessik::rsp
