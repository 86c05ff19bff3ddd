// Set-up and parameters of each physical voice's filter chain: sample load filter, resampler
// and envelope mixer. The parameters that a filter does not act on travel up to its source.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

constexpr int32_t type_load = 0;
constexpr int32_t type_resampler = 1;
constexpr int32_t type_env_mixer = 4;
constexpr uint8_t wave_adpcm = 0;
constexpr uint8_t wave_raw16 = 1;

void init_filter(uint8_t* rdram, GameContext* ctx, uint32_t record, uint32_t pull, uint32_t parameter, int32_t type) {
    set_args(ctx, record, pull, parameter, uint32_t(type));
    filter_init_80017B90(rdram, ctx);
}

// Passes a parameter to the filter's source, when it has one.
void to_source(uint8_t* rdram, GameContext* ctx, uint32_t record, int32_t number, uint32_t value) {
    uint32_t source = game_word(rdram, record + filter::source);
    if (source != 0) {
        filter_parameter(rdram, ctx, source, number, value);
    }
}

void copy_loop(uint8_t* rdram, uint32_t f, uint32_t loop) {
    game_word(rdram, f + load_filter::loop_start) = loop ? game_word(rdram, loop + 0x00) : 0;
    game_word(rdram, f + load_filter::loop_end) = loop ? game_word(rdram, loop + 0x04) : 0;
    game_word(rdram, f + load_filter::loop_count) = loop ? game_word(rdram, loop + 0x08) : 0;
}

} // namespace

extern "C" void load_filter_init_80012C94(uint8_t* rdram, GameContext* ctx) {
    uint32_t f = a_u32(ctx, reg::a0);
    uint32_t dma_setup = a_u32(ctx, reg::a1);
    uint32_t heap_record = a_u32(ctx, reg::a2);
    init_filter(rdram, ctx, f, handlers::adpcm_pull, handlers::load_param, type_load);
    game_word(rdram, f + load_filter::state) = heap_alloc(rdram, ctx, heap_record, 1, 32);
    game_word(rdram, f + load_filter::loop_state) = heap_alloc(rdram, ctx, heap_record, 1, 32);
    set_args(ctx, f + load_filter::dma_state);
    call_by_address(rdram, ctx, dma_setup);
    game_word(rdram, f + load_filter::dma) = v0_u32(ctx);
    game_word(rdram, f + load_filter::consumed) = 0;
    game_word(rdram, f + load_filter::first_run) = 1;
    game_word(rdram, f + load_filter::next_source) = 0;
}

extern "C" void load_filter_param_800134B0(uint8_t* rdram, GameContext* ctx) {
    uint32_t f = a_u32(ctx, reg::a0);
    int32_t number = a_s32(ctx, reg::a1);
    uint32_t value = a_u32(ctx, reg::a2);

    if (number == filter_param::reset) {
        game_word(rdram, f + load_filter::consumed) = 0;
        game_word(rdram, f + load_filter::first_run) = 1;
        game_word(rdram, f + load_filter::sample) = 0;
        if (uint32_t wave = game_word(rdram, f + load_filter::wave_table); wave != 0) {
            game_word(rdram, f + load_filter::next_source) = game_word(rdram, wave + 0x00);
            uint8_t type = game_byte(rdram, wave + 0x08);
            uint32_t loop = game_word(rdram, wave + 0x0C);
            if ((type == wave_adpcm || type == wave_raw16) && loop != 0) {
                game_word(rdram, f + load_filter::loop_count) = game_word(rdram, loop + 0x08);
            }
        }
    } else if (number == filter_param::set_wave_table) {
        uint32_t wave = value;
        game_word(rdram, f + load_filter::wave_table) = wave;
        game_word(rdram, f + load_filter::next_source) = game_word(rdram, wave + 0x00);
        game_word(rdram, f + load_filter::sample) = 0;
        uint8_t type = game_byte(rdram, wave + 0x08);
        uint32_t loop = game_word(rdram, wave + 0x0C);
        if (type == wave_adpcm) {
            game_word(rdram, f + filter::pull) = handlers::adpcm_pull;
            // Only whole 9-byte frames are played; the table itself is shortened.
            game_word(rdram, wave + 0x04) = uint32_t((game_s32(rdram, wave + 0x04) / 9) * 9);
            uint32_t book = game_word(rdram, wave + 0x10);
            game_word(rdram, f + load_filter::codebook_size) =
                uint32_t(game_s32(rdram, book + 0x00) * 16 * game_s32(rdram, book + 0x04));
            copy_loop(rdram, f, loop);
            if (loop != 0) {
                set_args(ctx, loop + 0x0C, game_word(rdram, f + load_filter::loop_state), 32);
                byte_copy_80017B10(rdram, ctx);
            }
        } else if (type == wave_raw16) {
            game_word(rdram, f + filter::pull) = handlers::raw16_pull;
            copy_loop(rdram, f, loop);
        }
    }
}

extern "C" void resampler_init_80012C0C(uint8_t* rdram, GameContext* ctx) {
    uint32_t r = a_u32(ctx, reg::a0);
    uint32_t heap_record = a_u32(ctx, reg::a1);
    init_filter(rdram, ctx, r, handlers::resampler_pull, handlers::resampler_param, type_resampler);
    game_word(rdram, r + resampler::state) = heap_alloc(rdram, ctx, heap_record, 1, 32);
    game_float(rdram, r + resampler::fraction) = 0.0f;
    game_word(rdram, r + resampler::first_run) = 1;
    game_word(rdram, r + resampler::motion) = 0;
    game_float(rdram, r + resampler::ratio) = 1.0f;
    game_word(rdram, r + resampler::unity) = 0;
    game_word(rdram, r + resampler::unused_28) = 0;
    game_word(rdram, r + resampler::unused_2c) = 0;
}

extern "C" void alResampleParam(uint8_t* rdram, GameContext* ctx) {
    uint32_t r = a_u32(ctx, reg::a0);
    int32_t number = a_s32(ctx, reg::a1);
    uint32_t value = a_u32(ctx, reg::a2);
    switch (number) {
    case filter_param::set_source:
        game_word(rdram, r + filter::source) = value;
        break;
    case filter_param::reset:
        game_float(rdram, r + resampler::fraction) = 0.0f;
        game_word(rdram, r + resampler::first_run) = 1;
        game_word(rdram, r + resampler::motion) = 0;
        game_word(rdram, r + resampler::unity) = 0;
        to_source(rdram, ctx, r, filter_param::reset, 0);
        break;
    case filter_param::set_pitch:
        game_word(rdram, r + resampler::ratio) = value;
        break;
    case filter_param::unity_pitch:
        game_word(rdram, r + resampler::unity) = 1;
        break;
    case filter_param::start:
        game_word(rdram, r + resampler::motion) = 1;
        to_source(rdram, ctx, r, filter_param::start, 0);
        break;
    default:
        to_source(rdram, ctx, r, number, value);
        break;
    }
    set_reg(ctx, reg::v0, 0);
}

extern "C" void env_mixer_init_80012D3C(uint8_t* rdram, GameContext* ctx) {
    uint32_t m = a_u32(ctx, reg::a0);
    uint32_t heap_record = a_u32(ctx, reg::a1);
    init_filter(rdram, ctx, m, handlers::env_mixer_pull, handlers::env_mixer_param, type_env_mixer);
    game_word(rdram, m + env_mixer::state) = heap_alloc(rdram, ctx, heap_record, 1, 80);
    game_word(rdram, m + env_mixer::first_run) = 1;
    game_word(rdram, m + env_mixer::motion) = 0;
    game_half(rdram, m + env_mixer::volume) = 1;
    game_half(rdram, m + env_mixer::left_target) = 1;
    game_half(rdram, m + env_mixer::right_target) = 1;
    game_half(rdram, m + env_mixer::current_left) = 1;
    game_half(rdram, m + env_mixer::current_right) = 1;
    game_half(rdram, m + env_mixer::dry) = 0;
    game_half(rdram, m + env_mixer::wet) = 0;
    game_half(rdram, m + env_mixer::left_rate) = 1;
    game_half(rdram, m + env_mixer::left_fraction) = 0;
    game_word(rdram, m + env_mixer::segment_samples) = 0;
    game_word(rdram, m + env_mixer::segment_length) = 0;
    game_half(rdram, m + env_mixer::pan) = 0;
    game_word(rdram, m + env_mixer::first_record) = 0;
    game_word(rdram, m + env_mixer::last_record) = 0;
    game_word(rdram, m + env_mixer::unused_44) = 0;
}

extern "C" void env_mixer_param_80014414(uint8_t* rdram, GameContext* ctx) {
    uint32_t m = a_u32(ctx, reg::a0);
    int32_t number = a_s32(ctx, reg::a1);
    uint32_t value = a_u32(ctx, reg::a2);
    switch (number) {
    case filter_param::set_source:
        game_word(rdram, m + filter::source) = value;
        break;
    case filter_param::add_record:
        if (uint32_t last = game_word(rdram, m + env_mixer::last_record); last != 0) {
            game_word(rdram, last + param::next) = value;
        } else {
            game_word(rdram, m + env_mixer::first_record) = value;
        }
        game_word(rdram, m + env_mixer::last_record) = value;
        break;
    case filter_param::reset:
        game_word(rdram, m + env_mixer::first_run) = 1;
        game_word(rdram, m + env_mixer::motion) = 0;
        game_half(rdram, m + env_mixer::volume) = 1;
        to_source(rdram, ctx, m, filter_param::reset, value);
        break;
    case filter_param::start:
        game_word(rdram, m + env_mixer::motion) = 1;
        to_source(rdram, ctx, m, filter_param::start, value);
        break;
    default:
        to_source(rdram, ctx, m, number, value);
        break;
    }
    set_reg(ctx, reg::v0, 0);
}
