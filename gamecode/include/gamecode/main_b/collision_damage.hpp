#pragma once
// Two helpers of the car contacts: the fixed push that parts two touching cars, and the damage
// of the struck side (a small level field per side in `status_flags`).
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 car A, a1 and a2 the pair (one of them A), a3 vector from the other car towards A.
GAMECODE_ROUTINE(car_pair_push_8006B96C);
// a0 car, a1 side 0..3 or negative (from the force's quadrant); a blow from above is side 4.
GAMECODE_ROUTINE(car_collision_damage_8006B730);

namespace gamecode::collision_damage {
// Tables and constants of the game's data.
inline constexpr uint32_t damage_shift = 0x800C'E180u;          // u8[5]: bit position of side k's field
inline constexpr uint32_t damage_mask = 0x800C'E188u;           // u32[5]
inline constexpr uint32_t damage_threshold = 0x800C'F78Cu;      // f32: smallest squared force that damages
inline constexpr uint32_t push_min_distance_sq = 0x800C'F790u;  // f32
inline constexpr uint32_t push_fallback = 0x800C'F794u;         // f32: x of the push of cars on one spot
inline constexpr uint32_t push_strength = 0x800C'F798u;         // f32
// The game's switches that spare the cars driven by players.
inline constexpr uint32_t no_damage_a = 0x8011'9634u;           // u8
inline constexpr uint32_t no_damage_b = 0x8011'CDB0u;           // u8

inline constexpr uint32_t side_from_above = 4;
} // namespace gamecode::collision_damage
