// The voice interface of the sound library: physical voices handed to the players' voices, and
// every change to a sounding voice sent as a stamped ParameterRecord to its envelope mixer.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

// Samples a stolen physical voice's records are stamped late by, while the old sound ramps out.
constexpr int32_t steal_offset = 512;
constexpr int32_t steal_ramp = steal_offset - 64;

uint32_t parameter_alloc(uint8_t* rdram, GameContext* ctx) {
    parameter_alloc_8000C070(rdram, ctx);
    return v0_u32(ctx);
}

int32_t time_to_samples(uint8_t* rdram, GameContext* ctx, uint32_t s, int32_t microseconds) {
    set_args(ctx, s, uint32_t(microseconds));
    synth_time_to_samples_8000BF68(rdram, ctx);
    return a_s32(ctx, reg::v0);
}

// Hands a record to the physical voice's channel filter (add record).
void deliver(uint8_t* rdram, GameContext* ctx, uint32_t pv, uint32_t record) {
    filter_parameter(rdram, ctx, game_word(rdram, pv + pvoice::channel_filter), filter_param::add_record, record);
}

// Takes a record for the voice's physical voice and stamps it; 0 when the voice has no physical
// voice or the pool is empty (the command is then dropped).
uint32_t begin_record(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t v, int32_t type) {
    uint32_t pv = game_word(rdram, v + voice::physical);
    if (pv == 0) {
        return 0;
    }
    uint32_t record = parameter_alloc(rdram, ctx);
    if (record == 0) {
        return 0;
    }
    game_half(rdram, record + param::type) = uint16_t(type);
    game_word(rdram, record + param::next) = 0;
    game_word(rdram, record + param::delta) =
        game_word(rdram, s + synth::next_time) + game_word(rdram, pv + pvoice::stamp_offset);
    return record;
}

void send_simple(uint8_t* rdram, GameContext* ctx, int32_t type, uint32_t data) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t v = a_u32(ctx, reg::a1);
    if (uint32_t record = begin_record(rdram, ctx, s, v, type)) {
        game_word(rdram, record + param::data) = data;
        deliver(rdram, ctx, game_word(rdram, v + voice::physical), record);
    }
}

// Moves the first voice of a list to the allocated list.
uint32_t take_first(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t head) {
    uint32_t pv = game_word(rdram, s + head + link::next);
    if (pv != 0) {
        list_unlink(rdram, ctx, pv);
        list_link(rdram, ctx, pv, s + synth::allocated_voices);
    }
    return pv;
}

} // namespace

extern "C" void synth_delete_800122F0(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, a_u32(ctx, reg::a0) + synth::players) = 0;
}

extern "C" void synth_add_player_80012300(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t node = a_u32(ctx, reg::a1);
    uint32_t mask = mask_interrupts(rdram, ctx);
    game_word(rdram, node + player::due_time) = game_word(rdram, s + synth::current_time);
    game_word(rdram, node + player::next) = game_word(rdram, s + synth::players);
    game_word(rdram, s + synth::players) = node;
    restore_interrupts(rdram, ctx, mask);
}

extern "C" void synth_stop_voice_80012350(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t v = a_u32(ctx, reg::a1);
    if (uint32_t record = begin_record(rdram, ctx, s, v, filter_param::stop)) {
        deliver(rdram, ctx, game_word(rdram, v + voice::physical), record);
    }
}

extern "C" void synth_free_voice_800123D0(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t v = a_u32(ctx, reg::a1);
    uint32_t pv = game_word(rdram, v + voice::physical);
    if (pv == 0) {
        return;
    }
    if (game_word(rdram, pv + pvoice::stamp_offset) != 0) {
        // Still ramping out of a steal: the envelope mixer frees it when the ramp is done.
        uint32_t record = begin_record(rdram, ctx, s, v, filter_param::free_voice);
        if (record == 0) {
            return;
        }
        game_word(rdram, record + param::data) = pv;
        deliver(rdram, ctx, pv, record);
    } else {
        set_args(ctx, s, pv);
        physical_voice_free_8000BFC0(rdram, ctx);
    }
    game_word(rdram, v + voice::physical) = 0;
}

extern "C" void synth_set_volume_80012480(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t v = a_u32(ctx, reg::a1);
    int16_t volume = int16_t(a_u32(ctx, reg::a2));
    int32_t ramp = a_s32(ctx, reg::a3);
    if (uint32_t record = begin_record(rdram, ctx, s, v, filter_param::set_volume)) {
        game_word(rdram, record + param::data) = uint32_t(int32_t(volume));
        game_word(rdram, record + param::more) = uint32_t(time_to_samples(rdram, ctx, s, ramp));
        deliver(rdram, ctx, game_word(rdram, v + voice::physical), record);
    }
}

extern "C" void synth_set_pitch_80012520(uint8_t* rdram, GameContext* ctx) {
    send_simple(rdram, ctx, filter_param::set_pitch, a_u32(ctx, reg::a2));
}

extern "C" void physical_voice_take_800125B0(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t result_word = a_u32(ctx, reg::a1);
    int32_t priority = int16_t(a_u32(ctx, reg::a2));

    uint32_t pv = take_first(rdram, ctx, s, synth::lame_voices);
    if (pv == 0) {
        pv = take_first(rdram, ctx, s, synth::free_voices);
    }
    if (pv != 0) {
        game_word(rdram, result_word) = pv;
        set_reg(ctx, reg::v0, 0);
        return;
    }
    // Steal: the last voice in list order among those of the lowest priority at most the
    // asked one, never one that is still ramping out of an earlier steal.
    bool found = false;
    for (uint32_t p = game_word(rdram, s + synth::allocated_voices + link::next); p != 0;
         p = game_word(rdram, p + link::next)) {
        int32_t owner_priority = game_s16(rdram, game_word(rdram, p + pvoice::owner) + voice::priority);
        if (owner_priority <= priority && game_word(rdram, p + pvoice::stamp_offset) == 0) {
            game_word(rdram, result_word) = p;
            priority = owner_priority;
            found = true;
        }
    }
    set_reg(ctx, reg::v0, found ? 1 : 0);
}

extern "C" void synth_alloc_voice_80012698(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t v = a_u32(ctx, reg::a1);
    uint32_t config = a_u32(ctx, reg::a2);
    int16_t priority = game_s16(rdram, config + voice_config::priority);

    game_half(rdram, v + voice::priority) = uint16_t(priority);
    game_half(rdram, v + voice::unity) = game_byte(rdram, config + voice_config::unity);
    game_word(rdram, v + voice::wave_table) = 0;
    game_half(rdram, v + voice::effect_bus) = game_half(rdram, config + voice_config::effect_bus);
    game_half(rdram, v + voice::state) = 0;
    game_word(rdram, v + voice::physical) = 0;

    GameStackFrame frame(ctx, 0x28);
    uint32_t result_word = frame.address(0x20);
    game_word(rdram, result_word) = 0;
    set_args(ctx, s, result_word, uint32_t(int32_t(priority)));
    physical_voice_take_800125B0(rdram, ctx);
    bool stolen = v0_u32(ctx) == 1;
    uint32_t pv = game_word(rdram, result_word);
    if (pv == 0) {
        set_reg(ctx, reg::v0, 0);
        return;
    }

    if (stolen) {
        game_word(rdram, pv + pvoice::stamp_offset) = steal_offset;
        game_word(rdram, game_word(rdram, pv + pvoice::owner) + voice::physical) = 0;
        uint32_t now = game_word(rdram, s + synth::next_time);
        // The old sound ramps to silence, then stops once the new one's records begin.
        if (uint32_t record = parameter_alloc(rdram, ctx)) {
            game_half(rdram, record + param::type) = uint16_t(filter_param::set_volume);
            game_word(rdram, record + param::next) = 0;
            game_word(rdram, record + param::delta) = now;
            game_word(rdram, record + param::data) = 0;
            game_word(rdram, record + param::more) = steal_ramp;
            deliver(rdram, ctx, pv, record);
        }
        if (uint32_t record = parameter_alloc(rdram, ctx)) {
            game_half(rdram, record + param::type) = uint16_t(filter_param::stop);
            game_word(rdram, record + param::next) = 0;
            game_word(rdram, record + param::delta) = now + steal_offset;
            deliver(rdram, ctx, pv, record);
        }
    } else {
        game_word(rdram, pv + pvoice::stamp_offset) = 0;
    }
    game_word(rdram, pv + pvoice::owner) = v;
    game_word(rdram, v + voice::physical) = pv;
    set_reg(ctx, reg::v0, 1);
}

extern "C" void cents_to_ratio_800127E0(uint8_t* rdram, GameContext* ctx) {
    int32_t cents = a_s32(ctx, reg::a0);
    float b;
    uint32_t remaining;
    if (cents >= 0) {
        b = game_float(rdram, cent_up_ratio);
        remaining = uint32_t(cents);
    } else {
        b = game_float(rdram, cent_down_ratio);
        // Unsigned, so that the most negative count cannot make the shift loop forever.
        remaining = 0u - uint32_t(cents);
    }
    float ratio = 1.0f;
    while (remaining != 0) {
        if (remaining & 1) {
            ratio = ratio * b;
        }
        b = b * b;
        remaining >>= 1;
    }
    ctx->fpr[0].fl = ratio;
}

extern "C" void synth_start_voice_params_80012830(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t v = a_u32(ctx, reg::a1);
    uint32_t wave = a_u32(ctx, reg::a2);
    uint32_t pitch = a_u32(ctx, reg::a3);
    uint32_t sp = a_u32(ctx, reg::sp);
    uint16_t volume = uint16_t(game_word(rdram, sp + 16));
    uint8_t pan = uint8_t(game_word(rdram, sp + 20));
    uint8_t fx_mix = uint8_t(game_word(rdram, sp + 24));
    int32_t attack = game_s32(rdram, sp + 28);
    if (uint32_t record = begin_record(rdram, ctx, s, v, filter_param::start_params)) {
        game_half(rdram, record + param::unity) = game_half(rdram, v + voice::unity);
        game_word(rdram, record + param::pitch) = pitch;
        game_half(rdram, record + param::volume) = volume;
        game_byte(rdram, record + param::pan) = pan;
        game_byte(rdram, record + param::fx_mix) = fx_mix;
        game_word(rdram, record + param::attack) = uint32_t(time_to_samples(rdram, ctx, s, attack));
        game_word(rdram, record + param::wave) = wave;
        deliver(rdram, ctx, game_word(rdram, v + voice::physical), record);
    }
}

extern "C" void synth_set_pan_80012920(uint8_t* rdram, GameContext* ctx) {
    send_simple(rdram, ctx, filter_param::set_pan, a_u32(ctx, reg::a2) & 0xFF);
}

extern "C" void synth_set_fx_mix_800129B0(uint8_t* rdram, GameContext* ctx) {
    send_simple(rdram, ctx, filter_param::set_fx_mix, a_u32(ctx, reg::a2) & 0xFF);
}

extern "C" void synth_set_priority_80012A50(uint8_t* rdram, GameContext* ctx) {
    game_half(rdram, a_u32(ctx, reg::a1) + voice::priority) = uint16_t(a_u32(ctx, reg::a2));
}

extern "C" void synth_start_voice_80012A60(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t v = a_u32(ctx, reg::a1);
    uint32_t wave = a_u32(ctx, reg::a2);
    if (uint32_t record = begin_record(rdram, ctx, s, v, filter_param::start_record)) {
        game_half(rdram, record + param::unity) = game_half(rdram, v + voice::unity);
        game_word(rdram, record + param::data) = wave;
        deliver(rdram, ctx, game_word(rdram, v + voice::physical), record);
    }
}
