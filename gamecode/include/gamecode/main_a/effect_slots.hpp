#pragma once
// Effect slots: the 28-byte records that drive short-lived and per-car visual steps. A slot names
// an instance, a car and a step routine; pooled slots move between the free list and the active
// list (the race core walks the active list every frame), and every car's player record holds
// eighteen more that the race core's slot runner calls (player_record.hpp). This header gives
// the slot layout, the pool, and the pool's own steps: release, frame animation and puffs.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 slot, a1 low byte: unlink from the active list first. Hides the instance, ends the slot and
// pushes it on the free list (also without unlink: kept).
GAMECODE_ROUTINE(effect_slot_release_8005ACC8);
// a0 slot, a1 enable (s16): a puff's move, growth and fade; releases itself when its age ends.
GAMECODE_ROUTINE(puff_step_8005AEA4);
// a0 slot, a1 enable (s16): fifteen models at a fixed rate of race time, then hidden.
GAMECODE_ROUTINE(frame_animation_step_8005B7FC);
// -> v0 a cleared slot taken from the free list (not yet active), 0 when none is free.
GAMECODE_ROUTINE(effect_slot_alloc_8005E7EC);
// a0 slot: pushed on the active list.
GAMECODE_ROUTINE(effect_slot_activate_8005E638);

namespace gamecode::effect_slot {

inline constexpr uint32_t size = 28;
inline constexpr uint32_t next_slot = 0x00;   // u32: next slot of the active or free list, 0 at the end
inline constexpr uint32_t frame = 0x04;       // s32 frame or age (the wheel step keeps its spin angle, f32)
inline constexpr uint32_t instance = 0x08;    // s32 instance (a polygon record's address for shadow and marker)
inline constexpr uint32_t car = 0x0C;         // s32; several steps read the low half at +0x0E
inline constexpr uint32_t car_half = 0x0E;    // s16
inline constexpr uint32_t slot_data = 0x10;   // u32, the step's own
inline constexpr uint32_t last_time = 0x14;   // f32, race clock at the last step
inline constexpr uint32_t callback = 0x18;    // u32 step routine, 0 once the slot has ended

// Puff `slot_data`: bits 0..15 base model number (signed), 16 short life, 17..19 phase, 20..23 kind.
inline constexpr uint32_t puff_short_life = 0x1'0000;
inline constexpr uint32_t puff_phase_shift = 17;
inline constexpr uint32_t puff_kind_shift = 20;

} // namespace gamecode::effect_slot

namespace gamecode::effect_pool {

inline constexpr uint32_t active_list = 0x8011'244Cu;     // u32 first active slot
inline constexpr uint32_t free_list = 0x8011'2454u;       // u32 first free slot
inline constexpr uint32_t active_count = 0x8011'2494u;    // s16
inline constexpr uint32_t count_mark = 0x8024'0642u;      // s16

inline constexpr uint32_t timer_game_time = 0x8011'7488u;           // f32, the race clock
inline constexpr uint32_t animation_frame_models = 0x8010'D1ECu;    // s16 x 15
inline constexpr uint32_t animation_frame_count = 15;
inline constexpr uint32_t animation_interval = 0x800C'F4C8u;        // f32
inline constexpr uint32_t model_id_table = 0x8010'C480u;            // s16 per model number
inline constexpr uint32_t texture_id_table = 0x8011'3F40u;          // s16 per texture number

// Puffs.
inline constexpr uint32_t puff_frame_by_age = 0x800C'F364u;   // s8 x 32
inline constexpr uint32_t puff_lifetime = 0x800C'F498u;       // f32, phase 5
inline constexpr uint32_t puff_growth = 0x800C'F49Cu;         // f32, scale factor per step
inline constexpr uint32_t puff_speed_unit = 0x800C'F4A0u;     // f32
inline constexpr uint32_t puff_boost_factor = 0x800C'F4A8u;   // f64
inline constexpr uint32_t puff_distance_step = 0x800C'F4B0u;  // f32
inline constexpr uint32_t puff_distance_base = 0x800C'F4B8u;  // f64
inline constexpr uint32_t puff_rise = 0x800C'F4C0u;           // f32
inline constexpr uint32_t puff_fade = 0x800C'F4C4u;           // f32
inline constexpr uint32_t car_followers = 0x800D'4B10u;       // f32 per car, kept by the slot runner
inline constexpr uint32_t view0_camera = 0x800E'79D0u;        // camera record of view 0
inline constexpr uint32_t puff_angle = 0x0DC;                 // f32 in the player record
inline constexpr uint32_t body_slot_instance = 0x2EC;         // s32 in the player record: the body

} // namespace gamecode::effect_pool
