// Car tyre sounds: four channels, each a value from two wheels' tyre forces mapped through a
// piecewise-linear table to a tone and a level, kept per car, flagged in the car's status and,
// for a heard player's car, sent as that player's tyre sound.
#include <algorithm>
#include <cmath>

#include "main_b/car_sound_calls.hpp"
#include "zarnik/sections.hpp"

using namespace gamecode;
using namespace gamecode::car_sounds;

namespace {

inline constexpr uint32_t routine_address = 0x800663CC;

float force(uint8_t* rdram, uint32_t car, uint32_t wheel, uint32_t field) {
    return std::fabs(game_float(rdram, car + wheel_record::offset_in_car(wheel) + field));
}

float channel_value(uint8_t* rdram, uint32_t car, uint32_t ch) {
    switch (ch) {
    case 0: return std::max(force(rdram, car, 1, wheel_record::lateral_force), force(rdram, car, 3, wheel_record::lateral_force));
    case 1: return std::max(force(rdram, car, 0, wheel_record::lateral_force), force(rdram, car, 2, wheel_record::lateral_force));
    case 2:
        return std::max(force(rdram, car, 0, wheel_record::longitudinal_force),
                        force(rdram, car, 1, wheel_record::longitudinal_force));
    default:
        return force(rdram, car, 2, wheel_record::longitudinal_force) + force(rdram, car, 3, wheel_record::longitudinal_force);
    }
}

// The game's signed division with its trap: a channel table with two equal breakpoints divides
// by zero, which stops the program as the game's trap would (kept).
int32_t divide(int32_t a, int32_t b) {
    if (b == 0) {
        zarnik::fatal_break_instruction(routine_address);
    }
    if (b == -1 && a == INT32_MIN) {
        zarnik::fatal_break_instruction(routine_address);
    }
    return a / b;
}

} // namespace

extern "C" void car_tyre_sound_update_800663CC(uint8_t* rdram, GameContext* ctx) {
    OnlineHold hold(rdram, ctx);
    uint32_t index = uint32_t(int32_t(int16_t(a_u32(ctx, reg::a0))));
    uint32_t car = car_record::address(index);
    uint32_t m0 = game_half(rdram, car + car_record::wheel_material);
    uint32_t m2 = game_half(rdram, car + car_record::wheel_material + 4);
    bool surface_1 = m0 == 1 || m2 == 1, surface_2 = m0 == 2 || m2 == 2, surface_8 = m0 == 8 || m2 == 8;

    int32_t slot = -1;
    if (index == player_car(rdram, 0)) {
        slot = 0;
    } else if (heard_players(rdram) == 2 && index == player_car(rdram, 1)) {
        slot = 1;
    }
    bool send = slot >= 0 && game_byte(rdram, background_race) == 0;

    uint32_t& status = game_word(rdram, car + car_record::status_flags);
    if ((surface_1 || surface_2) && s16_at(rdram, car + car_record::drive_wheel_speed) > 40) {
        status |= 0xF0000;
    } else {
        status &= 0xFFF0F9F9;
    }
    if (surface_1 || surface_8 || surface_2 || game_byte(rdram, cars_hold_flag) != 0) {
        call1(rdram, ctx, routine::car_sound_channels_silence, index);
        return;
    }

    const float scale = game_float(rdram, threshold_scale);
    for (uint32_t c = 0; c < 4; ++c) {
        uint32_t d = sound::tyre_channel(index, c);
        uint32_t e = channel_table + 40 * c;
        auto t = [&](uint32_t k) { return sound::s32_at(rdram, e + 4 * k); };
        uint32_t bits_a = game_word(rdram, sound_bits_a + 4 * c);
        uint32_t bits_b = game_word(rdram, sound_bits_b + 4 * c);
        auto flag = [&](int32_t level) {
            if (s16_at(rdram, e + table::flag_level_a) < level) {
                status |= bits_a;
            }
            if (s16_at(rdram, e + table::flag_level_b) < level) {
                status |= bits_b;
            }
        };
        int32_t value = int32_t(uint32_t(trunc_to_s32(channel_value(rdram, car, c))) & 0xFFFF);

        if (float(value) >= float(t(0)) * scale) {
            game_byte(rdram, d + sound::channel::active) = 1;
            value = std::min(value, t(4));
            int32_t b = 0;
            while (b < 4 && t(b + 1) < value) {
                ++b;
            }
            int32_t w = t(b + 1) - t(b);
            int32_t r = (sound::s32_at(rdram, e + table::tone_top) - sound::s32_at(rdram, e + table::tone_base)) >> 2;
            int32_t s = (sound::s32_at(rdram, e + table::level_top) - sound::s32_at(rdram, e + table::level_base)) >> 2;
            auto product = [](int32_t x, int32_t y) { return int32_t(uint32_t(x) * uint32_t(y)); };
            int32_t tone = sound::s32_at(rdram, e + table::tone_base) + b * r + divide(product(value, r), w) -
                           divide(product(t(b), r), w);
            int32_t level = sound::s32_at(rdram, e + table::level_base) + b * s + divide(product(value, s), w) -
                            divide(product(t(b), s), w);
            game_half(rdram, d + sound::channel::level) = uint16_t(level);
            game_half(rdram, d + sound::channel::tone) = uint16_t(tone);
            if (send) {
                call4(rdram, ctx, sound::routine::tyre_channel_combine, c, uint32_t(int32_t(int16_t(tone))),
                      uint32_t(int32_t(int16_t(level))), uint32_t(slot));
            }
            flag(int16_t(level));
        } else if (game_byte(rdram, d + sound::channel::active) != 0) {
            int32_t level = s16_at(rdram, d + sound::channel::level);
            flag(level);
            level -= 32;
            if (level < 1) {
                level = 0;
                game_byte(rdram, d + sound::channel::active) = 0;
                status &= ~(bits_a | bits_b);
            }
            game_half(rdram, d + sound::channel::level) = uint16_t(level);
            if (send) {
                call4(rdram, ctx, sound::routine::tyre_channel_combine, c,
                      uint32_t(int32_t(s16_at(rdram, d + sound::channel::tone))), uint32_t(level), uint32_t(slot));
            }
        } else if (send) {
            call4(rdram, ctx, sound::routine::tyre_channel_combine, c, 0, 0, uint32_t(slot));
        }
    }
}
