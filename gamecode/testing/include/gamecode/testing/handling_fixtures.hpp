#pragma once
// The car tables and a car type data block that a race car's handling set-up reads, in round
// figures a test can reason about (not the game's data): one car id whose row 0 and one player
// row differ in every nine-row table the set-up reads (the widened tables of boot_layouts.hpp).
//
//   write_handling(mem);                                   // car id 5, type 2
//   mem.record(car_record::address(0)).u8(0x7EA, 5).u8(0x7E8, 1);
//   run(car_handling_setup_8008DBA0, car_record::address(0));
#include <cstdint>

#include "gamecode/testing/game_memory.hpp"

namespace gamecode::testing {

struct HandlingRow {
    float weight_setting;   // table +0x0DD8
    int8_t car_class;       // +0x5210
    int8_t yaw_setting;     // +0x4DC8
    int8_t rim;             // +0x5658
    int8_t drive_split;     // +0x4980
    int8_t curve;           // +0x4538
};

struct HandlingSpec {
    uint32_t id = 5;
    uint32_t player_row = 3;   // the row of car number 2 driven by a player
    HandlingRow row0{1.0f, 9, 0, 4, 3, 1};
    HandlingRow player{1.5f, 10, -1, 7, 2, 2};
    float base_weight = 100, mass_scale = 2, setting_weight = 10, cheat_divisor = 1000;
    float gravity = 32;
    float class_base_a = 1, class_base_b = 2;
    float offset_a[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, -3};
    float offset_b[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    float axle_front = 6, axle_rear = 6, half_track = 3, height = 1;
    float wheel_radius = 2;
};

struct Handling {
    uint32_t car_type_data;   // the 236-byte block the car's type names
    uint32_t wheel_params[4];
};

// Fills the tables and constants of `spec`'s car id; car type 2 with its wheel body points
// (+-2, -1, 4) in front and (+-2, -1, -5) behind, whose z values are the axle positions the set-up
// reads (wheelbase 9); every wheel's parameters (radius, 0, 0, q 20, p 1.5, 0.8); the identity
// matrix and the reset's constants (step time 1/60, reset scale 1.25).
Handling write_handling(GameMemory& mem, const HandlingSpec& spec = {});

} // namespace gamecode::testing
