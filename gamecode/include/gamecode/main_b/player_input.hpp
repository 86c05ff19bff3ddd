#pragma once
// Player input: the controller thread that reads the pads after each retrace and drives the race
// frame, the per-port and per-player input step, steering and pedals, and the game-frame input
// step with its hold counters, gear selection, response factor and game clock.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(axis_scale_clamp_80076640);        // a0 value, a1 scale bits, a2 limit bits; f0
GAMECODE_ROUTINE(player_steering_update_80076694);  // a0 car setup record, a1 car record
GAMECODE_ROUTINE(player_pedals_update_80076854);    // s0 car record, s1 car setup record
GAMECODE_ROUTINE(player_inputs_update_80076A00);
GAMECODE_ROUTINE(player_update_pair_80076D70);
GAMECODE_ROUTINE(controller_thread_80076DE0);       // game thread 5, does not return
GAMECODE_ROUTINE(frame_clock_advance_800803AC);
GAMECODE_ROUTINE(frame_clock_reset_80080488);
GAMECODE_ROUTINE(frame_clock_step_80080500);
GAMECODE_ROUTINE(player_update_a_80080524);         // a0 car record, a1 player slot record: gears
GAMECODE_ROUTINE(player_update_c_800806A4);         // a0 car record: response factor
GAMECODE_ROUTINE(players_update_80080788);
GAMECODE_ROUTINE(players_update_entry_80080B88);
GAMECODE_ROUTINE(players_restart_80080BA8);
GAMECODE_ROUTINE(players_refresh_80080BD0);

namespace gamecode::player_input {

// Car setup record (the player slot record of the input step), 40 bytes from 0x800C2140.
namespace setup {
inline constexpr uint32_t car_index = 0x00, port = 0x01;       // u8; port 5: no controller
inline constexpr uint32_t pressed = 0x02, held = 0x04, repeat = 0x06;   // u16
inline constexpr uint32_t stick_x = 0x08, stick_y = 0x09, range_x = 0x0A, range_y = 0x0B;   // s8
inline constexpr uint32_t accel_binding = 0x0C, brake_binding = 0x0E, steer_binding = 0x10;  // s16
inline constexpr uint32_t gear_up = 0x12, gear_down = 0x14, reverse = 0x16;                  // u16 masks
} // namespace setup
inline constexpr uint32_t no_port = 5;
inline constexpr int32_t start_range = 70;

// Steering and pedal constants (game data) and options.
inline constexpr uint32_t steer_range_scale = 0x800C'F948u;
inline constexpr uint32_t steer_deadzone_low = 0x800C'F94Cu;
inline constexpr uint32_t steer_deadzone_raise = 0x800C'F950u;
inline constexpr uint32_t steer_deadzone_high = 0x800C'F954u;
inline constexpr uint32_t steer_step_up = 0x800C'F958u;
inline constexpr uint32_t steer_step_down = 0x800C'F95Cu;
inline constexpr uint32_t throttle_range_scale = 0x800C'F960u;
inline constexpr uint32_t brake_range_scale = 0x800C'F964u;
inline constexpr uint32_t brake_disabled = 0x8012'5C64u;      // s8
inline constexpr uint32_t steer_sign_option = 0x800D'0171u;   // s8
inline constexpr uint32_t track_mirrored = 0x800D'0190u;      // s8

// Controller thread.
inline constexpr uint32_t cont_status = 0x8002'3030u;         // 4 x {u16 type, u8 status, u8 error}
inline constexpr uint32_t cont_pads = 0x8002'3040u;           // 4 x {u16 buttons, s8 x, s8 y, u8 error, pad}
inline constexpr uint32_t cont_bit_pattern = 0x800B'CBC8u;    // u8
inline constexpr uint32_t no_response = 0x08;
inline constexpr uint32_t port_channel = 0x8010'C150u;        // s8 per port
inline constexpr uint32_t stick_range = 0x8010'C138u;         // s8 x, s8 y per port
inline constexpr uint32_t stick_position = 0x8010'C3C8u;      // s8 x, s8 y per port
inline constexpr uint32_t port_buttons = 0x8010'C208u;        // u16 per port
inline constexpr uint32_t port_buttons_pressed = 0x8012'5AB0u;  // u16 per port
inline constexpr uint32_t retrace_queue = 0x800D'3608u;
inline constexpr uint32_t retrace_queue_slots = 0x800D'3910u;
inline constexpr uint32_t si_queue = 0x800D'2928u;
inline constexpr uint32_t si_queue_slots = 0x800D'35C8u;
inline constexpr uint32_t si_event_message = 0x800D'43B0u;    // s16 = 5
inline constexpr uint32_t si_access_queue = 0x800D'3988u;
inline constexpr uint32_t si_access_slot = 0x800D'39B4u;
inline constexpr uint32_t si_access_ready = 0x800B'CBB4u;     // u8
inline constexpr uint32_t retrace_client_list = 0x8002'30A0u;
inline constexpr uint32_t cont_requery = 0x8002'3060u;        // s8
inline constexpr uint32_t cont_skip_frame = 0x8002'3061u;     // s8
inline constexpr uint32_t controls_frozen = 0x8002'305Cu;     // u8
inline constexpr uint32_t controller_busy_ticks = 0x800D'50E0u;
inline constexpr uint32_t controller_read_start_ticks = 0x800D'4E48u;
inline constexpr uint32_t controller_read_done_ticks = 0x800D'4E70u;
inline constexpr uint32_t tick_origin = 0x8002'2FFCu;         // s32
inline constexpr uint32_t tv_type = 0x8000'0300u;             // s32: 0 PAL
inline constexpr uint32_t thread_frame_time = 0x800C'F970u;   // f32[2]: NTSC/MPAL, PAL
inline constexpr uint32_t pair_frame_time = 0x800C'F968u;     // f32[2]
inline constexpr uint32_t race_running = 0x8002'01E4u;        // u16
inline constexpr uint32_t physics_dt_scale = 0x8010'C0E4u;    // f32: the race clock
inline constexpr uint32_t player_count = 0x8010'C3E2u;        // s16
inline constexpr uint32_t race_frame_step = 0x8007'6578u;     // f12 frame time

// Game-frame input step.
inline constexpr uint32_t retrace_count = 0x8002'301Cu;       // u32: retraces of the last frame
inline constexpr uint32_t loop_counter = 0x8002'331Cu;        // u32
inline constexpr uint32_t clock_stamp = 0x8002'3024u;         // u32
inline constexpr uint32_t clock_step = 0x8002'3028u;          // f32
inline constexpr uint32_t game_clock = 0x8011'7488u;          // f32 seconds
inline constexpr uint32_t game_clock_copy = 0x8002'01E0u;     // f32
inline constexpr uint32_t step_constants = 0x800C'F9E0u;      // f32[2]: NTSC/MPAL, PAL
inline constexpr uint32_t reset_values = 0x800C'F9E8u;        // f32[2]
inline constexpr uint32_t response_threshold = 0x800C'F9F0u;
inline constexpr uint32_t response_fast_slope = 0x800C'F9F4u;
inline constexpr uint32_t response_slow_slope = 0x800C'F9F8u;
inline constexpr uint32_t last_activity = 0x800C'101Cu;       // u32
inline constexpr uint32_t restamp_request = 0x800C'1020u;     // u8
inline constexpr uint32_t input_freeze = 0x800C'1024u;        // u8 frames
inline constexpr uint32_t held_buttons = 0x8010'C208u;        // u16 per controller
inline constexpr uint32_t pending_buttons = 0x8012'5AB0u;     // u16 per controller
inline constexpr uint32_t pressed_buttons = 0x8010'C458u;     // u16 per controller
inline constexpr uint32_t repeat_buttons = 0x8010'C478u;      // u16 per controller
inline constexpr uint32_t hold_counters = 0x8012'5AD0u;       // u8[4][16]
inline constexpr uint32_t controller_flags = 0x8012'5AC4u;    // u8 per controller
inline constexpr uint32_t all_pressed = 0x8010'C43Eu, all_held = 0x8010'C448u, all_repeat = 0x8010'C450u;
inline constexpr uint32_t flagged_pressed = 0x8011'962Au, flagged_held = 0x800D'0192u, flagged_repeat = 0x8012'5A68u;
inline constexpr uint32_t background_race = 0x800F'AE6Cu;     // u8
inline constexpr uint32_t interrupt_mask_routine = 0x8000'6D00u;   // osSetIntMask
inline constexpr float clock_refresh_limit = 14400.0f;

} // namespace gamecode::player_input
