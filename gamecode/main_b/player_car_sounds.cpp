// Player car sounds: the horn, the engine's start and stop sounds, the road and wind loop, one
// of three engine loops chosen by the ground under the car, then the tyre sounds and the stunt
// step of each heard player's car.
#include <algorithm>
#include <cstdlib>

#include "main_b/car_sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::car_sounds;

namespace {

namespace loop {
inline constexpr uint32_t level = 0, pitch = 2, kind = 4;
inline constexpr uint16_t single = 0, road = 1, rough = 2, airborne = 8;
}

int32_t clamp_pitch(int32_t v) {
    int32_t a = std::abs(v);
    return a < 256 ? 256 : a < 1024 ? a : 1023;
}

void play(uint8_t* rdram, GameContext* ctx, uint32_t code) { call1(rdram, ctx, sound::routine::sound_effect_play, code); }

// Stops the engine loop of `kind` (a request with level 0).
void stop_loop(uint8_t* rdram, GameContext* ctx, uint16_t kind, uint32_t p) {
    switch (kind) {
    case loop::road: call3(rdram, ctx, routine::player_loop_sound_b, 0, 0, p); break;
    case loop::single: call2(rdram, ctx, routine::single_loop_sound_a, 0, 0); break;
    case loop::rough: call3(rdram, ctx, routine::player_loop_sound_a, 0, 0, p); break;
    default: break;
    }
}

void horn(uint8_t* rdram, GameContext* ctx, uint32_t p, uint32_t car) {
    if ((game_word(rdram, car + car_record::status_flags) & 0x10) != 0) {
        return;
    }
    vessik::fancy_ufo::horn_button_hook(rdram, ctx);
    uint32_t setup = car_setup_record::address(p);
    float t = now(rdram);
    uint32_t time = horn_time + 4 * p;
    if ((game_half(rdram, setup + car_setup_record::buttons) & game_half(rdram, setup + car_setup_record::horn_mask)) != 0 &&
        t - game_float(rdram, time) > game_float(rdram, horn_repeat_time)) {
        game_float(rdram, time) = t;
        int32_t kind = int8_t(game_byte(rdram, horn_kinds + 121 * p + game_byte(rdram, car + car_record::car_model)));
        set_reg(ctx, reg::t7, uint32_t(kind));
        set_reg(ctx, reg::a0, 0x800C0000u + uint32_t(kind));
        vessik::fancy_ufo::race_horn_hook(rdram, ctx);
        kind = a_s32(ctx, reg::t7);
        play(rdram, ctx, game_byte(rdram, horn_sounds + uint32_t(kind)));
    }
}

} // namespace

extern "C" void player_car_sounds_update_80067358(uint8_t* rdram, GameContext* ctx) {
    OnlineHold hold(rdram, ctx);
    int16_t enabled = int16_t(a_u32(ctx, reg::a0));
    bool muted = (a_u32(ctx, reg::a1) & 0xFF) != 0;
    int32_t event = 0;
    for (int32_t pi = 0; pi < heard_players(rdram); ++pi) {
        uint32_t p = uint32_t(pi);
        uint32_t index = player_car(rdram, p);
        uint32_t car = car_record::address(index);
        uint32_t time = horn_time + 4 * p;
        if (game_float(rdram, time) > now(rdram)) {
            game_float(rdram, time) = 0.0f;
        }
        float speed = game_float(rdram, car + car_record::speed);
        int32_t e = trunc_to_s32(ozarur::game_double(rdram, engine_level_offset) + double(speed * speed));
        horn(rdram, ctx, p, car);

        if (game_byte(rdram, car + car_record::wrecked) != 0 || enabled == 0) {
            call1(rdram, ctx, routine::car_sounds_stop, index);
            continue;
        }
        if (muted) {
            continue;
        }
        uint32_t engine_event = car + car_record::engine_event;
        switch (s16_at(rdram, engine_event)) {
        case 1:
            game_half(rdram, engine_event) = 2;
            event = 1;
            break;
        case 2: event = 2; break;
        case 3:
            game_half(rdram, engine_event) = 0;
            if (event == 0) {
                event = -1;
            }
            break;
        default: break;
        }

        uint32_t record = engine_loop_records + 8 * p;
        uint16_t kind = game_half(rdram, record + loop::kind);
        uint32_t m0 = game_half(rdram, car + car_record::wheel_material);
        uint32_t m2 = game_half(rdram, car + car_record::wheel_material + 4);
        int32_t wheels = s16_at(rdram, car + car_record::drive_wheel_speed);
        int32_t wind = std::min(e >> 10, 336);
        auto set_engine_loop = [&](int32_t pitch, int32_t level) {
            game_half(rdram, record + loop::pitch) = uint16_t(pitch);
            game_half(rdram, record + loop::level) = uint16_t(level);
        };
        auto road_loop = [&](int32_t level) {
            game_half(rdram, single_loop_record + 0) = uint16_t(level);
            game_half(rdram, single_loop_record + 2) = 1024;
            call2(rdram, ctx, routine::single_loop_sound_b, 1024, uint32_t(int32_t(s16_at(rdram, single_loop_record))));
        };
        if (m0 == 8 && m2 == 8) {
            stop_loop(rdram, ctx, kind, p);
            road_loop(wind);
            game_half(rdram, record + loop::kind) = loop::airborne;
            call1(rdram, ctx, routine::car_sound_channels_silence, index);
        } else {
            road_loop(wheels < 1 ? 0 : wind);
            int32_t level = std::min(e >> 8, 896);
            if (m0 == 1 || m2 == 1) {
                if (kind == loop::single || kind == loop::rough) {
                    stop_loop(rdram, ctx, kind, p);
                }
                int32_t l = std::abs(wheels >> 2);
                set_engine_loop(clamp_pitch(wheels >> 1), std::clamp(l + (l >> 1), 0, 896));
                call3(rdram, ctx, routine::player_loop_sound_b, uint32_t(int32_t(s16_at(rdram, record + loop::pitch))),
                      uint32_t(int32_t(s16_at(rdram, record + loop::level))), p);
                game_half(rdram, record + loop::kind) = loop::road;
            } else if (m0 == 2 || m2 == 2) {
                if (kind == loop::road || kind == loop::single) {
                    stop_loop(rdram, ctx, kind, p);
                }
                if (kind != loop::rough) {
                    play(rdram, ctx, 111);
                }
                set_engine_loop(clamp_pitch(wheels), level);
                call3(rdram, ctx, routine::player_loop_sound_a, uint32_t(int32_t(s16_at(rdram, record + loop::pitch))),
                      uint32_t(int32_t(s16_at(rdram, record + loop::level))), p);
                game_half(rdram, record + loop::kind) = loop::rough;
            } else {
                if (kind == loop::road || kind == loop::rough) {
                    stop_loop(rdram, ctx, kind, p);
                }
                set_engine_loop(clamp_pitch(wheels), level);
                call2(rdram, ctx, routine::single_loop_sound_a, uint32_t(int32_t(s16_at(rdram, record + loop::pitch))),
                      uint32_t(int32_t(s16_at(rdram, record + loop::level))));
                game_half(rdram, record + loop::kind) = loop::single;
            }
        }
        call1(rdram, ctx, routine::car_tyre_sound_update, index);
        call2(rdram, ctx, routine::stunt_scoring_update, index, p);
    }
    vessik::online::remote_car_sounds(rdram, ctx);
    if (event == 1) {
        play(rdram, ctx, 77);
    } else if (event == -1) {
        play(rdram, ctx, 0x404D);
    }
}
