// The car sound step, once per race frame: the listener car's impact detectors and position, then
// each behind its own job flag the impact sounds, the heard players' car sounds, the engine
// parameters, the positional emitters and the engine sounds of the nearest computer cars.
#include <algorithm>

#include "main_a/float_calls.hpp"
#include "main_b/car_sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::car_sounds;

namespace {

inline constexpr uint32_t facing_x = 0x7D4, facing_z = 0x7DC;   // f32 pair of the car record
inline constexpr uint8_t heard = 2;

float atan2_of(uint8_t* rdram, GameContext* ctx, float y, float x) {
    main_a::set_freg(ctx, 12, y);
    main_a::set_freg(ctx, 14, x);
    call_by_address(rdram, ctx, routine::float_atan2);
    return main_a::freg(ctx, 0);
}

bool on(uint8_t* rdram, uint32_t flag) { return game_byte(rdram, flag) != 0; }

struct Listener {
    int32_t x, y, z;
};

Listener listener_position(uint8_t* rdram, uint32_t car) {
    uint32_t from = game_byte(rdram, background_race) != 0 ? camera_listener_position : car + car_record::lead_point;
    return {trunc_to_s32(game_float(rdram, from) * 128.0f), trunc_to_s32(game_float(rdram, from + 4) * 128.0f),
            trunc_to_s32(game_float(rdram, from + 8) * 128.0f)};
}

uint32_t engine_car(uint8_t* rdram, int32_t player) {
    return vessik::online::engine_car_for_player(rdram, player, car_record::address(player_car(rdram, uint32_t(player))));
}

// The computer cars heard: those racing, nearest first by horizontal distance, at most
// `heard_car_limit` of them. The game names no range for the search; every computer car counts.
void traffic(uint8_t* rdram, GameContext* ctx, bool enabled, const Listener& l) {
    uint32_t marks = heard_car_marks;
    if (!enabled) {
        for (uint32_t c = 0; c < car_record::count; ++c) {
            if (game_byte(rdram, marks + c) == heard) {
                game_byte(rdram, marks + c) = 0;
            }
        }
        return;
    }
    struct Candidate {
        uint32_t car;
        int64_t distance;
    };
    Candidate list[car_record::count];
    int32_t limit = s16_at(rdram, heard_car_limit);
    int32_t size = 0;
    for (uint32_t c = 0; c < car_record::count && limit > 0; ++c) {
        uint32_t car = car_record::address(c);
        if (s16_at(rdram, car + car_record::car_active) == 0 ||
            game_byte(rdram, player_record::address(c) + player_record::wreck_state) != 0 ||
            game_byte(rdram, car + car_record::wrecked) != 0 || s16_at(rdram, car + car_record::control_mode) != -1) {
            continue;
        }
        int64_t dx = int64_t(trunc_to_s32(game_float(rdram, car + car_record::lead_point) * 128.0f)) - l.x;
        int64_t dz = int64_t(trunc_to_s32(game_float(rdram, car + car_record::lead_point + 8) * 128.0f)) - l.z;
        Candidate candidate{c, dx * dx + dz * dz};
        int32_t at = size;
        while (at > 0 && list[at - 1].distance > candidate.distance) {
            --at;
        }
        if (at >= limit) {
            continue;
        }
        for (int32_t k = std::min(size, limit - 1); k > at; --k) {
            list[k] = list[k - 1];
        }
        list[at] = candidate;
        size = std::min(size + 1, limit);
    }
    bool in_list[car_record::count] = {};
    for (int32_t k = 0; k < size; ++k) {
        in_list[list[k].car] = true;
    }
    for (uint32_t c = 0; c < car_record::count; ++c) {
        if (!in_list[c] && game_byte(rdram, marks + c) == heard) {
            game_byte(rdram, marks + c) = 0;
        }
    }
    float scale = game_float(rdram, heard_car_velocity_scale);
    for (int32_t k = 0; k < size; ++k) {
        uint32_t car = car_record::address(list[k].car);
        game_byte(rdram, marks + list[k].car) = heard;
        // Its heading, for the engine sound of the car; no routine of the port reads it yet.
        atan2_of(rdram, ctx, game_float(rdram, car + car_record::velocity) * scale,
                 game_float(rdram, car + car_record::velocity + 8) * scale);
    }
}

} // namespace

extern "C" void car_sound_step_8006890C(uint8_t* rdram, GameContext* ctx) {
    bool enabled = (a_u32(ctx, reg::a0) & 0xFF) != 0;
    bool muted = (a_u32(ctx, reg::a1) & 0xFF) != 0;
    uint32_t listener = car_record::address(uint32_t(int32_t(s16_at(rdram, sound::listener_car))));
    call1(rdram, ctx, routine::impact_detectors_update, listener);
    Listener position = listener_position(rdram, listener);

    // The arc tangents of the listener's heading and of its velocity, as the game forms them; the
    // game keeps the heading in a register for positional sounds that this port does not have.
    atan2_of(rdram, ctx, game_float(rdram, listener + facing_x), game_float(rdram, listener + facing_z));
    atan2_of(rdram, ctx, game_float(rdram, listener + car_record::velocity),
             game_float(rdram, listener + car_record::velocity + 8));
    call3(rdram, ctx, routine::job_flags_schedule, 2, listener,
          uint32_t(s16_at(rdram, listener + car_record::drive_wheel_speed) >> 2));

    uint32_t enabled_word = enabled ? 1 : 0;
    if (on(rdram, impact_sounds_on) && !muted) {
        call1(rdram, ctx, routine::impact_sounds_update, enabled_word);
    }
    if (on(rdram, car_sounds_on)) {
        call2(rdram, ctx, routine::player_car_sounds_update, enabled_word, muted ? 1 : 0);
    }
    if (on(rdram, engine_sounds_on) && !muted) {
        call2(rdram, ctx, routine::engine_params_from_car, engine_car(rdram, 0), 0);
        if (s16_at(rdram, listener + car_record::control_mode) != -1 && on(rdram, sound::physics_snapshot_flag)) {
            game_byte(rdram, sound::physics_snapshot_flag) = 0;
        }
    }
    if (s16_at(rdram, sound::player_count) > 1) {
        call2(rdram, ctx, routine::engine_params_from_car, engine_car(rdram, 1), 1);
    }
    if (on(rdram, emitter_sounds_on) && !muted) {
        float t = now(rdram);
        float elapsed;
        if (game_float(rdram, race_time_accum) > t) {
            game_float(rdram, race_time_accum) = 0.0f;
            elapsed = t;
        } else {
            elapsed = t - game_float(rdram, race_time_accum);
        }
        if (elapsed > 7.0f) {
            call3(rdram, ctx, routine::sound_emitters_update, uint32_t(position.x), uint32_t(position.y),
                  uint32_t(position.z));
        }
    }
    if (on(rdram, traffic_sounds_on) && sound::s32_at(rdram, sound::game_mode) != 10 && !muted) {
        traffic(rdram, ctx, enabled, position);
    }
    call1(rdram, ctx, routine::job_flags_schedule, 1);
}
