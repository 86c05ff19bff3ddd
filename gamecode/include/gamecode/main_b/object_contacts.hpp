#pragma once
// A car against the solid things that are not collision polygons, after its wheel and body-point
// contacts: upright scenery objects (vertical cylinders pushed against with a fixed step and a
// contact force), the path movers' boxes and the other race cars' boxes (a corner that enters
// one goes to the car-car collision response).
#include <cstdint>

#include "gamecode/main_b/path_movers.hpp"
#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(car_object_contacts_8006F3C0);     // a0 car
GAMECODE_ROUTINE(car_scenery_contacts_8006EF94);    // a0 car
GAMECODE_ROUTINE(car_mover_contacts_8006EC78);      // a0 car
// a0 car, a1 point in that car's frame, a2 height limit (float bits) -> v0 1 inside (bounds included).
GAMECODE_ROUTINE(car_point_in_box_8006EBC8);
GAMECODE_ROUTINE(vector_flatten_normalize_8006EF28);  // a0 vector: y = 0, (x, z) unit -> f0 the new z
GAMECODE_ROUTINE(hypot2_8006EF10);                    // f12, f14 -> f0 = sqrt(f12^2 + f14^2)

namespace gamecode::object_contacts {
// Scenery object groups: 20-byte records (+0 f32[3] centre, +12 f32 squared radius, +16 u8 first
// object, 255 none), objects chained by index (255 ends), object i's record through the table.
inline constexpr uint32_t scenery_group_count = 0x8010'F800u;  // s32
inline constexpr uint32_t scenery_groups = 0x8010'F968u;
inline constexpr uint32_t scenery_group_size = 20;
inline constexpr uint32_t group_centre = 0, group_radius_sq = 12, group_first = 16;
inline constexpr uint32_t scenery_object_table = 0x8010'D3B8u;  // u32[]
inline constexpr uint32_t scenery_object_next = 0x8010'F248u;   // u8[]
inline constexpr uint32_t object_radius = 16, object_height = 32, object_base = 52;
inline constexpr uint8_t chain_end = 255;
// Race switches: no car-car or mover contacts for race kind 3, nor while the byte is set unless
// the kind is 2.
inline constexpr uint32_t race_kind = 0x8010'C3E8u;             // s32
inline constexpr uint32_t contacts_off = 0x8011'249Au;          // u8
// Constants of the game's data.
inline constexpr uint32_t group_reach_margin = 0x800C'F7FCu;    // f32
inline constexpr uint32_t scenery_normal_factor = 0x800C'F800u; // f32
inline constexpr uint32_t scenery_tangent_factor = 0x800C'F804u;
inline constexpr uint32_t scenery_push = 0x800C'F808u;          // f32, the step out of an object
inline constexpr uint32_t contact_frame_row2 = 0x800C'A2ACu;    // f32[3]
inline constexpr float car_box_height = 5.0f;
inline constexpr float box_floor = -1.0f;
inline constexpr float mover_reach = 72.0f, mover_box_height = 18.0f;
} // namespace gamecode::object_contacts
