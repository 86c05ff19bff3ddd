#pragma once
// Track props: scenery objects with an instance, a place and a trigger that the race core calls
// while a car's view is near an armed prop. Triggers start effects (pooled effect slots whose
// step animates the prop) and sounds; item props record who found them in the track item bits.
//
// Order of use: the race core calls a prop's trigger (a0 prop, a1 view or car); the trigger
// takes a slot (effect_slot_alloc), fills it and puts it on the active list; the race core then
// calls the slot's step every frame (a0 slot, a1 1) until the step releases it.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// --- Prop effects and sounds ------------------------------------------------------------------------
GAMECODE_ROUTINE(prop_sound_play_8005E388);           // a0 prop, a1 view (s16)
GAMECODE_ROUTINE(instance_parent_find_8005E650);      // a0 instance (s16) -> v0 parent, -1 none
GAMECODE_ROUTINE(prop_position_to_local_8005E710);    // a0 prop
// a0 prop, a1 view -> v1 slot, 0 when no slot was free (the prop stays armed).
GAMECODE_ROUTINE(prop_effect_start_8005E870);         // places the instance
GAMECODE_ROUTINE(prop_effect_start_static_8005F9D8);  // leaves the instance where it is
GAMECODE_ROUTINE(prop_effect_start_b_8005FCD4);       // the same
GAMECODE_ROUTINE(prop_effect_start_oriented_8005FD90);  // turned to the player's direction of travel
GAMECODE_ROUTINE(empty_routine_a_8005E908);
GAMECODE_ROUTINE(empty_routine_b_8005E910);

// --- Track item bits ------------------------------------------------------------------------------
GAMECODE_ROUTINE(item_bits_all_found_8005F00C);  // a0 item -> v0 1 when every player has it
GAMECODE_ROUTINE(item_bit_set_8005F418);         // a0 item, a1 player

// --- Prop triggers (a0 prop, a1 view; the wreck touch takes a car) ----------------------------------
GAMECODE_ROUTINE(prop_wreck_touch_8005EF74);
GAMECODE_ROUTINE(prop_knock_off_8005ED38);
GAMECODE_ROUTINE(prop_item_collect_8005F508);
GAMECODE_ROUTINE(prop_group_trigger_8005FA48);

// --- Prop steps (a0 slot, a1 run flag) ---------------------------------------------------------------
GAMECODE_ROUTINE(prop_frames_once_step_8005E918);
GAMECODE_ROUTINE(prop_fly_step_8005EC14);
GAMECODE_ROUTINE(prop_item_fly_step_8005F118);
// s1 slot, a0 run, a1 reset flag, f12 rate selector (0.0: one frame per call) -> v0 1 released.
GAMECODE_ROUTINE(prop_frame_step_8005F718);
GAMECODE_ROUTINE(prop_frame_step_a_8005F8AC);
GAMECODE_ROUTINE(prop_frame_step_b_8005FD3C);
GAMECODE_ROUTINE(prop_frame_step_timed_8005FB70);
GAMECODE_ROUTINE(prop_frames_reverse_step_8005F900);
GAMECODE_ROUTINE(prop_turn_step_8005FAE0);
GAMECODE_ROUTINE(prop_frames_until_step_8005FC08);
GAMECODE_ROUTINE(item_hover_position_8005F0DC);  // a0 three floats out

namespace gamecode::prop_record {

inline constexpr uint32_t next = 0x00;            // u32 next prop of the node list
inline constexpr uint32_t instance = 0x06;        // s16 (low half of the word at 0x04)
inline constexpr uint32_t matrix = 0x08;          // f32[9]
inline constexpr uint32_t position = 0x2C;        // f32[3], world
inline constexpr uint32_t velocity = 0x38;        // f32[3]
inline constexpr uint32_t turn = 0x44;            // f32[3] radians per step about x, y, z
inline constexpr uint32_t frame_toggle = 0x50;    // s16
inline constexpr uint32_t current_model = 0x52;   // s16 model number shown now
inline constexpr uint32_t view_radius = 0x54;     // f32
inline constexpr uint32_t trigger = 0x58;         // u32 game address
inline constexpr uint32_t step = 0x5C;            // u32 game address of the effect's step
inline constexpr uint32_t armed = 0x60;           // u8
inline constexpr uint32_t first_model = 0x62;     // s16 model number of the first frame
inline constexpr uint32_t frame_count = 0x64;     // s16 frames, or steps left
inline constexpr uint32_t node = 0x66;            // s16 node (group), or item state
inline constexpr uint32_t item_state = 0x66;
inline constexpr uint32_t item_number = 0x68;     // s16

} // namespace gamecode::prop_record

namespace gamecode::track_props {

inline constexpr uint32_t slot_surface_records = 0x800D'9C18u;  // 9 bytes per player; 8 lets props act
inline constexpr uint32_t slot_surface_size = 9;
inline constexpr uint8_t surface_props_on = 8;
inline constexpr uint32_t background_race = 0x800F'AE6Cu;       // u8
inline constexpr uint32_t prop_sound_codes = 0x800C'B090u;      // u16 per sound kind
inline constexpr uint32_t rest_orientation = 0x800C'A27Cu;      // f32[9]
inline constexpr uint32_t instance_prop_bit = 0x8000;            // instance flag cleared when a prop moves

inline constexpr uint32_t node_array = 0x800D'8FC0u;            // 52-byte node records (the program's own block replaces it)
inline constexpr uint32_t node_size = 52;
inline constexpr uint32_t node_records = 130;                    // the program's block
inline constexpr uint32_t node_prop_list = 0x2C;                 // u32 first prop

inline constexpr uint32_t vanish_props = 0x8010'C167u;          // u8: knocked props vanish
inline constexpr uint32_t fly_accel = 0x800C'E168u;             // f32[3]
inline constexpr uint32_t fly_factor = 0x800C'F688u;            // f32
inline constexpr uint32_t item_fly_accel = 0x800C'E15Cu;        // f32[3]
inline constexpr uint32_t item_fly_factor = 0x800C'F694u;       // f32
inline constexpr uint32_t knock_turn_x = 0x800C'F68Cu;          // f32
inline constexpr uint32_t knock_turn_y = 0x800C'F690u;          // f32
inline constexpr uint32_t rising_item_speed = 0x800C'F698u;     // f32, items of model 1878
inline constexpr uint32_t rising_item_turn_y = 0x800C'F69Cu;    // f32
inline constexpr uint32_t item_turn_x = 0x800C'F6A0u;           // f32
inline constexpr uint32_t item_turn_y = 0x800C'F6A4u;           // f32
inline constexpr uint32_t hover_point = 0x800D'50A4u;           // f32[3], item 15 of track 3

inline constexpr int16_t sounding_wreck_model = 1911;
inline constexpr int16_t rising_item_model = 1878;
inline constexpr int16_t last_frame_model = 1851;

// Track item bits.
inline constexpr uint32_t profile_slot_map = 0x8011'74F0u;      // s16 per profile slot, -1 none
inline constexpr uint32_t guest_item_bits = 0x800C'1DBCu;       // u16 per track
inline constexpr uint32_t profile_item_bits = 0x18;              // u16 per track in a profile's data
inline constexpr uint32_t track_number = 0x8010'C3F0u;          // u8
inline constexpr uint32_t player_count = 0x8010'C3E2u;          // s16
inline constexpr uint32_t race_kind = 0x8010'C3E8u;             // s32; 3 records nothing

} // namespace gamecode::track_props
