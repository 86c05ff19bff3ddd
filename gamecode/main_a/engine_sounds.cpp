// Engine sounds of up to two players: two voices each, their pitch from the engine speed, their
// volume from two level tables and their effects mix from the wind-shelter ramp. The race side
// feeds speed and load (engine_params_*); the audio thread starts and updates the voices.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "main_a/sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::sound;

namespace {

uint32_t at(uint32_t table, uint32_t p) { return table + 4 * p; }
int32_t sound_code(uint8_t* rdram, uint32_t j) { return s32_at(rdram, engine_codes + 4 * j); }
bool fixed_pitch_code(int32_t code) { return (uint32_t(code) & ~0x200u) == 12; }

struct LevelIndices {
    int32_t speed, load;
};

// engine_level_indices through two words of the caller's frame, as the game passes them.
LevelIndices level_indices(uint8_t* rdram, GameContext* ctx, uint32_t p) {
    GameStackFrame frame(ctx, 0x28);
    call3(rdram, ctx, routine::engine_level_indices, frame.address(0x20), frame.address(0x24), p);
    return {s32_at(rdram, frame.address(0x20)), s32_at(rdram, frame.address(0x24))};
}

float pitch_of(uint8_t* rdram, GameContext* ctx, uint32_t j, uint32_t p) {
    GameStackFrame frame(ctx, 0x20);
    call3(rdram, ctx, routine::engine_pitch_compute, frame.address(0x1C), j, p);
    return ctx->fpr[0].fl;
}

int32_t volume_of(uint8_t* rdram, GameContext* ctx, uint32_t i, const LevelIndices& levels) {
    return int32_t(call3(rdram, ctx, routine::engine_volume_compute, i, uint32_t(levels.load), uint32_t(levels.speed)));
}

} // namespace

extern "C" void engine_volume_compute_800624E4(uint8_t* rdram, GameContext* ctx) {
    uint32_t i = a_u32(ctx, reg::a0);
    uint32_t b = a_u32(ctx, reg::a1);
    uint32_t a = a_u32(ctx, reg::a2);
    float level_b = game_float(rdram, engine_load_levels + 52 * i + 4 * b);
    float level_a = game_float(rdram, engine_speed_levels + 44 * i + 4 * a);
    int32_t x = trunc_to_s32(game_float(rdram, engine_volume_base) + level_b * level_a * 2000.0f);
    set_reg(ctx, reg::v0, uint32_t(trunc_to_s32(setting_factor(rdram, engine_volume_setting) * float(x))));
}

extern "C" void engine_pitch_compute_80062598(uint8_t* rdram, GameContext* ctx) {
    uint32_t out = a_u32(ctx, reg::a0);
    uint32_t j = a_u32(ctx, reg::a1);
    uint32_t p = uint32_t(int32_t(int16_t(a_u32(ctx, reg::a2))));
    float r;
    if (fixed_pitch_code(sound_code(rdram, j))) {
        r = game_float(rdram, fixed_engine_pitch);
    } else {
        r = game_float(rdram, at(engine_speed, p)) / game_float(rdram, engine_reference_speed + 4 * j);
        if (double(r) > 2.0) {
            r = 2.0f;
        }
    }
    game_float(rdram, out) = r;
    ctx->fpr[0].fl = r;
    game_float(rdram, last_engine_pitch) = r;
}

extern "C" void engine_level_indices_80062640(uint8_t* rdram, GameContext* ctx) {
    uint32_t speed_out = a_u32(ctx, reg::a0);
    uint32_t load_out = a_u32(ctx, reg::a1);
    uint32_t p = uint32_t(int32_t(int16_t(a_u32(ctx, reg::a2))));
    int32_t speed = trunc_to_s32(game_float(rdram, at(engine_speed, p)) / 1000.0f);
    speed = speed < 0 ? 0 : speed > 10 ? 10 : speed;
    int32_t load = trunc_to_s32(game_float(rdram, load_index_scale) * (game_float(rdram, at(engine_load, p)) + 80.0f));
    load = load < 0 ? 0 : load > 12 ? 12 : load;
    game_word(rdram, speed_out) = uint32_t(speed);
    game_word(rdram, load_out) = uint32_t(load);
}

extern "C" void engine_sounds_begin_800626FC(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0);
    LevelIndices levels = level_indices(rdram, ctx, p);
    for (uint32_t i = 0; i < 2; ++i) {
        uint32_t j = 2 * game_word(rdram, at(engine_kind, p)) - 2 + i;
        game_float(rdram, pitch_override) = pitch_of(rdram, ctx, j, p);
        game_half(rdram, volume_override) = uint16_t(volume_of(rdram, ctx, i, levels));
        int32_t code = sound_code(rdram, j);
        if (code != -1) {
            call2(rdram, ctx, routine::effect_voice_start, uint32_t(code), 0);
        }
    }
    game_half(rdram, volume_override) = 0xFFFF;
    game_float(rdram, pitch_override) = -1.0f;
    game_word(rdram, at(engine_started, p)) = 1;
}

extern "C" void engine_sounds_update_80062CC4(uint8_t* rdram, GameContext* ctx) {
    if (quiet(rdram)) {
        return;
    }
    for (uint32_t p = 0; p < 2; ++p) {
        if (game_word(rdram, at(engine_kind, p)) == 0 || game_word(rdram, at(engine_started, p)) == 0) {
            continue;
        }
        LevelIndices levels = level_indices(rdram, ctx, p);
        for (uint32_t i = 0; i < 2; ++i) {
            uint32_t j = 2 * game_word(rdram, at(engine_kind, p)) - 2 + i;
            int32_t code = sound_code(rdram, j);
            if (code == -1) {
                continue;
            }
            float pitch = pitch_of(rdram, ctx, j, p);
            bool found = false;
            for (uint32_t k = 0; k < voice_slot_count && !found; ++k) {
                uint32_t s = voice_slots + 8 * k;
                if (s16_at(rdram, s + 2) == int16_t(code)) {
                    uint32_t entry = game_word(rdram, sound_id_table) + 2 * uint32_t(int32_t(s16_at(rdram, s)));
                    target(rdram, ctx, s16_at(rdram, entry));
                    found = target_state(rdram, ctx) == 1;
                }
            }
            if (!found) {
                continue;
            }
            int32_t volume;
            if (fixed_pitch_code(code)) {
                float clutch = game_float(rdram, at(engine_clutch, p)) * 16000.0f + game_float(rdram, clutch_volume_base);
                volume = trunc_to_s32(clutch * setting_factor(rdram, engine_volume_setting));
            } else {
                volume = volume_of(rdram, ctx, i, levels);
            }
            player_call(rdram, ctx, routine::sequence_state_update, uint32_t(int32_t(int16_t(volume))));
            player_call(rdram, ctx, routine::sound_player_set_pitch, float_bits(pitch));
            player_call(rdram, ctx, routine::sound_player_set_fx_mix, game_word(rdram, at(engine_ramp, p)) & 0xFF);
        }
    }
}

extern "C" void engine_params_store_80064F70(uint8_t* rdram, GameContext* ctx) {
    engine_player_update_hook(rdram, ctx);
    uint32_t speed = a_u32(ctx, reg::a0);
    uint32_t load = a_u32(ctx, reg::a1);
    uint32_t p = uint32_t(int32_t(int16_t(a_u32(ctx, reg::a2))));
    uint32_t car = game_byte(rdram, car_setup_record::address(p));
    if (int8_t(game_byte(rdram, player_record::address(car) + player_record::finish_state)) > 0) {
        game_float(rdram, at(engine_speed, p)) = 0.0f;
        game_word(rdram, at(engine_ramp, p)) = 0;
        game_float(rdram, at(engine_load, p)) = 0.0f;
        return;
    }
    game_float(rdram, at(engine_clutch, p)) = game_float(rdram, fed_clutch);
    game_float(rdram, at(engine_speed, p)) = float(speed & 0x7FFF);
    int32_t ramp = s32_at(rdram, at(engine_ramp, p));
    // The shelter byte of player record p itself, not of p's car.
    if (game_byte(rdram, player_record::address(p) + player_record::wind_shelter) == 0) {
        if (ramp != 0) {
            ramp -= 2;
        }
    } else if (ramp < 64) {
        ramp += 2;
    }
    game_word(rdram, at(engine_ramp, p)) = uint32_t(ramp);
    game_float(rdram, at(engine_load, p)) = float(load & 0x7FFF);
}

extern "C" void engine_params_from_car_800650DC(uint8_t* rdram, GameContext* ctx) {
    uint32_t car = a_u32(ctx, reg::a0);
    uint32_t p = uint32_t(int32_t(int16_t(a_u32(ctx, reg::a1))));
    int32_t index = s16_at(rdram, car + car_record::engine_speed_index);
    int32_t s = trunc_to_s32(game_float(rdram, feed_speed_scale) * float(index < 0 ? -index : index));
    game_float(rdram, fed_clutch) = game_float(rdram, car + car_record::clutch_torque);
    game_half(rdram, fed_speed) = uint16_t(s);
    if (game_byte(rdram, background_race) != 0) {
        return;
    }
    uint32_t speed = 0, load = 0;
    if (game_byte(rdram, feed_zero) == 0 && game_byte(rdram, car + car_record::wrecked) == 0) {
        speed = uint32_t(s);
        load = uint32_t(int32_t(int16_t(trunc_to_s32(game_float(rdram, feed_load_scale) *
                                                     game_float(rdram, car + car_record::engine_torque)))));
    }
    call3(rdram, ctx, routine::engine_params_store, speed, load, p);
}

extern "C" void engine_params_from_car_b_80065234(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::a1, uint32_t(int32_t(int16_t(a_u32(ctx, reg::a1)))));
    engine_params_from_car_800650DC(rdram, ctx);
}

extern "C" void physics_snapshot_flag_clear_8006525C(uint8_t* rdram, GameContext*) {
    game_byte(rdram, physics_snapshot_flag) = 0;
}
