// Effect voices: 16 slots of the sound player kept in a list whose head is the slot that started
// longest ago. They run on the audio thread, from the ring's handlers and the engine sounds.
#include "main_a/sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::sound;

namespace {

namespace slot {
inline constexpr uint32_t index = 0, code = 2, next = 4;
}
uint32_t slot_at(uint32_t k) { return voice_slots + 8 * k; }
int16_t code_of(uint8_t* rdram, uint32_t s) { return s16_at(rdram, s + slot::code); }
uint32_t id_entry(uint8_t* rdram, uint32_t s) {
    return game_word(rdram, sound_id_table) + 2 * uint32_t(int32_t(s16_at(rdram, s + slot::index)));
}
void target_slot(uint8_t* rdram, GameContext* ctx, uint32_t s) { target(rdram, ctx, s16_at(rdram, id_entry(rdram, s))); }
float base_pitch(uint8_t* rdram, uint32_t code) { return game_float(rdram, effect_table + 12 * (code & ~0x200u)); }

// The first slot of `code` (in table order) whose voice plays; the player's target stays on it.
bool find_playing(uint8_t* rdram, GameContext* ctx, int16_t code) {
    for (uint32_t k = 0; k < voice_slot_count; ++k) {
        uint32_t s = slot_at(k);
        if (code_of(rdram, s) == code) {
            target_slot(rdram, ctx, s);
            if (target_state(rdram, ctx) == 1) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

extern "C" void effects_volume_value_800620B4(uint8_t* rdram, GameContext* ctx) {
    float v = game_float(rdram, effects_value_scale) * setting_factor(rdram, effects_volume_setting);
    set_reg(ctx, reg::v0, uint32_t(trunc_to_s32(v)));
}

extern "C" void effect_voices_stop_800620EC(uint8_t* rdram, GameContext* ctx) {
    if (off(rdram)) {
        return;
    }
    for (uint32_t s = game_word(rdram, voice_head); s != 0; s = game_word(rdram, s + slot::next)) {
        if (code_of(rdram, s) != -1) {
            target_slot(rdram, ctx, s);
            call1(rdram, ctx, routine::sound_player_stop, player(rdram));
        }
    }
}

extern "C" void voice_stop_code_8006219C(uint8_t* rdram, GameContext* ctx) {
    uint32_t code = a_u32(ctx, reg::a0);
    if (off(rdram)) {
        return;
    }
    if (code == 0x7FFF) {
        effect_voices_stop_800620EC(rdram, ctx);
        return;
    }
    for (uint32_t k = 0; k < voice_slot_count; ++k) {
        uint32_t s = slot_at(k);
        if (code_of(rdram, s) == int16_t(code)) {
            target_slot(rdram, ctx, s);
            call1(rdram, ctx, routine::sound_player_stop, player(rdram));
        }
    }
}

extern "C" void effect_voice_start_80062264(uint8_t* rdram, GameContext* ctx) {
    uint32_t code = a_u32(ctx, reg::a0);
    if (off(rdram)) {
        return;
    }
    uint32_t n = code & ~0x200u;
    if (n >= effect_count || stopping(rdram)) {
        return;
    }
    call1(rdram, ctx, routine::voice_stop_code, code);

    uint32_t s = game_word(rdram, voice_head);
    for (; s != 0; s = game_word(rdram, s + slot::next)) {
        if (code_of(rdram, s) == -1) {
            break;
        }
        target_slot(rdram, ctx, s);
        if (target_state(rdram, ctx) == 0) {
            call2(rdram, ctx, routine::sound_player_release, player(rdram),
                  uint32_t(int32_t(s16_at(rdram, id_entry(rdram, s)))));
            break;
        }
    }
    if (s == 0) {
        return;   // every voice still plays: the start is dropped
    }
    // The list turns round so that the chosen slot is its last.
    uint32_t next = game_word(rdram, s + slot::next);
    if (next != 0) {
        game_word(rdram, game_word(rdram, voice_tail) + slot::next) = game_word(rdram, voice_head);
        game_word(rdram, voice_tail) = s;
        game_word(rdram, voice_head) = next;
    }
    game_word(rdram, s + slot::next) = 0;

    game_half(rdram, s + slot::code) = uint16_t(code);
    uint32_t record = game_word(rdram, game_word(rdram, effects_instrument) + 0x10 + 4 * n);
    game_word(rdram, last_sound_record) = record;
    int16_t id = int16_t(call2(rdram, ctx, routine::sound_player_allocate, player(rdram), record));
    game_half(rdram, id_entry(rdram, s)) = uint16_t(id);
    if (s16_at(rdram, id_entry(rdram, s)) < 0) {
        game_half(rdram, s + slot::code) = 0xFFFF;
        return;
    }

    target_slot(rdram, ctx, s);
    float pitch = game_float(rdram, effect_table + 12 * n);
    int32_t volume =
        trunc_to_s32(game_float(rdram, start_volume_scale) * setting_factor(rdram, effects_volume_setting));
    if (game_float(rdram, pitch_override) > 0.0f) {
        pitch = game_float(rdram, pitch_override);
    }
    player_call(rdram, ctx, routine::sound_player_set_pitch, float_bits(pitch));
    player_call(rdram, ctx, routine::sound_player_set_fx_mix, 0);
    player_call(rdram, ctx, routine::sound_player_set_pan, 64);
    int32_t v = s16_at(rdram, volume_override);
    if (v < 1) {
        v = volume;
    }
    player_call(rdram, ctx, routine::sequence_state_update, uint32_t(int32_t(int16_t(v))));
    call1(rdram, ctx, routine::sound_player_play, player(rdram));
}

extern "C" void voice_play_or_set_volume_80062848(uint8_t* rdram, GameContext* ctx) {
    uint32_t code = a_u32(ctx, reg::a0);
    int16_t volume = int16_t(a_u32(ctx, reg::a1));
    if (quiet(rdram)) {
        return;
    }
    if (find_playing(rdram, ctx, int16_t(code))) {
        player_call(rdram, ctx, routine::sequence_state_update, uint32_t(int32_t(volume)));
        return;
    }
    game_half(rdram, volume_override) = uint16_t(volume);
    call2(rdram, ctx, routine::effect_voice_start, code, 0);
    game_half(rdram, volume_override) = 0xFFFF;
}

extern "C" void voice_play_or_set_pitch_volume_80062974(uint8_t* rdram, GameContext* ctx) {
    uint32_t code = a_u32(ctx, reg::a0);
    uint32_t pitch_word = a_u32(ctx, reg::a1) & 0xFFFF;
    uint32_t volume_word = a_u32(ctx, reg::a2) & 0xFFFF;
    if (quiet(rdram)) {
        return;
    }
    bool playing = find_playing(rdram, ctx, int16_t(code));
    float factor = (float(pitch_word) - 512.0f) * 0.001953125f + 1.0f;
    uint32_t setting = code == 15 ? engine_volume_setting : effects_volume_setting;
    int32_t volume = trunc_to_s32(setting_factor(rdram, setting) * float(volume_word));
    if (playing) {
        player_call(rdram, ctx, routine::sequence_state_update, uint32_t(int32_t(int16_t(volume))));
        player_call(rdram, ctx, routine::sound_player_set_pitch, float_bits(factor * base_pitch(rdram, code)));
        return;
    }
    game_float(rdram, pitch_override) = factor * base_pitch(rdram, code);
    game_half(rdram, volume_override) = uint16_t(volume);
    call2(rdram, ctx, routine::effect_voice_start, code, 0);
    game_float(rdram, pitch_override) = -1.0f;
    game_half(rdram, volume_override) = 0xFFFF;
}
