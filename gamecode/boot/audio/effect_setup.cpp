// Building the effect unit of an aux bus from its parameter table, its low-pass filters, and
// the routines that change one section field later. Its pull lives with the effect's commands.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

constexpr int32_t type_effect = 5;

uint32_t effect_table_for(uint8_t* rdram, uint32_t config) {
    uint8_t type = game_byte(rdram, config + synth_config::effect_type);
    if (type >= 1 && type <= 5) {
        return effect_tables[type - 1];
    }
    if (type == 6) {
        return game_word(rdram, config + synth_config::custom_effect_table);
    }
    return effect_table_default;
}

float modulation_increment(int32_t rate_millihertz, int32_t output_rate) {
    float hertz = float(rate_millihertz) / 1000.0f;
    return float(double(hertz) * 2.0 / double(output_rate));
}

float modulation_depth(int32_t depth, double scale, uint32_t input, uint32_t output) {
    return float(double(float(depth)) / scale * double(output - input));
}

void init_lowpass(uint8_t* rdram, GameContext* ctx, uint32_t record) {
    set_args(ctx, record);
    lowpass_init_80012DE0(rdram, ctx);
}

} // namespace

extern "C" void synth_alloc_effect_800132C0(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    int16_t index = int16_t(a_u32(ctx, reg::a1));
    uint32_t config = a_u32(ctx, reg::a2);
    uint32_t heap_record = a_u32(ctx, reg::a3);
    uint32_t aux = game_word(rdram, s + synth::aux_bus) + 76 * uint32_t(int32_t(index));
    uint32_t fx = aux + bus::effect;
    set_args(ctx, fx, config, heap_record);
    effect_init_80012E80(rdram, ctx);
    set_args(ctx, fx, uint32_t(filter_param::set_source), aux);
    effect_param_800184A4(rdram, ctx);
    set_args(ctx, game_word(rdram, s + synth::main_bus), uint32_t(filter_param::add_source), fx);
    main_bus_param_80013360(rdram, ctx);
    set_reg(ctx, reg::v0, fx);
}

extern "C" void effect_init_80012E80(uint8_t* rdram, GameContext* ctx) {
    uint32_t fx = a_u32(ctx, reg::a0);
    uint32_t config = a_u32(ctx, reg::a1);
    uint32_t heap_record = a_u32(ctx, reg::a2);

    set_args(ctx, fx, 0, handlers::effect_param, uint32_t(type_effect));
    filter_init_80017B90(rdram, ctx);
    game_word(rdram, fx + filter::pull) = handlers::effect_pull;
    game_word(rdram, fx + effect::param_set) = handlers::effect_param_set;

    uint32_t table = effect_table_for(rdram, config);
    auto entry = [&](uint32_t j) { return game_s32(rdram, table + 4 * j); };
    uint8_t count = uint8_t(entry(0));
    int32_t length = entry(1);
    game_byte(rdram, fx + effect::section_count) = count;
    game_word(rdram, fx + effect::line_length) = uint32_t(length);
    uint32_t sections = heap_alloc(rdram, ctx, heap_record, count, int32_t(delay_section::size));
    game_word(rdram, fx + effect::sections) = sections;
    uint32_t base = heap_alloc(rdram, ctx, heap_record, length, 2);
    game_word(rdram, fx + effect::line_base) = base;
    game_word(rdram, fx + effect::write_position) = base;
    for (int32_t i = 0; i < length; ++i) {
        game_half(rdram, base + 2 * uint32_t(i)) = 0;
    }

    int32_t output_rate = game_s32(rdram, config + synth_config::output_rate);
    uint32_t j = 2;
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t d = sections + delay_section::size * i;
        uint32_t input = uint32_t(entry(j));
        uint32_t output = uint32_t(entry(j + 1));
        game_word(rdram, d + delay_section::input) = input;
        game_word(rdram, d + delay_section::output) = output;
        game_half(rdram, d + delay_section::feedback) = uint16_t(entry(j + 2));
        game_half(rdram, d + delay_section::feedforward) = uint16_t(entry(j + 3));
        game_half(rdram, d + delay_section::gain) = uint16_t(entry(j + 4));
        j += 5;
        if (entry(j) != 0) {
            game_float(rdram, d + delay_section::increment) = modulation_increment(entry(j), output_rate);
            game_float(rdram, d + delay_section::depth) =
                modulation_depth(entry(j + 1), ozarur::game_double(rdram, effect_depth_c1), input, output);
            game_float(rdram, d + delay_section::value) = 1.0f;
            game_word(rdram, d + delay_section::offset) = 0;
            uint32_t r = heap_alloc(rdram, ctx, heap_record, 1, 52);
            game_word(rdram, d + delay_section::resampler) = r;
            game_word(rdram, r + resampler::state) = heap_alloc(rdram, ctx, heap_record, 1, 32);
            game_float(rdram, r + resampler::fraction) = 0.0f;
            game_word(rdram, r + resampler::first_run) = 1;
        } else {
            game_word(rdram, d + delay_section::resampler) = 0;
        }
        j += 2;
        if (entry(j) != 0) {
            uint32_t lp = heap_alloc(rdram, ctx, heap_record, 1, 48);
            game_word(rdram, d + delay_section::lowpass) = lp;
            game_word(rdram, lp + lowpass::state) = heap_alloc(rdram, ctx, heap_record, 1, 8);
            game_half(rdram, lp + lowpass::cutoff) = uint16_t(entry(j));
            init_lowpass(rdram, ctx, lp);
        } else {
            game_word(rdram, d + delay_section::lowpass) = 0;
        }
        j += 1;
    }
}

extern "C" void lowpass_init_80012DE0(uint8_t* rdram, GameContext* ctx) {
    uint32_t lp = a_u32(ctx, reg::a0);
    int32_t g = game_s16(rdram, lp + lowpass::cutoff) >> 1;
    game_half(rdram, lp + lowpass::gain) = uint16_t(16384 - g);
    game_word(rdram, lp + lowpass::first_run) = 1;
    for (uint32_t i = 0; i < 8; ++i) {
        game_half(rdram, lp + lowpass::coefficients + 2 * i) = 0;
    }
    game_half(rdram, lp + lowpass::coefficients + 16) = uint16_t(g);
    double c = double(g) / 16384.0;
    double v = c;
    for (uint32_t i = 9; i < 16; ++i) {
        v = v * c;
        game_half(rdram, lp + lowpass::coefficients + 2 * i) = uint16_t(trunc_to_s32(v * 16384.0));
    }
}

extern "C" void effect_param_800184A4(uint8_t* rdram, GameContext* ctx) {
    if (a_s32(ctx, reg::a1) == filter_param::set_source) {
        game_word(rdram, a_u32(ctx, reg::a0) + filter::source) = a_u32(ctx, reg::a2);
    }
    set_reg(ctx, reg::v0, 0);
}

extern "C" void effect_param_set_80018248(uint8_t* rdram, GameContext* ctx) {
    uint32_t fx = a_u32(ctx, reg::a0);
    int32_t number = a_s32(ctx, reg::a1);
    int32_t v = game_s32(rdram, a_u32(ctx, reg::a2));
    int32_t field = (number - 2) & 7;
    int32_t index = (number - 2) / 8;
    uint32_t d = game_word(rdram, fx + effect::sections) + delay_section::size * uint32_t(index);
    switch (field) {
    case 0: game_word(rdram, d + delay_section::input) = uint32_t(v) & ~7u; break;
    case 1: game_word(rdram, d + delay_section::output) = uint32_t(v) & ~7u; break;
    case 2: game_half(rdram, d + delay_section::feedback) = uint16_t(v); break;
    case 3: game_half(rdram, d + delay_section::feedforward) = uint16_t(v); break;
    case 4: game_half(rdram, d + delay_section::gain) = uint16_t(v); break;
    case 5: {
        uint32_t s = game_word(rdram, audio_globals);
        game_float(rdram, d + delay_section::increment) = modulation_increment(v, game_s32(rdram, s + synth::output_rate));
        break;
    }
    case 6:
        game_float(rdram, d + delay_section::depth) =
            modulation_depth(v, ozarur::game_double(rdram, effect_depth_c2), game_word(rdram, d + delay_section::input),
                             game_word(rdram, d + delay_section::output));
        break;
    case 7:
        if (uint32_t lp = game_word(rdram, d + delay_section::lowpass); lp != 0) {
            game_half(rdram, lp + lowpass::cutoff) = uint16_t(v);
            init_lowpass(rdram, ctx, lp);
        }
        break;
    }
    set_reg(ctx, reg::v0, 0);
}
