// The sample load filter's pulls: raw 16-bit waves fetched straight into the caller's buffer,
// ADPCM waves fetched and decoded in runs. Both repeat loops inside one pull and pad the end
// of a wave with cleared samples.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

struct Loader {
    uint8_t* rdram;
    GameContext* ctx;
    uint32_t f;

    uint32_t word(uint32_t field) const { return game_word(rdram, f + field); }
    int32_t s32(uint32_t field) const { return game_s32(rdram, f + field); }
    void set(uint32_t field, uint32_t value) const { game_word(rdram, f + field) = value; }

    uint32_t wave_word(uint32_t field) const { return game_word(rdram, word(load_filter::wave_table) + field); }

    // Fetches `bytes` from the next source address into DMEM at `target`. The DMA routine's
    // address need not be 8-byte aligned; the load starts at the aligned address below it, so
    // the data lands `align` bytes after the target.
    uint32_t fetch(uint32_t& c, uint32_t target, int32_t bytes) const {
        set_args(ctx, word(load_filter::next_source), uint32_t(bytes), word(load_filter::dma_state));
        call_by_address(rdram, ctx, word(load_filter::dma));
        uint32_t a = v0_u32(ctx);
        uint32_t align = a & 7;
        uint32_t b = uint32_t(bytes) + align;
        c = set_buffer_command(rdram, c, target, 0, (b & ~7u) + 8);
        c = put_command(rdram, c, command::load << 24, a - align);
        return align;
    }

    void count_down_loop() const {
        int32_t count = s32(load_filter::loop_count);
        if (count != -1 && count != 0) {
            set(load_filter::loop_count, uint32_t(count - 1));
        }
    }
};

int16_t out_offset(uint8_t* rdram, uint32_t address) { return game_s16(rdram, address); }
void set_out_offset(uint8_t* rdram, uint32_t address, int32_t value) { game_half(rdram, address) = uint16_t(value); }

// Calls the decode-chunk routine with its registers: s0 next command, s2 load filter, s6
// samples, s1 bytes, s5 output offset, s3 input offset, s4 flags.
uint32_t decode_chunk(uint8_t* rdram, GameContext* ctx, uint32_t f, uint32_t c, int32_t samples, int32_t bytes,
                      int32_t output, int32_t input, uint32_t flags) {
    set_reg(ctx, reg::s0, c);
    set_reg(ctx, reg::s2, f);
    set_reg(ctx, reg::s6, uint32_t(samples));
    set_reg(ctx, reg::s1, uint32_t(bytes));
    set_reg(ctx, reg::s5, uint32_t(int32_t(int16_t(output))));
    set_reg(ctx, reg::s3, uint32_t(int32_t(int16_t(input))));
    set_reg(ctx, reg::s4, flags);
    adpcm_decode_chunk_80013A30(rdram, ctx);
    return v0_u32(ctx);
}

} // namespace

extern "C" void raw16_pull_80013684(uint8_t* rdram, GameContext* ctx) {
    Loader l{rdram, ctx, a_u32(ctx, reg::a0)};
    uint32_t out = a_u32(ctx, reg::a1);
    int32_t n = a_s32(ctx, reg::a2);
    uint32_t c = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    if (n == 0) {
        set_reg(ctx, reg::v0, c);
        return;
    }
    uint32_t base = l.wave_word(wave::base);
    int32_t sample = l.s32(load_filter::sample);
    uint32_t loop_start = l.word(load_filter::loop_start);
    uint32_t loop_end = l.word(load_filter::loop_end);

    if (uint32_t(sample + n) > loop_end && l.s32(load_filter::loop_count) != 0) {
        // The run crosses the loop end: play to it, then repeat the loop as often as needed,
        // each repetition fetched to an 8-byte aligned place and moved up against the last.
        int32_t k = int32_t(loop_end) - sample;
        uint32_t align = 0;
        if (k > 0) {
            align = l.fetch(c, uint32_t(out_offset(rdram, out)), 2 * k);
        }
        set_out_offset(rdram, out, out_offset(rdram, out) + int32_t(align));
        l.set(load_filter::next_source, base + 2 * loop_start);
        sample = int32_t(loop_start);
        int32_t op = out_offset(rdram, out);
        while (n > k) {
            op += 2 * k;
            n -= k;
            l.count_down_loop();
            int32_t length = int32_t(loop_end - loop_start);
            k = n < length ? n : length;
            int32_t d = (op & 7) != 0 ? 8 - (op & 7) : 0;
            align = l.fetch(c, uint32_t(op + d), 2 * k);
            if (align != 0 || d != 0) {
                c = dmem_move_command(rdram, c, uint32_t(op + int32_t(align) + d), uint32_t(op), uint32_t(2 * k));
            }
        }
        l.set(load_filter::sample, uint32_t(sample + n));
        l.set(load_filter::next_source, l.word(load_filter::next_source) + uint32_t(2 * n));
    } else {
        int32_t b = 2 * n;
        int32_t over = int32_t(l.word(load_filter::next_source) + uint32_t(b) - (base + l.wave_word(wave::length)));
        over = over < 0 ? 0 : (over > b ? b : over);
        if (over < b) {
            uint32_t align = n > 0 ? l.fetch(c, uint32_t(out_offset(rdram, out)), b - over) : 0;
            set_out_offset(rdram, out, out_offset(rdram, out) + int32_t(align));
            l.set(load_filter::sample, uint32_t(sample + n));
        }
        l.set(load_filter::next_source, l.word(load_filter::next_source) + uint32_t(2 * n));
        if (over != 0) {
            // Past the data end the wave is silent.
            int32_t z = 2 * n - over;
            z = z < 0 ? 0 : z;
            c = clear_command(rdram, c, uint32_t(out_offset(rdram, out) + z), uint32_t(over));
        }
    }
    set_reg(ctx, reg::v0, c);
}

extern "C" void adpcm_decode_chunk_80013A30(uint8_t* rdram, GameContext* ctx) {
    Loader l{rdram, ctx, a_u32(ctx, reg::s2)};
    uint32_t c = a_u32(ctx, reg::s0);
    int32_t samples = a_s32(ctx, reg::s6);
    int32_t bytes = a_s32(ctx, reg::s1);
    int32_t output = int16_t(a_u32(ctx, reg::s5));
    int32_t input = int16_t(a_u32(ctx, reg::s3));
    uint32_t flags = a_u32(ctx, reg::s4);

    uint32_t align = bytes > 0 ? l.fetch(c, uint32_t(input), bytes) : 0;
    if (flags & 0x02) {
        c = put_command(rdram, c, command::set_loop << 24, l.word(load_filter::loop_state) & 0x1FFFFFFF);
    }
    c = set_buffer_command(rdram, c, uint32_t(input) + align, uint32_t(output), uint32_t(2 * samples));
    c = put_command(rdram, c, op_word(command::adpcm, flags, 0), l.word(load_filter::state) & 0x1FFFFFFF);
    l.set(load_filter::first_run, 0);
    set_reg(ctx, reg::v0, c);
}

extern "C" void adpcm_pull_80013B5C(uint8_t* rdram, GameContext* ctx) {
    Loader l{rdram, ctx, a_u32(ctx, reg::a0)};
    uint32_t out = a_u32(ctx, reg::a1);
    int32_t n = a_s32(ctx, reg::a2);
    uint32_t c = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    if (n == 0) {
        set_reg(ctx, reg::v0, c);
        return;
    }
    SavedRegisters saved(ctx, reg::s0, reg::s1, reg::s2, reg::s3, reg::s4, reg::s5, reg::s6);

    uint32_t book = l.wave_word(wave::book);
    c = put_command(rdram, c, (command::load_table << 24) | (l.word(load_filter::codebook_size) & 0xFFFFFF),
                    (book + codebook::entries) & 0x1FFFFFFF);

    uint32_t base = l.wave_word(wave::base);
    int32_t sample = l.s32(load_filter::sample);
    int32_t consumed = l.s32(load_filter::consumed);
    uint32_t loop_start = l.word(load_filter::loop_start);
    uint32_t loop_end = l.word(load_filter::loop_end);
    bool looped = uint32_t(sample + n) > loop_end && l.s32(load_filter::loop_count) != 0;
    int32_t k = looped ? int32_t(loop_end) - sample : n;
    int32_t left = consumed != 0 ? 16 - consumed : 0;
    int32_t t = k - left > 0 ? k - left : 0;
    int32_t frames = (t + 15) >> 4;
    int32_t b = 9 * frames;
    auto first_run = [&] { return l.word(load_filter::first_run); };
    // The decoder writes the 16 samples of its history first; the new sound follows them, or
    // continues inside them when the last frame was only partly used.
    auto advance_out = [&] {
        set_out_offset(rdram, out, out_offset(rdram, out) + (consumed != 0 ? 2 * consumed : 32));
    };

    if (looped) {
        c = decode_chunk(rdram, ctx, l.f, c, t, b, out_offset(rdram, out), 0, first_run());
        advance_out();
        consumed = int32_t(loop_start & 15);
        l.set(load_filter::next_source, base + 9 * ((loop_start >> 4) + 1));
        sample = int32_t(loop_start);
        int32_t end = out_offset(rdram, out);
        while (n > k) {
            int32_t op = (end + ((frames + 1) << 5)) & ~0x1F;
            end += 2 * k;
            l.count_down_loop();
            n -= k;
            int32_t length = int32_t(loop_end - loop_start);
            k = n < length ? n : length;
            t = consumed + k - 16;
            if (t < 0) {
                t = 0;
                frames = 0;
            } else {
                frames = (consumed + k - 1) >> 4;
            }
            b = 9 * frames;
            c = decode_chunk(rdram, ctx, l.f, c, t, b, op, 0, first_run() | 0x02);
            c = dmem_move_command(rdram, c, uint32_t(op + 2 * consumed), uint32_t(end), uint32_t(2 * k));
        }
        l.set(load_filter::consumed, uint32_t((n + consumed) & 15));
        l.set(load_filter::sample, uint32_t(sample + n));
        l.set(load_filter::next_source, l.word(load_filter::next_source) + uint32_t(9 * frames));
        set_reg(ctx, reg::v0, c);
        return;
    }

    int32_t s = 16 * frames;
    int32_t over = int32_t(l.word(load_filter::next_source) + uint32_t(b) - (base + l.wave_word(wave::length)));
    over = over < 0 ? 0 : over;
    int32_t z = (over / 9) * 16;
    z = z > s + left ? s + left : z;
    bool decoded = false;
    if ((z & ~15) < n) {
        c = decode_chunk(rdram, ctx, l.f, c, s - z, b - over, out_offset(rdram, out), 0, first_run());
        advance_out();
        l.set(load_filter::consumed, uint32_t((n + consumed) & 15));
        l.set(load_filter::sample, uint32_t(sample + n));
        decoded = true;
    } else {
        l.set(load_filter::consumed, 0);
    }
    l.set(load_filter::next_source, l.word(load_filter::next_source) + uint32_t(9 * frames));
    if (z != 0) {
        l.set(load_filter::consumed, 0);
        int32_t at = out_offset(rdram, out) + (decoded ? 2 * (left + s - z) : 0);
        c = clear_command(rdram, c, uint32_t(at), uint32_t(2 * z));
    }
    set_reg(ctx, reg::v0, c);
}
