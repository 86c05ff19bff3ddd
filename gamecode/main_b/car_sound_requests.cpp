// Car sound requests: four loop sounds, each started, updated and stopped as a modulated sound
// with a level from the caller's value, and the stop of everything a car makes.
#include "main_b/car_sound_calls.hpp"

using namespace gamecode;
using namespace gamecode::car_sounds;

namespace {

struct LoopSound {
    uint32_t sound, factor;
};
inline constexpr LoopSound single_a{92, 5}, player_a{115, 44}, player_b{84, 125}, single_b{93, 59};
inline constexpr uint32_t second_player = 512;   // the second heard player's copy of a sound

bool one_player(uint8_t* rdram) { return s16_at(rdram, sound::player_count) == 1; }
int16_t level_of(const LoopSound& loop, int32_t y) { return int16_t(uint32_t(y) * loop.factor); }

void single_loop(uint8_t* rdram, GameContext* ctx, const LoopSound& loop, uint32_t not_one_player_v0) {
    int32_t x = int16_t(a_u32(ctx, reg::a0));
    int32_t y = int16_t(a_u32(ctx, reg::a1));
    if (!one_player(rdram)) {
        set_reg(ctx, reg::v0, not_one_player_v0);
        return;
    }
    int16_t level = level_of(loop, y);
    if (level != 0) {
        call4(rdram, ctx, sound::routine::modulated_sound_set, loop.sound, uint32_t(x), uint32_t(int32_t(level)),
              uint32_t(x));
    } else {
        call4(rdram, ctx, sound::routine::modulated_sound_stop, loop.sound, uint32_t(y), 0, uint32_t(x));
    }
}

void player_loop(uint8_t* rdram, GameContext* ctx, const LoopSound& loop) {
    int32_t x = int16_t(a_u32(ctx, reg::a0));
    int32_t y = int16_t(a_u32(ctx, reg::a1));
    int32_t p = int16_t(a_u32(ctx, reg::a2));
    uint32_t sound_code = loop.sound + (p != 0 ? second_player : 0);
    uint32_t car = player_car(rdram, uint32_t(p));
    int8_t finish = int8_t(game_byte(rdram, player_record::address(car) + player_record::finish_state));
    int16_t level = finish <= 0 ? level_of(loop, y) : int16_t(0);
    if (level != 0) {
        call4(rdram, ctx, sound::routine::modulated_sound_set, sound_code, uint32_t(x), uint32_t(int32_t(level)),
              uint32_t(int32_t(level)));
    } else {
        call4(rdram, ctx, sound::routine::modulated_sound_stop, sound_code, uint32_t(y), uint32_t(p), 0);
    }
}

void clear_loop_record(uint8_t* rdram, uint32_t record) {
    game_half(rdram, record + 0) = 0;
    game_half(rdram, record + 2) = 0;
    game_byte(rdram, record + 6) = 0;
    game_half(rdram, record + 4) = 0;
}

} // namespace

extern "C" void single_loop_sound_a_80066EE8(uint8_t* rdram, GameContext* ctx) { single_loop(rdram, ctx, single_a, 0); }
extern "C" void player_loop_sound_a_80066F70(uint8_t* rdram, GameContext* ctx) { player_loop(rdram, ctx, player_a); }
extern "C" void player_loop_sound_b_80067064(uint8_t* rdram, GameContext* ctx) { player_loop(rdram, ctx, player_b); }
extern "C" void single_loop_sound_b_80067158(uint8_t* rdram, GameContext* ctx) { single_loop(rdram, ctx, single_b, 1); }

extern "C" void player_sound_words_clear_800671E8(uint8_t* rdram, GameContext* ctx) {
    int32_t p = a_s32(ctx, reg::a0);
    for (uint32_t k = 0; k < 2; ++k) {
        if (p == int32_t(k) || p == -1) {
            game_word(rdram, player_sound_word_b + 4 * k) = 0;
            game_word(rdram, player_sound_word_a + 4 * k) = 0;
        }
    }
}

extern "C" void car_sounds_stop_8006722C(uint8_t* rdram, GameContext* ctx) {
    OnlineHold hold(rdram, ctx);
    uint32_t car = uint32_t(int32_t(int16_t(a_u32(ctx, reg::a0))));
    set_args(ctx, car);
    vessik::online::clear_remote_sound_words(rdram, ctx);
    if (car == player_car(rdram, 0)) {
        call1(rdram, ctx, routine::player_sound_words_clear, 0);
        clear_loop_record(rdram, player_loop_records);
        call3(rdram, ctx, routine::player_loop_sound_b, 0, 0, 0);
        call2(rdram, ctx, routine::single_loop_sound_a, 0, 0);
        call3(rdram, ctx, routine::player_loop_sound_a, 0, 0, 0);
    } else if (heard_players(rdram) == 2 && car == player_car(rdram, 1)) {
        call1(rdram, ctx, routine::player_sound_words_clear, 1);
        clear_loop_record(rdram, player_loop_records + 8);
        call3(rdram, ctx, routine::player_loop_sound_b, 0, 0, 1);
        call3(rdram, ctx, routine::player_loop_sound_a, 0, 0, 1);
    }
    clear_loop_record(rdram, single_loop_record);
    if (car == player_car(rdram, 0)) {
        call2(rdram, ctx, routine::single_loop_sound_b, 0, 0);
    }
    call1(rdram, ctx, routine::car_sound_channels_silence, car);
}
