// The envelope mixer's pull: applies the voice's queued parameter records at their sample
// times, splitting the run into sub-runs, and mixes the resampled voice into the dry and wet
// outputs with exponential volume ramps.
//
// Family-private registers: the sub-run takes s3 mixer, s6 input-offset halfword address, s0
// output-offset halfword address, s5 samples, a3 run start time, t0 next command; the ramp
// rate takes a0 length, f14 target, f16 start and s1 the fraction's address.
#include <cmath>

#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

constexpr double two_to_30 = 1073741824.0;
constexpr uint32_t frame_size = 0x28;
constexpr uint32_t in_slot = 0x20;
constexpr uint32_t out_slot = 0x22;

struct Mixer {
    uint8_t* rdram;
    uint32_t m;
    int16_t s16(uint32_t field) const { return game_s16(rdram, m + field); }
    uint16_t u16(uint32_t field) const { return game_half(rdram, m + field); }
    int32_t s32(uint32_t field) const { return game_s32(rdram, m + field); }
    void set16(uint32_t field, int32_t value) const { game_half(rdram, m + field) = uint16_t(value); }
    void set32(uint32_t field, uint32_t value) const { game_word(rdram, m + field) = value; }
    // A product of two signed 16-bit values, shifted down to 1.15.
    static int32_t scale(int32_t a, int32_t b) { return (a * b) >> 15; }
    int32_t left_target() const { return scale(s16(env_mixer::volume), equal_power(rdram, s16(env_mixer::pan))); }
    int32_t right_target() const {
        return scale(s16(env_mixer::volume), equal_power(rdram, 127 - s16(env_mixer::pan)));
    }
};

int16_t rate(uint8_t* rdram, GameContext* ctx, int32_t length, double target, double start, uint32_t fraction) {
    SavedRegisters saved(ctx, reg::s1);
    set_reg(ctx, reg::a0, uint32_t(length));
    ctx->fpr[14].d = target;
    ctx->fpr[16].d = start;
    set_reg(ctx, reg::s1, fraction);
    env_rate_compute_800144F4(rdram, ctx);
    return int16_t(v0_u32(ctx));
}

float estimate(uint8_t* rdram, GameContext* ctx, int32_t samples, int16_t rate_integer, uint16_t fraction, float start) {
    set_args(ctx, uint32_t(samples), uint32_t(int32_t(rate_integer)), fraction);
    ctx->fpr[12].fl = start;
    env_volume_estimate_8001495C(rdram, ctx);
    return ctx->fpr[0].fl;
}

uint32_t subrun(uint8_t* rdram, GameContext* ctx, uint32_t m, uint32_t in, uint32_t out, int32_t k, int32_t start,
                uint32_t c) {
    set_reg(ctx, reg::s3, m);
    set_reg(ctx, reg::s6, in);
    set_reg(ctx, reg::s0, out);
    set_reg(ctx, reg::s5, uint32_t(k));
    set_reg(ctx, reg::a3, uint32_t(start));
    set_reg(ctx, reg::t0, c);
    env_mixer_subframe_800146C4(rdram, ctx);
    return v0_u32(ctx);
}

void own_parameter(uint8_t* rdram, GameContext* ctx, uint32_t m, int32_t number, uint32_t value) {
    filter_parameter(rdram, ctx, m, number, value);
}

} // namespace

extern "C" void scale_by_power_of_two_80014300(uint8_t*, GameContext* ctx) {
    double v = ctx->fpr[12].d;
    int32_t e = a_s32(ctx, reg::a2);
    ctx->fpr[0].d = e != 0 ? v * double(1u << (uint32_t(e) & 31)) : v;
}

extern "C" void split_mantissa_exponent_80014328(uint8_t* rdram, GameContext* ctx) {
    double v = ctx->fpr[12].d;
    uint32_t exponent_word = a_u32(ctx, reg::a2);
    int32_t e = 0;
    game_word(rdram, exponent_word) = 0;
    if (v == 0.0) {
        ctx->fpr[0].d = v;
        return;
    }
    double y = std::fabs(v);
    while (y >= 1.0) {
        y = y * 0.5;
        ++e;
    }
    while (y < 0.5) {
        y = y + y;
        --e;
    }
    game_word(rdram, exponent_word) = uint32_t(e);
    ctx->fpr[0].d = v > 0.0 ? y : -y;
}

extern "C" void env_rate_compute_800144F4(uint8_t* rdram, GameContext* ctx) {
    int32_t length = a_s32(ctx, reg::a0);
    double target = ctx->fpr[14].d;
    double start = ctx->fpr[16].d;
    uint32_t fraction = a_u32(ctx, reg::s1);
    if (length == 0) {
        // A ramp of no length jumps: the largest rate upward, none downward.
        bool up = start <= target;
        game_half(rdram, fraction) = up ? 0xFFFF : 0;
        set_reg(ctx, reg::v0, up ? 0x7FFF : 0);
        return;
    }
    target = target < 1.0 ? 1.0 : target;
    start = start <= 0.0 ? 1.0 : start;
    uint32_t steps = uint32_t(trunc_to_s32((1.0 / double(length)) * two_to_30));

    GameStackFrame frame(ctx, 0x60);
    uint32_t table = frame.address(0x18);
    for (uint32_t i = 0; i < 8; ++i) {
        ozarur::game_double(rdram, table + 8 * i, ozarur::game_double(rdram, env_rate_table + 8 * i));
    }
    uint32_t exponent_word = frame.address(0x58);
    ctx->fpr[12].d = target / start;
    set_reg(ctx, reg::a2, exponent_word);
    split_mantissa_exponent_80014328(rdram, ctx);
    double mantissa = ctx->fpr[0].d;
    int32_t e = game_s32(rdram, exponent_word);
    int32_t j = trunc_to_s32(mantissa * 16.0);
    double a = 1.0 + ((ozarur::game_double(rdram, table + 8 * uint32_t(j - 8)) + double(e)) *
                      ozarur::game_double(rdram, env_rate_scale)) / two_to_30;
    double p = 1.0;
    while (steps != 0) {
        if (steps & 1) {
            p = p * a;
        }
        steps >>= 1;
        if (steps == 0) {
            break;
        }
        a = a * a;
    }
    p = p * p;
    p = p * p;
    p = p * p;
    int32_t w = trunc_to_s32(p);
    int16_t result = int16_t(w);
    game_half(rdram, fraction) =
        uint16_t(trunc_to_s32(ozarur::game_double(rdram, env_fraction_scale) * (p - double(result))));
    set_reg(ctx, reg::v0, uint32_t(int32_t(result)));
}

extern "C" void env_volume_estimate_8001495C(uint8_t*, GameContext* ctx) {
    int32_t k = a_s32(ctx, reg::a0) >> 3;
    int32_t rate_integer = int16_t(a_u32(ctx, reg::a1));
    uint32_t rate_fraction = a_u32(ctx, reg::a2) & 0xFFFF;
    float start = ctx->fpr[12].fl;
    if (k == 0) {
        ctx->fpr[0].fl = start;
        return;
    }
    float r = (float(int32_t(uint32_t(rate_integer) << 16)) + float(rate_fraction)) * (1.0f / 65536.0f);
    float a = 1.0f;
    for (int step = 0; step < 32; ++step) {
        if (k & 1) {
            a = a * r;
        }
        k >>= 1;
        if (k == 0) {
            break;
        }
        r = r * r;
    }
    ctx->fpr[0].fl = a * start;
}

extern "C" void env_mixer_subframe_800146C4(uint8_t* rdram, GameContext* ctx) {
    Mixer x{rdram, a_u32(ctx, reg::s3)};
    uint32_t in = a_u32(ctx, reg::s6);
    uint32_t out = a_u32(ctx, reg::s0);
    int32_t k = a_s32(ctx, reg::s5);
    int32_t start_time = a_s32(ctx, reg::a3);
    uint32_t c = a_u32(ctx, reg::t0);
    if (x.s32(env_mixer::motion) != 1 || k == 0) {
        set_reg(ctx, reg::v0, c);
        return;
    }
    c = filter_pull(rdram, ctx, game_word(rdram, x.m + filter::source), in, k, start_time, c);
    uint32_t o = game_half(rdram, out);
    c = set_buffer_command(rdram, c, game_half(rdram, in), dmem::main_left + o, 2 * uint32_t(k));
    c = put_command(rdram, c, op_word(command::set_buffer, 0x08, dmem::main_right + o),
                    (((dmem::aux_left + o) & 0xFFFF) << 16) | ((dmem::aux_right + o) & 0xFFFF));
    uint32_t flags = 0x08;
    if (x.s32(env_mixer::first_run) != 0) {
        x.set32(env_mixer::first_run, 0);
        int32_t length = x.s32(env_mixer::segment_length);
        x.set16(env_mixer::left_target, x.left_target());
        x.set16(env_mixer::left_rate, rate(rdram, ctx, length, double(x.u16(env_mixer::left_target)),
                                           double(x.s16(env_mixer::current_left)), x.m + env_mixer::left_fraction));
        x.set16(env_mixer::right_target, x.right_target());
        x.set16(env_mixer::right_rate, rate(rdram, ctx, length, double(x.u16(env_mixer::right_target)),
                                            double(x.s16(env_mixer::current_right)), x.m + env_mixer::right_fraction));
        auto volume = [&](uint32_t f, uint32_t low, uint32_t w1) {
            c = put_command(rdram, c, op_word(command::set_volume, f, low), w1);
        };
        volume(0x06, x.u16(env_mixer::current_left), 0);
        volume(0x04, x.u16(env_mixer::current_right), 0);
        volume(0x02, x.u16(env_mixer::left_target),
               (uint32_t(x.u16(env_mixer::left_rate)) << 16) | x.u16(env_mixer::left_fraction));
        volume(0x00, x.u16(env_mixer::right_target),
               (uint32_t(x.u16(env_mixer::right_rate)) << 16) | x.u16(env_mixer::right_fraction));
        volume(0x08, x.u16(env_mixer::dry), x.u16(env_mixer::wet));
        flags = 0x09;
    }
    c = put_command(rdram, c, op_word(command::envelope, flags, 0),
                    virtual_to_physical(rdram, ctx, game_word(rdram, x.m + env_mixer::state)));
    game_half(rdram, in) = uint16_t(game_half(rdram, in) + 2 * k);
    x.set32(env_mixer::segment_samples, uint32_t(x.s32(env_mixer::segment_samples) + k));
    set_reg(ctx, reg::v0, c);
}

extern "C" void env_mixer_pull_80014A0C(uint8_t* rdram, GameContext* ctx) {
    Mixer x{rdram, a_u32(ctx, reg::a0)};
    int32_t n = a_s32(ctx, reg::a2);
    int32_t start_time = a_s32(ctx, reg::a3);
    uint32_t c = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    SavedRegisters saved(ctx, reg::s0, reg::s1, reg::s3, reg::s5, reg::s6);
    GameStackFrame frame(ctx, frame_size);
    uint32_t in = frame.address(in_slot);
    uint32_t out = frame.address(out_slot);
    game_half(rdram, in) = 0;
    game_half(rdram, out) = 0;
    int32_t now = start_time;

    while (uint32_t r = game_word(rdram, x.m + env_mixer::first_record)) {
        int32_t k = int32_t(game_word(rdram, r + param::delta) - uint32_t(now));
        now = game_s32(rdram, r + param::delta);
        if (k > n) {
            break;   // due in a later run
        }
        uint16_t type = game_half(rdram, r + param::type);
        uint32_t data = game_word(rdram, r + param::data);
        switch (type) {
        case filter_param::free_voice:
            game_word(rdram, data + pvoice::stamp_offset) = 0;
            set_args(ctx, game_word(rdram, audio_globals), data);
            physical_voice_free_8000BFC0(rdram, ctx);
            break;
        case filter_param::set_volume:
        case filter_param::set_pan:
        case filter_param::set_fx_mix: {
            c = subrun(rdram, ctx, x.m, in, out, k, start_time, c);
            // The ramp so far sets where the next one starts.
            if (x.s32(env_mixer::segment_samples) < x.s32(env_mixer::segment_length)) {
                int32_t samples = x.s32(env_mixer::segment_samples);
                x.set16(env_mixer::current_left,
                        trunc_to_s32(estimate(rdram, ctx, samples, x.s16(env_mixer::left_rate),
                                              x.u16(env_mixer::left_fraction), float(x.s16(env_mixer::current_left)))));
                x.set16(env_mixer::current_right,
                        trunc_to_s32(estimate(rdram, ctx, samples, x.s16(env_mixer::right_rate),
                                              x.u16(env_mixer::right_fraction), float(x.s16(env_mixer::current_right)))));
            } else {
                x.set16(env_mixer::left_target, x.left_target());
                x.set16(env_mixer::right_target, x.right_target());
                x.set32(env_mixer::segment_samples, uint32_t(x.s32(env_mixer::segment_length)));
                x.set16(env_mixer::current_left, x.u16(env_mixer::left_target));
                x.set16(env_mixer::current_right, x.u16(env_mixer::right_target));
            }
            if (x.s16(env_mixer::current_left) == 0) {
                x.set16(env_mixer::current_left, 1);
            }
            if (x.s16(env_mixer::current_right) == 0) {
                x.set16(env_mixer::current_right, 1);
            }
            if (type == filter_param::set_pan) {
                x.set16(env_mixer::pan, int32_t(data));
            } else if (type == filter_param::set_volume) {
                x.set32(env_mixer::segment_samples, 0);
                x.set16(env_mixer::volume, (int32_t(data) * int32_t(data)) >> 15);
                x.set32(env_mixer::segment_length, game_word(rdram, r + param::more));
            } else {
                x.set16(env_mixer::dry, equal_power(rdram, int32_t(data)));
                x.set16(env_mixer::wet, equal_power(rdram, 127 - int32_t(data)));
            }
            x.set32(env_mixer::first_run, 1);
            break;
        }
        case filter_param::start_params: {
            if (game_s16(rdram, r + param::unity) != 0) {
                own_parameter(rdram, ctx, x.m, filter_param::unity_pitch, 0);
            }
            own_parameter(rdram, ctx, x.m, filter_param::set_wave_table, game_word(rdram, r + param::wave));
            own_parameter(rdram, ctx, x.m, filter_param::start, 0);
            int32_t attack = game_s32(rdram, r + param::attack);
            int32_t volume = game_s16(rdram, r + param::volume);
            x.set32(env_mixer::first_run, 1);
            x.set32(env_mixer::segment_samples, 0);
            x.set32(env_mixer::segment_length, uint32_t(attack));
            x.set16(env_mixer::volume, (volume * volume) >> 15);
            x.set16(env_mixer::pan, game_byte(rdram, r + param::pan));
            int32_t fx = game_byte(rdram, r + param::fx_mix);
            x.set16(env_mixer::dry, equal_power(rdram, fx));
            x.set16(env_mixer::wet, equal_power(rdram, 127 - fx));
            if (attack != 0) {
                x.set16(env_mixer::current_left, 1);
                x.set16(env_mixer::current_right, 1);
            } else {
                x.set16(env_mixer::current_left, x.left_target());
                x.set16(env_mixer::current_right, x.right_target());
            }
            if (uint32_t source = game_word(rdram, x.m + filter::source); source != 0) {
                filter_parameter(rdram, ctx, source, filter_param::set_pitch, game_word(rdram, r + param::pitch));
            }
            break;
        }
        case filter_param::start_record:
            if (game_s16(rdram, r + param::unity) != 0) {
                own_parameter(rdram, ctx, x.m, filter_param::unity_pitch, 0);
            }
            own_parameter(rdram, ctx, x.m, filter_param::set_wave_table, data);
            own_parameter(rdram, ctx, x.m, filter_param::start, 0);
            break;
        case filter_param::stop:
            c = subrun(rdram, ctx, x.m, in, out, k, start_time, c);
            own_parameter(rdram, ctx, x.m, filter_param::reset, 0);
            break;
        default:
            c = subrun(rdram, ctx, x.m, in, out, k, start_time, c);
            own_parameter(rdram, ctx, x.m, int32_t(type), data);
            break;
        }
        // A free record makes no sub-run, yet its samples are passed over all the same.
        game_half(rdram, out) = uint16_t(game_half(rdram, out) + 2 * k);
        n -= k;
        uint32_t next = game_word(rdram, r + param::next);
        x.set32(env_mixer::first_record, next);
        if (next == 0) {
            x.set32(env_mixer::last_record, 0);
        }
        set_args(ctx, r);
        parameter_free_8000C058(rdram, ctx);
    }
    c = subrun(rdram, ctx, x.m, in, out, n, start_time, c);
    if (x.s32(env_mixer::segment_samples) > x.s32(env_mixer::segment_length)) {
        x.set32(env_mixer::segment_samples, uint32_t(x.s32(env_mixer::segment_length)));
    }
    set_reg(ctx, reg::v0, c);
}
