#pragma once
// What a car's wheels stand on and what its body corners touch, once per physics step: each
// wheel probes the floor under its point and moves its suspension; each body point pushes the
// whole car out of the surfaces it has sunk into and turns its velocity into a contact force.
// Surfaces that destroy a car wreck it. The car record's fields are in car_record.hpp.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 car: the four wheels and body points, then the car-object contacts.
GAMECODE_ROUTINE(car_wheel_contacts_800703EC);
// a0 car, a1 wheel point, a2 local point out (3 floats), a3 contact kind out (s32), sp+16 frame
// out, sp+20 wheel index.
GAMECODE_ROUTINE(wheel_ground_probe_8006F704);
// a0 car, a1 body point, a2 previous body point (0 none; receives the point), a3 its world
// velocity, sp+16 index.
GAMECODE_ROUTINE(body_point_contact_8006FC94);
// a0 vector, a1 3x3 matrix -> f0 = the vector's dot product with the matrix's row 1.
GAMECODE_ROUTINE(vector_dot_row1_8006FC64);

namespace gamecode::wheel_contacts {
// Constants of the game's data.
inline constexpr uint32_t wheel_floor_bias_x = 0x800C'F80Cu;  // f32, as the ground probe's
inline constexpr uint32_t wheel_floor_bias_z = 0x800C'F810u;
inline constexpr uint32_t body_floor_bias_x = 0x800C'F814u;
inline constexpr uint32_t body_floor_bias_z = 0x800C'F818u;
inline constexpr uint32_t contact_factor_side = 0x800C'F81Cu;      // f32, x and z of plain surfaces
inline constexpr uint32_t contact_factor_normal = 0x800C'F820u;    // f32, y of plain surfaces
inline constexpr uint32_t contact_factor_one_sided_z = 0x800C'F824u;
inline constexpr uint32_t contact_factor_one_sided_x = 0x800C'F828u;
inline constexpr uint32_t contact_factor_one_sided_y = 0x800C'F82Cu;
inline constexpr uint32_t upright_limit = 0x800C'F830u;            // f64, orientation row 1 y
inline constexpr uint32_t forward_push_limit = 0x800C'F838u;       // f32
inline constexpr uint32_t no_floor_frame = 0x800C'A27Cu;           // f32[9], the identity
// The polygon index arrays on the probes' frames (records_redirect_slot compares them) and the
// contact normal body_point_contact keeps for contact_rumble.
inline constexpr uint32_t wheel_probe_array = 164;   // slot 1
inline constexpr uint32_t body_point_array = 244;    // slot 2
inline constexpr uint32_t body_point_frame = 0xA4;   // row 1 (the normal) at sp + 0xB0..0xB8
// Contact kinds and materials the probe writes.
inline constexpr int32_t kind_no_floor = 1;
inline constexpr int32_t kind_off_ground = 8;
inline constexpr float no_floor_depth = 200.0f;      // a virtual floor this far under the wheel
inline constexpr float suspension_limit = 3.0f;
inline constexpr float travel_rate_limit = 40.0f;
inline constexpr float probe_lower_bound = -5.0f;
inline constexpr float contact_height = 0.25f;       // a body point nearer than this touches
inline constexpr float body_reach = 3.75f;
inline constexpr float body_bound_flat = 5.0f;
inline constexpr float one_sided_tilt = -3.5f;
inline constexpr float wreck_depth = 0.25f;
inline constexpr uint32_t wreck_sound = 111;
} // namespace gamecode::wheel_contacts
