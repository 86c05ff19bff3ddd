// Positional sound emitters of a track: one-shot emitters that sound when the listener comes
// within their radius (and may repeat), looping emitters whose volume grows toward their centre.
// At most two of both lists together are active at a time.
#include "gamecode/main_b/player_record.hpp"
#include "main_a/sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::sound;

namespace {

namespace one_shot {
inline constexpr uint32_t size = 20, kind = 0x00, active = 0x01, time = 0x04, position = 0x08;
}
namespace looping {
inline constexpr uint32_t size = 24, code = 0x00, position = 0x04, radius_squared = 0x10, active = 0x14;
}
namespace kind {
inline constexpr uint32_t size = 12, code = 0x0, radius_squared = 0x4, interval = 0x8;
}

struct Listener {
    int32_t x, y, z;
};

int32_t distance_squared(uint8_t* rdram, const Listener& l, uint32_t position) {
    // 32-bit products and sums, wrapping as the game's do.
    uint32_t dx = uint32_t(l.x) - game_word(rdram, position);
    uint32_t dy = uint32_t(l.y) - game_word(rdram, position + 4);
    uint32_t dz = uint32_t(l.z) - game_word(rdram, position + 8);
    return int32_t(dx * dx + dy * dy + dz * dz);
}

void change_active_count(uint8_t* rdram, int delta) {
    game_half(rdram, active_emitters) = uint16_t(s16_at(rdram, active_emitters) + delta);
}

void play(uint8_t* rdram, GameContext* ctx, uint32_t code) { call1(rdram, ctx, routine::sound_effect_play, code); }

void one_shot_step(uint8_t* rdram, GameContext* ctx, const Listener& l, uint32_t e) {
    uint32_t k = emitter_kinds + kind::size * game_byte(rdram, e + one_shot::kind);
    uint32_t code = uint32_t(int32_t(s16_at(rdram, k + kind::code)));
    float d2 = float(distance_squared(rdram, l, e + one_shot::position));
    bool in_range = d2 < float(s32_at(rdram, k + kind::radius_squared));
    if (!in_range || game_byte(rdram, checkpoint_event_flag) != 0) {
        if (game_byte(rdram, e + one_shot::active) != 0) {
            game_byte(rdram, e + one_shot::active) = 0;
            change_active_count(rdram, -1);
        }
        return;
    }
    float now = game_float(rdram, timer_game_time);
    if (game_byte(rdram, e + one_shot::active) == 0 && s16_at(rdram, active_emitters) < 2) {
        uint32_t r = game_rand(rdram);
        game_byte(rdram, e + one_shot::active) = 1;
        game_float(rdram, e + one_shot::time) = now + float(r) * 5.0f / 32768.0f;
        play(rdram, ctx, code);
        change_active_count(rdram, 1);
    }
    if (game_byte(rdram, e + one_shot::active) != 0) {
        float interval = game_float(rdram, k + kind::interval);
        now = game_float(rdram, timer_game_time);
        if (interval != 0.0f && interval < now - game_float(rdram, e + one_shot::time)) {
            game_float(rdram, e + one_shot::time) = now;
            play(rdram, ctx, code);
        }
    }
}

bool looping_silenced(uint8_t* rdram) {
    uint32_t n = uint32_t(int32_t(s16_at(rdram, listener_car)));
    return game_byte(rdram, cars_hold_flag) != 0 || s32_at(rdram, game_mode) != 3 ||
           game_byte(rdram, race_finished_flag) != 0 ||
           game_byte(rdram, player_record::address(n) + player_record::input_block) == 1 ||
           game_byte(rdram, checkpoint_event_flag) != 0;
}

void looping_step(uint8_t* rdram, GameContext* ctx, const Listener& l, uint32_t e) {
    int32_t code = s16_at(rdram, e + looping::code);
    int32_t d2 = distance_squared(rdram, l, e + looping::position);
    int32_t radius_squared = s32_at(rdram, e + looping::radius_squared);
    bool in_range = float(d2) < float(radius_squared);
    if (!in_range || looping_silenced(rdram)) {
        if (game_byte(rdram, e + looping::active) != 0) {
            game_byte(rdram, e + looping::active) = 0;
            call1(rdram, ctx, routine::looping_sound_stop, uint32_t(code));
            change_active_count(rdram, -1);
        }
        return;
    }
    float f = (float(radius_squared) - float(d2)) / float(radius_squared);
    if (game_byte(rdram, e + looping::active) == 0) {
        if (s16_at(rdram, active_emitters) >= 2) {
            return;   // no place free: stays silent
        }
        game_byte(rdram, e + looping::active) = 1;
        if ((code & 0x8000) == 0) {
            call2(rdram, ctx, routine::loop_sound_set, uint32_t(code), float_bits(f));
        }
        change_active_count(rdram, 1);
        return;
    }
    if ((code & 0x8000) == 0) {
        call2(rdram, ctx, routine::loop_sound_set, uint32_t(code), float_bits(f));
    }
}

} // namespace

extern "C" void sound_emitters_update_80064AE4(uint8_t* rdram, GameContext* ctx) {
    Listener l{a_s32(ctx, reg::a0) >> 7, a_s32(ctx, reg::a1) >> 7, a_s32(ctx, reg::a2) >> 7};
    for (int32_t i = 0; i < s16_at(rdram, one_shot_count); ++i) {
        one_shot_step(rdram, ctx, l, one_shot_emitters + one_shot::size * uint32_t(i));
    }
    for (int32_t i = 0; i < s16_at(rdram, looping_count); ++i) {
        looping_step(rdram, ctx, l, looping_emitters + looping::size * uint32_t(i));
    }
}
