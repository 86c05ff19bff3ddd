// The effect unit's commands: the aux signal is written into a circular delay line and read
// back by each section at two positions, mixed with feed-forward and feedback, optionally
// low-passed or read at a slowly modulated position, and summed into the wet output.
#include <cmath>
#include <utility>

#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

constexpr uint32_t buffer_0 = 0x000;
constexpr uint32_t buffer_1 = 0x140;
constexpr uint32_t modulated_buffer = 0x280;
constexpr uint32_t input_gain = 0xDA83;
constexpr uint32_t second_input_gain = 0x5A82;

struct Line {
    uint32_t base;
    uint32_t length;   // samples
    uint32_t end() const { return base + 2 * length; }
};

Line line_of(uint8_t* rdram, uint32_t fx) {
    return {game_word(rdram, fx + effect::line_base), game_word(rdram, fx + effect::line_length)};
}

uint32_t transfer_commands(uint8_t* rdram, GameContext* ctx, bool save, uint32_t fx, uint32_t q, uint32_t b,
                           int32_t k, uint32_t c) {
    Line line = line_of(rdram, fx);
    if (q < line.base) {
        q += 2 * line.length;
    }
    uint32_t opcode = save ? command::save : command::load;
    auto piece = [&](uint32_t dmem, uint32_t address, uint32_t bytes) {
        c = save ? set_buffer_command(rdram, c, 0, dmem, bytes) : set_buffer_command(rdram, c, dmem, 0, bytes);
        c = put_command(rdram, c, opcode << 24, virtual_to_physical(rdram, ctx, address));
    };
    if (q + 2 * uint32_t(k) > line.end()) {
        // The run wraps: up to the line's end, then the rest from its base.
        uint32_t h = (line.end() - q) / 2;
        piece(b, q, 2 * h);
        piece(b + 2 * h, line.base, 2 * (uint32_t(k) - h));
    } else {
        piece(b, q, 2 * uint32_t(k));
    }
    if (!save) {
        c = set_buffer_command(rdram, c, 0, 0, 2 * uint32_t(k));
    }
    return c;
}

uint32_t call_transfer(uint8_t* rdram, GameContext* ctx, GameFunction* routine, uint32_t fx, uint32_t q, uint32_t b,
                       int32_t k, uint32_t c) {
    GameStackFrame frame(ctx, 0x18);
    frame.set_stack_arg(rdram, 4, c);
    set_args(ctx, fx, q, b, uint32_t(k));
    routine(rdram, ctx);
    return v0_u32(ctx);
}

uint32_t save_line(uint8_t* rdram, GameContext* ctx, uint32_t fx, uint32_t q, uint32_t b, int32_t k, uint32_t c) {
    return call_transfer(rdram, ctx, effect_save_commands_80017D10, fx, q, b, k, c);
}
uint32_t load_line(uint8_t* rdram, GameContext* ctx, uint32_t fx, uint32_t q, uint32_t b, int32_t k, uint32_t c) {
    return call_transfer(rdram, ctx, effect_load_commands_80017E98, fx, q, b, k, c);
}

} // namespace

extern "C" void effect_modulation_80017BB0(uint8_t* rdram, GameContext* ctx) {
    uint32_t d = a_u32(ctx, reg::a0);
    int32_t k = a_s32(ctx, reg::a1);
    float value = game_float(rdram, d + delay_section::value) + game_float(rdram, d + delay_section::increment) * float(k);
    if (double(value) > 2.0) {
        value = value - 4.0f;   // a sawtooth in (-2, 2]
    }
    game_float(rdram, d + delay_section::value) = value;
    float m = std::fabs(value);
    ctx->fpr[0].fl = game_float(rdram, d + delay_section::depth) * (m - 1.0f);
}

extern "C" void effect_lowpass_commands_80017C58(uint8_t* rdram, GameContext* ctx) {
    uint32_t lp = a_u32(ctx, reg::a0);
    uint32_t b = a_u32(ctx, reg::a1);
    int32_t k = a_s32(ctx, reg::a2);
    uint32_t c = a_u32(ctx, reg::a3);
    c = set_buffer_command(rdram, c, b, b, 2 * uint32_t(k));
    c = put_command(rdram, c, (command::load_table << 24) | 32, virtual_to_physical(rdram, ctx, lp + lowpass::coefficients));
    uint32_t flags = game_word(rdram, lp + lowpass::first_run);
    c = put_command(rdram, c, op_word(command::pole_filter, flags, game_half(rdram, lp + lowpass::gain)),
                    virtual_to_physical(rdram, ctx, game_word(rdram, lp + lowpass::state)));
    game_word(rdram, lp + lowpass::first_run) = 0;
    set_reg(ctx, reg::v0, c);
}

extern "C" void effect_save_commands_80017D10(uint8_t* rdram, GameContext* ctx) {
    uint32_t c = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    set_reg(ctx, reg::v0, transfer_commands(rdram, ctx, true, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1),
                                            a_u32(ctx, reg::a2), a_s32(ctx, reg::a3), c));
}

extern "C" void effect_load_commands_80017E98(uint8_t* rdram, GameContext* ctx) {
    uint32_t c = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    set_reg(ctx, reg::v0, transfer_commands(rdram, ctx, false, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1),
                                            a_u32(ctx, reg::a2), a_s32(ctx, reg::a3), c));
}

extern "C" void effect_load_output_80018024(uint8_t* rdram, GameContext* ctx) {
    uint32_t fx = a_u32(ctx, reg::a0);
    uint32_t d = a_u32(ctx, reg::a1);
    uint32_t b = a_u32(ctx, reg::a2);
    int32_t k = a_s32(ctx, reg::a3);
    uint32_t c = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    uint32_t write_position = game_word(rdram, fx + effect::write_position);
    uint32_t output = game_word(rdram, d + delay_section::output);
    uint32_t rs = game_word(rdram, d + delay_section::resampler);
    if (rs == 0) {
        set_reg(ctx, reg::v0, load_line(rdram, ctx, fx, write_position - 2 * output, b, k, c));
        return;
    }
    int32_t span = int32_t(output - game_word(rdram, d + delay_section::input));
    set_args(ctx, d, uint32_t(k));
    effect_modulation_80017BB0(rdram, ctx);
    float u = ctx->fpr[0].fl / float(span);
    u = float(trunc_to_s32(double(u * 32768.0f))) / 32768.0f;
    float ratio = float(1.0 - double(u));
    float f = game_float(rdram, rs + resampler::fraction) + ratio * float(k);
    int32_t m = trunc_to_s32(double(f));
    game_float(rdram, rs + resampler::fraction) = f - float(m);
    int32_t offset = game_s32(rdram, d + delay_section::offset);
    uint32_t p = write_position + 2 * (uint32_t(offset) - output);
    uint32_t a = (p & 7) >> 1;
    // The line is read from an 8-byte boundary; the resampler starts `a` samples in.
    c = load_line(rdram, ctx, fx, p - 2 * a, modulated_buffer, m + int32_t(a), c);
    c = set_buffer_command(rdram, c, modulated_buffer + 2 * a, b, 2 * uint32_t(k));
    uint32_t pitch = uint32_t(trunc_to_s32(double(ratio * 32768.0f)));
    c = put_command(rdram, c, op_word(command::resample, game_word(rdram, rs + resampler::first_run), pitch),
                    virtual_to_physical(rdram, ctx, game_word(rdram, rs + resampler::state)));
    game_word(rdram, rs + resampler::first_run) = 0;
    game_word(rdram, d + delay_section::offset) = uint32_t(offset + m - k);
    set_reg(ctx, reg::v0, c);
}

extern "C" void effect_pull_800184BC(uint8_t* rdram, GameContext* ctx) {
    uint32_t fx = a_u32(ctx, reg::a0);
    uint32_t out = a_u32(ctx, reg::a1);
    int32_t k = a_s32(ctx, reg::a2);
    int32_t start_time = a_s32(ctx, reg::a3);
    uint32_t c = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    uint32_t bytes = 2 * uint32_t(k);

    c = filter_pull(rdram, ctx, game_word(rdram, fx + filter::source), out, k, start_time, c);
    c = set_buffer_command(rdram, c, 0, 0, bytes);
    c = mix_command(rdram, c, input_gain, dmem::aux_left, dmem::aux_left);
    c = mix_command(rdram, c, second_input_gain, dmem::aux_right, dmem::aux_left);
    uint32_t write_position = game_word(rdram, fx + effect::write_position);
    c = save_line(rdram, ctx, fx, write_position, dmem::aux_left, k, c);
    c = clear_command(rdram, c, dmem::aux_right, bytes);

    uint32_t b1 = buffer_0, b2 = buffer_1;
    bool have_previous = false;
    uint32_t previous = 0;
    uint32_t sections = game_word(rdram, fx + effect::sections);
    uint8_t count = game_byte(rdram, fx + effect::section_count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t d = sections + delay_section::size * i;
        uint32_t in = write_position - 2 * game_word(rdram, d + delay_section::input);
        uint32_t section_out = write_position - 2 * game_word(rdram, d + delay_section::output);
        if (have_previous && in == previous) {
            std::swap(b1, b2);   // the previous section's output is still in DMEM
        } else {
            c = load_line(rdram, ctx, fx, in, b1, k, c);
        }
        {
            GameStackFrame frame(ctx, 0x18);
            frame.set_stack_arg(rdram, 4, c);
            set_args(ctx, fx, d, b2, uint32_t(k));
            effect_load_output_80018024(rdram, ctx);
            c = v0_u32(ctx);
        }
        bool modulated = game_word(rdram, d + delay_section::resampler) != 0;
        uint32_t lp = game_word(rdram, d + delay_section::lowpass);
        uint16_t feedforward = game_half(rdram, d + delay_section::feedforward);
        uint16_t feedback = game_half(rdram, d + delay_section::feedback);
        uint16_t gain = game_half(rdram, d + delay_section::gain);
        if (feedforward != 0) {
            c = mix_command(rdram, c, feedforward, b1, b2);
            if (!modulated && lp == 0) {
                c = save_line(rdram, ctx, fx, section_out, b2, k, c);
            }
        }
        if (feedback != 0) {
            c = mix_command(rdram, c, feedback, b2, b1);
            c = save_line(rdram, ctx, fx, in, b1, k, c);
        }
        if (lp != 0) {
            set_args(ctx, lp, b2, uint32_t(k), c);
            effect_lowpass_commands_80017C58(rdram, ctx);
            c = v0_u32(ctx);
        }
        if (!modulated) {
            c = save_line(rdram, ctx, fx, section_out, b2, k, c);
        }
        if (gain != 0) {
            c = mix_command(rdram, c, gain, b2, dmem::aux_right);
        }
        previous = section_out;
        have_previous = true;
    }
    Line line = line_of(rdram, fx);
    write_position += bytes;
    if (write_position > line.end()) {
        write_position -= 2 * line.length;
    }
    game_word(rdram, fx + effect::write_position) = write_position;
    c = dmem_move_command(rdram, c, dmem::aux_right, dmem::aux_left, bytes);
    set_reg(ctx, reg::v0, c);
}
