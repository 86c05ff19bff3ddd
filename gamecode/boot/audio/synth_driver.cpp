// The synthesizer driver's small routines: two-way lists, opening and closing the library,
// the microsecond-to-sample conversion and the physical-voice and parameter-record pools.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

extern "C" void list_unlink_80009D50(uint8_t* rdram, GameContext* ctx) {
    uint32_t element = a_u32(ctx, reg::a0);
    uint32_t next = game_word(rdram, element + link::next);
    uint32_t previous = game_word(rdram, element + link::previous);
    if (next != 0) {
        game_word(rdram, next + link::previous) = previous;
    }
    if (previous != 0) {
        game_word(rdram, previous + link::next) = next;
    }
}

extern "C" void list_link_80009D80(uint8_t* rdram, GameContext* ctx) {
    uint32_t element = a_u32(ctx, reg::a0);
    uint32_t after = a_u32(ctx, reg::a1);
    uint32_t next = game_word(rdram, after + link::next);
    game_word(rdram, element + link::next) = next;
    game_word(rdram, element + link::previous) = after;
    if (next != 0) {
        game_word(rdram, next + link::previous) = element;
    }
    game_word(rdram, after + link::next) = element;
}

extern "C" void audio_close_80009DA4(uint8_t* rdram, GameContext* ctx) {
    if (game_word(rdram, audio_globals) == 0) {
        return;
    }
    synth_delete_800122F0(rdram, ctx);
    game_word(rdram, audio_globals) = 0;
}

extern "C" void audio_init_80009DDC(uint8_t* rdram, GameContext* ctx) {
    if (game_word(rdram, audio_globals) != 0) {
        return;
    }
    game_word(rdram, audio_globals) = a_u32(ctx, reg::a0);
    synth_new_8000C340(rdram, ctx);
}

extern "C" void empty_routine_8000BF60(uint8_t*, GameContext*) {}

extern "C" void synth_time_to_samples_8000BF68(uint8_t* rdram, GameContext* ctx) {
    uint32_t synth_record = a_u32(ctx, reg::a0);
    int32_t microseconds = a_s32(ctx, reg::a1);
    float x = float(game_s32(rdram, synth_record + synth::output_rate)) * float(microseconds);
    double y = double(x) / ozarur::game_double(rdram, time_to_samples_divisor) + 0.5;
    float z = float(y);
    set_reg(ctx, reg::v0, uint32_t(trunc_to_s32(z)) & 0xFFFFFFF0u);
}

extern "C" void physical_voice_free_8000BFC0(uint8_t* rdram, GameContext* ctx) {
    uint32_t synth_record = a_u32(ctx, reg::a0);
    uint32_t voice = a_u32(ctx, reg::a1);
    list_unlink(rdram, ctx, voice);
    list_link(rdram, ctx, voice, synth_record + synth::lame_voices);
}

extern "C" void physical_voices_collect_8000BFF8(uint8_t* rdram, GameContext* ctx) {
    uint32_t synth_record = a_u32(ctx, reg::a0);
    while (uint32_t voice = game_word(rdram, synth_record + synth::lame_voices + link::next)) {
        list_unlink(rdram, ctx, voice);
        list_link(rdram, ctx, voice, synth_record + synth::free_voices);
    }
}

extern "C" void parameter_free_8000C058(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    uint32_t synth_record = game_word(rdram, audio_globals);
    game_word(rdram, record + param::next) = game_word(rdram, synth_record + synth::free_parameters);
    game_word(rdram, synth_record + synth::free_parameters) = record;
}

extern "C" void parameter_alloc_8000C070(uint8_t* rdram, GameContext* ctx) {
    uint32_t synth_record = game_word(rdram, audio_globals);
    uint32_t record = game_word(rdram, synth_record + synth::free_parameters);
    if (record != 0) {
        game_word(rdram, synth_record + synth::free_parameters) = game_word(rdram, record + param::next);
        game_word(rdram, record + param::next) = 0;
    }
    set_reg(ctx, reg::v0, record);
}

extern "C" void empty_routine_8000C0A0(uint8_t*, GameContext*) {}
