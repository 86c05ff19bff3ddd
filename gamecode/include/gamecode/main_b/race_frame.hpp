#pragma once
// One frame of a running race: the race clock, the speeds of the cars no player drives, the path
// movers, the human players' cars and the table-given share of computer cars (each through the
// per-car control step, which works out its own elapsed time), the race natives, the display
// snapshots and the car sounds.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(car_control_step_80075880);     // a0 car index, a1 race clock bits
GAMECODE_ROUTINE(computer_cars_step_80075C3C);   // f12 race clock
GAMECODE_ROUTINE(player_cars_step_80075DC0);     // f12 race clock
GAMECODE_ROUTINE(car_speeds_update_800763FC);
GAMECODE_ROUTINE(race_frame_step_80076578);      // f12 frame time
GAMECODE_ROUTINE(race_clock_reset_80076DD0);

namespace gamecode::race_frame {

inline constexpr uint32_t physics_dt_scale = 0x8010'C0E4u;       // f32: the race clock
inline constexpr uint32_t physics_substep_count = 0x8011'1934u;  // s16
inline constexpr uint32_t game_mode = 0x8010'C0D0u;              // s32
inline constexpr uint32_t background_race = 0x800F'AE6Cu;        // u8
inline constexpr uint32_t race_running = 0x8002'01E4u;           // u16
inline constexpr uint32_t setup_record_count = 0x8010'C162u;     // s16
inline constexpr uint32_t computer_car_list = 0x800E'7B00u;      // s16[]
inline constexpr uint32_t race_car_count = 0x800E'79B8u;         // s16
inline constexpr uint32_t car_physics_state = 0x800E'7BAAu;      // s16: next entry of the list
inline constexpr uint32_t car_physics_counter = 0x800E'7B9Au;    // s16: table row of the field
inline constexpr uint32_t drone_tick_counter = 0x800E'7B36u;     // s16: table row in use
inline constexpr uint32_t drone_tick_state = 0x800E'7BA0u;       // s16: column in use
inline constexpr uint32_t computer_step_table = 0x800C'C0E4u;    // s16 rows of 3
inline constexpr uint32_t car_sounds_on = 0x800D'042Cu;          // u8
inline constexpr uint32_t stopping_speed = 5;                    // a finishing car below it stops
inline constexpr int32_t player_car_weight = 9;                  // rows of the table a player car counts for

// Per-car control step.
inline constexpr uint32_t control_dt_max = 0x800C'F90Cu;
inline constexpr uint32_t control_dt_high = 0x800C'F910u;
inline constexpr uint32_t control_dt_min = 0x800C'F914u;
inline constexpr uint32_t control_dt_low = 0x800C'F918u;
inline constexpr uint32_t control_trim_scale = 0x800C'F91Cu;
inline constexpr uint32_t vibration_thresholds = 0x800C'4010u;   // s32[40]
inline constexpr uint32_t vibration_levels = 40;
inline constexpr uint32_t port_vibration_level = 0x800D'50E8u;   // u8 per port
inline constexpr uint32_t vibration_full = 0x8010'C160u;         // s8
inline constexpr uint32_t first_car_finish_state = 0x8011'27E3u; // s8: player record 0's finish state

namespace routine {
inline constexpr uint32_t car_control_step = 0x8007'5880u;
inline constexpr uint32_t car_place_step = 0x8007'54B4u;
inline constexpr uint32_t car_step = 0x8007'1D78u;
inline constexpr uint32_t drone_drive = 0x8007'4990u;
inline constexpr uint32_t car_sound_step = 0x8006'890Cu;
inline constexpr uint32_t car_motion_publish = 0x8006'91CCu;
inline constexpr uint32_t path_movers_step = 0x8007'5FB8u;
inline constexpr uint32_t car_tyre_sound_update = 0x8006'63CCu;
inline constexpr uint32_t car_object_contacts = 0x8006'F3C0u;
inline constexpr uint32_t car_display_snapshots_update = 0x8006'912Cu;
} // namespace routine

} // namespace gamecode::race_frame
