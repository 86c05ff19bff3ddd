#pragma once
// Pieces the car sound routines share: the heard players, the online hold around the routines,
// and calls of the sound routines (through the lookup, so that tests can stand in for them).
#include <cstdint>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/car_sounds.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "main_a/sound_calls.hpp"

namespace gamecode::car_sounds {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
using sound::call0;
using sound::call1;
using sound::call2;
using sound::call3;
using sound::call4;
using gamecode::s16_at;

namespace routine {
inline constexpr uint32_t car_tyre_sound_update = 0x800663CC;
inline constexpr uint32_t single_loop_sound_a = 0x80066EE8;
inline constexpr uint32_t player_loop_sound_a = 0x80066F70;
inline constexpr uint32_t player_loop_sound_b = 0x80067064;
inline constexpr uint32_t single_loop_sound_b = 0x80067158;
inline constexpr uint32_t player_sound_words_clear = 0x800671E8;
inline constexpr uint32_t car_sounds_stop = 0x8006722C;
inline constexpr uint32_t player_car_sounds_update = 0x80067358;
inline constexpr uint32_t scrape_sound_stop = 0x80067AE8;
inline constexpr uint32_t impact_record_clear = 0x80067CAC;
inline constexpr uint32_t impact_sounds_clear = 0x80067D00;
inline constexpr uint32_t impact_sounds_update = 0x80067D9C;
inline constexpr uint32_t impact_detector_update = 0x80068684;
inline constexpr uint32_t impact_detectors_update = 0x80068878;
inline constexpr uint32_t car_sound_channels_silence = 0x80066298;
inline constexpr uint32_t stunt_scoring_update = 0x80065588;
inline constexpr uint32_t job_flags_schedule = 0x800641C0;
inline constexpr uint32_t engine_params_from_car = 0x800650DC;
inline constexpr uint32_t sound_emitters_update = 0x80064AE4;
inline constexpr uint32_t float_atan2 = 0x8005C8E8;
inline constexpr uint32_t vector_length = 0x80059248;
} // namespace routine

inline float now(uint8_t* rdram) { return game_float(rdram, sound::timer_game_time); }
inline uint32_t player_car(uint8_t* rdram, uint32_t p) {
    return game_byte(rdram, car_setup_record::address(p) + car_setup_record::car_index);
}
inline int32_t heard_players(uint8_t* rdram) { return s16_at(rdram, sound_player_count); }

// The online hold of the heard-player count, nested around a routine's body.
class OnlineHold {
public:
    OnlineHold(uint8_t* rdram, GameContext* ctx) : rdram_(rdram), ctx_(ctx) { vessik::online::hold_game_flag(rdram, ctx); }
    ~OnlineHold() { vessik::online::release_game_flag(rdram_, ctx_); }
    OnlineHold(const OnlineHold&) = delete;
    OnlineHold& operator=(const OnlineHold&) = delete;

private:
    uint8_t* rdram_;
    GameContext* ctx_;
};

} // namespace gamecode::car_sounds
