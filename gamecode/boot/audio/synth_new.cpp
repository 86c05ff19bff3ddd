// Building the synthesizer: output save filter, aux and main buses, the optional effect, the
// physical voices with their filter chains, and the parameter-record pool.
#include "boot/audio/audio_common.hpp"

#include "ozarur/error.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

constexpr int32_t chunk_limit_samples = 160;

} // namespace

// The game writes through every block without a test.
uint32_t gamecode::audio::heap_alloc_or_stop(uint8_t* rdram, GameContext* ctx, uint32_t heap, int32_t count,
                                             int32_t size) {
    uint32_t block = heap_alloc(rdram, ctx, heap, count, size);
    if (block == 0 && count != 0 && size != 0) {
        ozarur::show_error_message("The game's audio heap is too small for its synthesizer.");
        OZARUR_FATAL_EXIT(1);
    }
    return block;
}

extern "C" void synth_new_8000C340(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t c = a_u32(ctx, reg::a1);
    uint32_t heap_record = game_word(rdram, c + synth_config::heap);
    int32_t voices = game_s32(rdram, c + synth_config::voice_count);

    game_word(rdram, s + synth::players) = 0;
    game_word(rdram, s + synth::voice_count) = uint32_t(voices);
    game_word(rdram, s + synth::current_time) = 0;
    game_word(rdram, s + synth::next_time) = 0;
    game_word(rdram, s + synth::output_rate) = game_word(rdram, c + synth_config::output_rate);
    game_word(rdram, s + synth::chunk_limit) = chunk_limit_samples;
    game_word(rdram, s + synth::dma_routine) = game_word(rdram, c + synth_config::dma_routine);

    uint32_t save = heap_alloc_or_stop(rdram, ctx, heap_record, 1, 28);
    set_args(ctx, save);
    save_filter_init_80012B20(rdram, ctx);
    game_word(rdram, s + synth::output_filter) = save;

    uint32_t aux = heap_alloc_or_stop(rdram, ctx, heap_record, 1, 76);
    game_word(rdram, s + synth::aux_bus) = aux;
    game_word(rdram, s + synth::aux_bus_count) = 1;
    uint32_t aux_slots = heap_alloc_or_stop(rdram, ctx, heap_record, voices, 4);
    set_args(ctx, aux, aux_slots, uint32_t(voices));
    aux_bus_init_80012BB8(rdram, ctx);

    uint32_t main = heap_alloc_or_stop(rdram, ctx, heap_record, 1, 32);
    game_word(rdram, s + synth::main_bus) = main;
    uint32_t main_slots = heap_alloc_or_stop(rdram, ctx, heap_record, voices, 4);
    set_args(ctx, main, main_slots, uint32_t(voices));
    main_bus_init_80012B64(rdram, ctx);

    if (game_byte(rdram, c + synth_config::effect_type) != 0) {
        set_args(ctx, s, 0, c, heap_record);
        synth_alloc_effect_800132C0(rdram, ctx);
    } else {
        // Without an effect the aux bus feeds the main bus directly.
        set_args(ctx, main, uint32_t(filter_param::add_source), aux);
        main_bus_param_80013360(rdram, ctx);
    }

    for (uint32_t offset = synth::free_voices; offset < synth::free_voices + 24; offset += 4) {
        game_word(rdram, s + offset) = 0;
    }

    uint32_t voice_array = heap_alloc_or_stop(rdram, ctx, heap_record, voices, int32_t(pvoice::size));
    uint32_t dma_routine = game_word(rdram, s + synth::dma_routine);
    for (int32_t i = 0; i < voices; ++i) {
        uint32_t p = voice_array + pvoice::size * uint32_t(i);
        list_link(rdram, ctx, p, s + synth::free_voices);
        game_word(rdram, p + pvoice::owner) = 0;
        set_args(ctx, p + pvoice::load_filter, dma_routine, heap_record);
        load_filter_init_80012C94(rdram, ctx);
        set_args(ctx, p + pvoice::load_filter, uint32_t(filter_param::set_source), 0);
        load_filter_param_800134B0(rdram, ctx);
        set_args(ctx, p + pvoice::resampler, heap_record);
        resampler_init_80012C0C(rdram, ctx);
        set_args(ctx, p + pvoice::resampler, uint32_t(filter_param::set_source), p + pvoice::load_filter);
        alResampleParam(rdram, ctx);
        set_args(ctx, p + pvoice::env_mixer, heap_record);
        env_mixer_init_80012D3C(rdram, ctx);
        set_args(ctx, p + pvoice::env_mixer, uint32_t(filter_param::set_source), p + pvoice::resampler);
        env_mixer_param_80014414(rdram, ctx);
        set_args(ctx, aux, uint32_t(filter_param::add_source), p + pvoice::env_mixer);
        aux_bus_param_80014F60(rdram, ctx);
        game_word(rdram, p + pvoice::channel_filter) = p + pvoice::env_mixer;
    }

    set_args(ctx, save, uint32_t(filter_param::set_source), main);
    save_filter_param_80015070(rdram, ctx);

    int32_t parameters = game_s32(rdram, c + synth_config::parameter_count);
    uint32_t records = heap_alloc_or_stop(rdram, ctx, heap_record, parameters, int32_t(param::size));
    uint32_t list = 0;
    for (int32_t i = 0; i < parameters; ++i) {
        uint32_t record = records + param::size * uint32_t(i);
        game_word(rdram, record + param::next) = list;
        list = record;
    }
    game_word(rdram, s + synth::free_parameters) = list;
    game_word(rdram, s + synth::heap) = heap_record;
}
