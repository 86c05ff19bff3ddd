#pragma once
// The player record (the car object record of the drawing side): one 852-byte record per car
// of a race, eight of them from 0x801124A0. Record i belongs to the car whose `car_index` is i;
// the respawn and computer-driver code reach it through the car's `player_index`.
//
// Offsets only, read and written through the game-memory accessors; big-endian game values.
#include <cstdint>

namespace gamecode::player_record {

inline constexpr uint32_t base = 0x8011'24A0u;
inline constexpr uint32_t size = 852;
inline constexpr uint32_t count = 8;
constexpr uint32_t address(uint32_t player) { return base + size * player; }

// --- Where the car stands and what its sprites and wheels hang on (world or car frame) ---------
inline constexpr uint32_t player_position = 0x000;   // f32[3], world
inline constexpr uint32_t motion = 0x00C;            // f32[3]
inline constexpr uint32_t paint_scroll_a = 0x024;    // f32, read by the paint-parts scroll
inline constexpr uint32_t paint_scroll_b = 0x03C;    // f32
inline constexpr uint32_t paint_scroll_c = 0x044;    // f32
inline constexpr uint32_t ground_corners = 0x06C;    // f32[3][4], world; corner k at + 12 k
inline constexpr uint32_t sprite_direction = 0x09C;  // f32[3]
inline constexpr uint32_t wheel_mounts = 0x0A8;      // f32[3][4], car frame; wheel w at + 12 w
inline constexpr uint32_t sprite_anchor_a = 0x0C0;   // f32[3]
inline constexpr uint32_t sprite_anchor_b = 0x0CC;   // f32[3]

// --- Drawing and damage state -------------------------------------------------------------------------
inline constexpr uint32_t bump_strength = 0x0E0;     // s16
inline constexpr uint32_t state_bits = 0x0E4;        // u32 (bits below)
inline constexpr uint32_t input_block = 0x0EA;       // u8: 1 = throttle zeroed, loops silenced
inline constexpr uint32_t body_instance = 0x0F0;     // s32, record 0 only: front-end body instance

// Bits of `state_bits`; the damage level of zone k sits in the bits of the mask at
// 0x800CE188 + 4 k, shifted right by the byte at 0x800CE180 + k.
inline constexpr uint32_t state_blink = 0x8;
inline constexpr uint32_t state_substitute = 0x10;   // the body is drawn as model 22
inline constexpr uint32_t state_side_a_sprite = 0x80;
inline constexpr uint32_t state_side_b_sprite = 0x100;
inline constexpr uint32_t state_centre_sprite = 0x800;
inline constexpr uint32_t state_braking = 0x1000;
inline constexpr uint32_t damage_zone_masks = 0x800C'E188u;
inline constexpr uint32_t damage_zone_shifts = 0x800C'E180u;

// --- Effect slots: eighteen 28-byte slots (the slot layout of the effect slot pool) ------------------
inline constexpr uint32_t effect_slots = 0x108;
inline constexpr uint32_t effect_slot_size = 28;
inline constexpr uint32_t effect_slot_count = 18;
constexpr uint32_t effect_slot(uint32_t k) { return effect_slots + effect_slot_size * k; }
// Slots 2..4 the car effect sprites, 11..15 the panel steps, 16 the paint-parts step.
inline constexpr uint32_t first_sprite_slot = 2;
inline constexpr uint32_t first_panel_slot = 11;
inline constexpr uint32_t paint_parts_slot = 16;

// --- Computer driver, race state and views ----------------------------------------------------------
inline constexpr uint32_t drone_state = 0x30C;       // 44 bytes, the computer-driver state
inline constexpr uint32_t respawn_clock = 0x32C;     // inside drone_state, shared with the respawn
inline constexpr uint32_t respawn_lane_point = 0x330;
inline constexpr uint32_t node_lane_point = 0x332;
inline constexpr uint32_t respawn_lane = 0x334;
inline constexpr uint32_t drone_state_size = 44;
inline constexpr uint32_t wreck_state = 0x342;       // u8: 2 while wrecked
inline constexpr uint32_t finish_state = 0x343;      // s8: 0/1 driven, 2 or more stopped for good
inline constexpr uint32_t wind_shelter = 0x344;      // s8
inline constexpr uint32_t view_index = 0x347;        // s8: the view that shows the car, negative none
inline constexpr uint32_t view_count = 0x348;        // s8
inline constexpr uint32_t no_shadow = 0x349;         // u8
inline constexpr uint32_t pass_flag = 0x34A;         // u8
inline constexpr uint32_t setup_record = 0x350;      // u32: the car setup record, 0 for a computer car

inline constexpr int32_t wrecked_state = 2;
inline constexpr int32_t stopped_for_good = 2;       // `finish_state` from which the car is left alone

} // namespace gamecode::player_record

// The car setup record of a human player (40 bytes per player slot from 0x800C2140); the player
// record's `setup_record` points to it. Its fields belong to the controller code.
namespace gamecode::car_setup_record {
inline constexpr uint32_t base = 0x800C'2140u;
inline constexpr uint32_t size = 40;
constexpr uint32_t address(uint32_t slot) { return base + size * slot; }
inline constexpr uint32_t slot_count = 0x8010'C3E2u;  // s16: human players

inline constexpr uint32_t car_index = 0x00;     // u8: the player's car
inline constexpr uint32_t port = 0x01;          // u8: controller port
inline constexpr uint32_t buttons = 0x1C;       // u16: buttons pressed
inline constexpr uint32_t horn_mask = 0x1E;     // u16: the horn button
inline constexpr uint32_t tag_it = 0x21;        // u8: nonzero for the car that is it in the tag race
inline constexpr uint32_t save_record = 0x24;   // u32: the player's save record
} // namespace gamecode::car_setup_record
