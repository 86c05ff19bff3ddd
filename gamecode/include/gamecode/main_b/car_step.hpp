#pragma once
// One physics step of one car: its control inputs turned into the physics inputs and brake
// torques, the wreck tests, the drivetrain, the physics driver (contacts, forces, torques and
// the integration, with the program's hooks between them) and the step's bookkeeping; and the
// snapshot of the fields that drawing and sound read.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(car_physics_driver_800706D0);  // a0 car; s0 = the car for every hook
GAMECODE_ROUTINE(car_step_80071D78);            // a0 car
GAMECODE_ROUTINE(car_inputs_apply_80071A1C);    // a0 car
GAMECODE_ROUTINE(empty_routine_80071FA0);
GAMECODE_ROUTINE(empty_routine_80071FA8);
GAMECODE_ROUTINE(argument_spill_stub_80071FB0);  // a0, a1 to their home slots at sp + 0 and sp + 4

// The display snapshot.
GAMECODE_ROUTINE(car_display_snapshot_80069004);          // a0 car
GAMECODE_ROUTINE(car_display_snapshots_update_8006912C);  // every car still racing
GAMECODE_ROUTINE(car_sounds_on_get_800691C0);             // -> v0 the switch
GAMECODE_ROUTINE(car_motion_publish_800691CC);            // a0 car index, a1 motion factor (float bits)
GAMECODE_ROUTINE(car_drive_snapshot_80069254);            // a0 car

namespace gamecode::car_step {
// Race globals.
inline constexpr uint32_t race_finished_flag = 0x8010'C0E0u;  // u8
inline constexpr uint32_t cars_hold_flag = 0x800F'AE98u;      // u8
inline constexpr uint32_t game_mode = 0x8010'C0D0u;           // s32
inline constexpr int32_t no_gear_mode = 10;                   // `game_mode` with the cars held in neutral
// Constants of the game's data (f32).
inline constexpr uint32_t finish_brake = 0x800C'F87Cu;
inline constexpr uint32_t hold_brake = 0x800C'F880u;
inline constexpr uint32_t full_brake_threshold = 0x800C'F884u;
inline constexpr uint32_t spin_direction_slope = 0x800C'F888u;
// Brake torque by wheel spin: none below 2, full from 10 on, the slope between.
inline constexpr float spin_dead_band = 2.0f, spin_full = 10.0f;
// The engine event of a manual car revving: throttle above this, |engine_speed_index| below that.
inline constexpr float rev_throttle = 0.5f;
inline constexpr int32_t rev_speed_index = 600;
} // namespace gamecode::car_step

namespace gamecode::display_snapshot {
inline constexpr uint32_t car_sounds_on = 0x800D'042Cu;        // u8
// Constants of the game's data.
inline constexpr uint32_t wheel_speed_scale = 0x800C'F738u;    // f64
inline constexpr uint32_t gauge_scale_a = 0x800C'F740u;        // f32
inline constexpr uint32_t gauge_scale_b = 0x800C'F748u;        // f64
} // namespace gamecode::display_snapshot
