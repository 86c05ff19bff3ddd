#pragma once
// One contact between two car records (two race cars, or a race car and a path mover) once a
// corner of one has entered the other's box: the special rules of the tag race and of the flag
// one car hands the other, then equal and opposite contact forces in the struck car's frame
// (with wrecks for strong blows and side damage otherwise), or a plain push apart when the cars
// overlap deeply.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 the car being stepped, a1 striker (its corner entered), a2 struck car, a3 the separation
// (a0's lead point minus the other's), sp+16 the corner in the struck car's frame (3 floats),
// sp+20 the box height used (float bits).
GAMECODE_ROUTINE(car_car_collision_8006E2A8);

namespace gamecode::car_collision {
// Race globals.
inline constexpr uint32_t last_tag_time = 0x800C'1014u;       // f32, race clock of the last tag
inline constexpr uint32_t contact_rule = 0x8011'9628u;        // u8: 1 every contact wrecks, 2 those with a player's car
// Constants of the game's data: the x force of a corner by the side, per squared distance.
inline constexpr uint32_t side_factor_right = 0x800C'F7F4u;   // f32
inline constexpr uint32_t side_factor_left = 0x800C'F7F8u;    // f32

inline constexpr int32_t tag_race_kind = 2;
inline constexpr int32_t tag_game_mode = 3;
inline constexpr float tag_grace = 2.0f;                      // seconds between two tags
inline constexpr uint32_t tag_sound = 83;
inline constexpr float velocity_factor = 2000.0f, vertical_velocity_factor = 100.0f;
inline constexpr float least_force = 4000.0f;                 // along z and x, away from the corner
} // namespace gamecode::car_collision
