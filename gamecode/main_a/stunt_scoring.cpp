// Stunt scoring: from the wheels' ground state and the car's up axis, two-wheel runs, air time
// and rotations (flips, or rolls once the car has touched the ground in the air), scored when
// the car lands on three or four wheels.
#include "gamecode/main_a/stunt_scoring.hpp"

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "main_a/sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::stunts;
using sound::s32_at;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace {

inline constexpr uint32_t block_bitmap_mark = 0x8005F338;
inline constexpr uint32_t in_the_air = 8;

float now(uint8_t* rdram) { return game_float(rdram, sound::timer_game_time); }

// The record block of player p for the current track, or 0 while no records are kept.
uint32_t record_block(uint8_t* rdram, GameContext* ctx, uint32_t p) {
    uint32_t slot = game_byte(rdram, track_number) + (int8_t(game_byte(rdram, track_backward)) != 0 ? 12 : 0);
    if (game_byte(rdram, records_kept) == 0) {
        return 0;
    }
    uint32_t setup = car_setup_record::address(p);
    int16_t entry = s16_at(rdram, port_save_entries + 2 * game_byte(rdram, setup + car_setup_record::port));
    uint32_t block;
    if (entry == -1) {
        block = default_blocks + 32 * slot;
    } else {
        uint32_t k = slot < 11 ? slot : slot - 1;
        block = game_word(rdram, setup + car_setup_record::save_record) + save_blocks + 32 * k;
        set_reg(ctx, reg::t1, 0);
        sound::call2(rdram, ctx, block_bitmap_mark, block, 32);
    }
    set_reg(ctx, reg::t3, block);
    records_slot_hook(rdram, ctx);
    return a_u32(ctx, reg::t3);
}

void count_record(uint8_t* rdram, GameContext* ctx, uint32_t s, uint32_t kind) {
    sound::call2(rdram, ctx, 0x8006544C, s, kind);
}

void play(uint8_t* rdram, GameContext* ctx, uint32_t sound_code) {
    sound::call1(rdram, ctx, sound::routine::sound_effect_play, sound_code);
}

// The player's words.
struct PlayerWords {
    uint32_t s;
    uint32_t at(uint32_t base) const { return base + 4 * s; }
};

} // namespace

extern "C" void stunt_nop_80065268(uint8_t*, GameContext*) {}

extern "C" void stunt_result_store_80065270(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = a_u32(ctx, reg::a0);
    uint32_t bits = a_u32(ctx, reg::a1);
    int32_t points = a_s32(ctx, reg::a2);
    int32_t count = a_s32(ctx, reg::a3);
    game_byte(rdram, result_present + s) = 1;
    game_float(rdram, result_time + 4 * s) = now(rdram);
    game_byte(rdram, result_points + s) = uint8_t(points);
    game_byte(rdram, result_count + s) = uint8_t(count);
    uint8_t kind = bits == 1 ? 0 : bits == 2 ? 1 : bits == 4 ? 2 : bits == 8 ? 3 : 4;
    game_byte(rdram, result_kind + s) = kind;
    int32_t score = points * count;
    game_half(rdram, total_score + 2 * s) = uint16_t(game_half(rdram, total_score + 2 * s) + score);
    if (int32_t(game_byte(rdram, best_score + s)) < score) {
        game_byte(rdram, best_score + s) = uint8_t(score);
    }
}

extern "C" void stunt_best_score_record_80065360(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0) & 0xFF;
    uint32_t score = a_u32(ctx, reg::a1);
    uint32_t block = record_block(rdram, ctx, p);
    if (block != 0 && game_byte(rdram, block + block::best) < score) {
        game_byte(rdram, block + block::best) = uint8_t(score);
    }
}

extern "C" void stunt_count_record_8006544C(uint8_t* rdram, GameContext* ctx) {
    uint32_t p = a_u32(ctx, reg::a0) & 0xFF;
    uint32_t kind = a_u32(ctx, reg::a1);
    uint32_t block = record_block(rdram, ctx, p);
    if (block != 0 && kind < 4) {
        uint32_t counter = block + block::counters + 2 * kind;
        game_half(rdram, counter) = uint16_t(game_half(rdram, counter) + 1);
    }
}

extern "C" void stunt_scoring_update_80065588(uint8_t* rdram, GameContext* ctx) {
    if (score_stunt_landing(rdram, ctx) != 0) {
        return;
    }
    uint32_t c = uint32_t(int32_t(int16_t(a_u32(ctx, reg::a0))));
    uint32_t s = a_u32(ctx, reg::a1);
    const PlayerWords w{s};
    uint32_t car = car_record::address(c);
    uint32_t wheel[4];
    for (uint32_t k = 0; k < 4; ++k) {
        wheel[k] = game_half(rdram, car + car_record::wheel_material + 2 * k);
    }
    uint32_t bits = 0;
    int32_t points = 0, count = 0;
    const float t = now(rdram);
    auto f = [&](uint32_t base) -> float& { return game_float(rdram, w.at(base)); };
    auto i = [&](uint32_t base) -> uint32_t& { return game_word(rdram, w.at(base)); };

    if (wheel[0] == in_the_air && wheel[1] == in_the_air && wheel[2] == in_the_air && wheel[3] == in_the_air) {
        if (i(two_wheel_run) != 0 && f(two_wheel_end) == -1.0f) {
            f(two_wheel_end) = t;
        }
        if (i(airborne) == 0) {
            i(airborne) = 1;
            i(rotations) = 0;
            i(rolls) = 0;
            i(rotation_phase) = 0;
            f(take_off) = t;
            f(ground_touch) = -1.0f;
        }
        float up = game_float(rdram, car + car_record::orientation + 4 * 4);
        int32_t q = double(up) < -0.5 ? 2 : up < 0.0f ? 1 : 0;
        int32_t phase = s32_at(rdram, w.at(rotation_phase));
        if (phase == 0 && q == 1) {
            i(rotation_phase) = 1;
        } else if (phase == 1 && q == 2) {
            i(rotation_phase) = 2;
        } else if (phase == 2 && q == 1) {
            i(rotation_phase) = 3;
        } else if (phase == 3 && q == 0) {
            i(rotation_phase) = 0;
            i(rotations) += 1;
            if (f(ground_touch) != -1.0f) {
                i(rolls) += 1;
            }
        }
    } else {
        int32_t left = (wheel[0] != in_the_air) + (wheel[2] != in_the_air);
        int32_t right = (wheel[1] != in_the_air) + (wheel[3] != in_the_air);
        int32_t n = left + right;
        if (left >= 1 && right >= 1 && i(two_wheel_run) != 0 && f(two_wheel_end) == -1.0f) {
            f(two_wheel_end) = t;
        }
        if ((left == 0) != (right == 0)) {
            bool ended_short = f(two_wheel_end) != -1.0f && f(two_wheel_end) - f(two_wheel_start) < 1.0f;
            if (i(two_wheel_run) == 0 || ended_short) {
                i(two_wheel_run) = 1;
                f(two_wheel_start) = t;
                f(two_wheel_end) = -1.0f;
            }
        }
        if (f(ground_touch) == -1.0f) {
            f(ground_touch) = t;
        }
        if (n == 3 || n == 4) {
            if (i(two_wheel_run) != 0) {
                float d = f(two_wheel_end) - f(two_wheel_start);
                if (double(d) >= 1.0) {
                    bits = 1;
                    count = 1;
                    points = trunc_to_s32((double(d) - 0.75) / 0.25);
                    play(rdram, ctx, d >= 1.5f ? 9 : 7);
                }
                i(two_wheel_run) = 0;
            }
            if (i(airborne) != 0) {
                float air = f(ground_touch) - f(take_off);
                bool air_bonus = double(air) > 5.0;
                if (air_bonus) {
                    bits |= 2;
                    count += 1;
                    points += trunc_to_s32(air) - 4;
                }
                int32_t m = s32_at(rdram, w.at(rotations));
                if (m != 0) {
                    int32_t r = s32_at(rdram, w.at(rolls));
                    int32_t flips = m;
                    if (r != 0) {
                        bits |= 8;
                        points += r;
                        count += 1;
                        flips = m - r;
                    }
                    if (flips != 0) {
                        bits |= 4;
                        points += flips;
                        count += 1;
                    }
                }
                int32_t landing = m == 1 ? 11 : m >= 4 ? 10 : (m == 2 || m == 3) ? 5 : air_bonus ? 8 : -1;
                if (landing >= 0) {
                    play(rdram, ctx, uint32_t(landing));
                }
                i(airborne) = 0;
            }
        }
    }

    if (bits != 0) {
        while (f(two_wheel_end) - f(two_wheel_start) > 1.0f) {
            count_record(rdram, ctx, s, 0);
            f(two_wheel_end) -= 0.75f;
        }
        while (f(ground_touch) - f(take_off) > 5.0f) {
            count_record(rdram, ctx, s, 1);
            f(ground_touch) -= 4.0f;
        }
        for (;;) {
            int32_t r = s32_at(rdram, w.at(rolls));
            i(rolls) = uint32_t(r - 1);
            if (r <= 0) {
                break;
            }
            count_record(rdram, ctx, s, 3);
            i(rotations) -= 1;
        }
        for (;;) {
            int32_t r = s32_at(rdram, w.at(rotations));
            i(rotations) = uint32_t(r - 1);
            if (r <= 0) {
                break;
            }
            count_record(rdram, ctx, s, 2);
        }
        sound::call2(rdram, ctx, 0x80065360, s, uint32_t(count * points) & 0xFFFF);
        sound::call4(rdram, ctx, 0x80065270, s, bits, uint32_t(points), uint32_t(count));
    }
    // Kept: only player 0's phase and rotations are cleared between airborne phases.
    if (game_word(rdram, airborne) == 0) {
        game_word(rdram, rotation_phase) = 0;
        game_word(rdram, rotations) = 0;
    }
}
