#pragma once
// Cars for fixtures of the race core: a car data record with every field the race core reads,
// and car i's car record and player record filled consistently (indices, links, identity
// orientation, step time, wheels with their curve terms), so that a test sets only the fields
// its routine is about on top.
//
//   Car car = write_car(mem, 2, {.position = {10, 0, 5}, .player = true});
//   mem.record(car.record).f32(car_record::throttle, 1.0f);
//   run(routine_under_test, car.record);
//
// The values are round figures of a mid-size car chosen for tests, not the game's data.
#include <array>
#include <cstdint>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/instance_fixtures.hpp"

namespace gamecode::testing {

struct CarDataSpec {
    Vector3 inverse_inertia{1.0f / 2000, 1.0f / 2500, 1.0f / 1000};
    std::array<float, 4> spring_rate{300, 300, 280, 280};
    float anti_roll_rate = 50;
    std::array<float, 4> bump_damping{20, 20, 18, 18};
    std::array<float, 4> rebound_damping{30, 30, 28, 28};
    float drag_coefficient = 0.25f;
    float rolling_resistance = 10;
    float rear_grip = 1;
    // Wheels 0 and 2 on the left (x < 0), 1 and 3 on the right; the front axle ahead (z > 0).
    std::array<Vector3, 4> wheel_mount{{{-2.75f, 0, 4.5f}, {2.75f, 0, 4.5f}, {-2.75f, 0, -4.0f}, {2.75f, 0, -4.0f}}};
    float final_drive = 3.5f;
    float clutch_capacity = 400;
    std::array<float, 4> torque_scale{1.2f, 1.1f, 1.0f, 1.3f};  // gear 1, gear 2, others, boost
    std::array<float, 6> gear_ratio{-3.0f, 0.0f, 3.2f, 2.1f, 1.4f, 1.0f};  // reverse, neutral, 1..4
    int16_t forward_gears = 4;
    float upshift_factor = 1.0f;
    float downshift_factor = 0.6f;
};

// Writes a car data record at `address` (1296 bytes, the rest cleared).
void write_car_data(GameMemory& mem, uint32_t address, const CarDataSpec& spec = {});
// The same in a new block of the fixture heap.
uint32_t new_car_data(GameMemory& mem, const CarDataSpec& spec = {});

struct CarSpec {
    uint32_t car_data = 0;       // 0: a new record of CarDataSpec's defaults
    Vector3 position{};
    Matrix3 orientation = identity_matrix;
    bool player = false;         // driven by a player: driver_type 2, shown in view `index`, a setup record
    uint8_t car_model = 0;
    float mass = 3000;
    float step_time = 1.0f / 60;
    float car_radius = 8;
    float crash_threshold = 100000;
    // Every wheel: radius, friction mu, cornering stiffness C (the curve terms follow from mu and
    // C), spin gain and the lateral spring and damper.
    float wheel_radius = 1.1f;
    float friction = 1.0f;
    float cornering_stiffness = 10;
    float spin_gain = 0.05f;
    float lateral_stiffness = 2000;
    float lateral_damping = 40;
};

struct Car {
    uint32_t index;
    uint32_t record;      // car_record::address(index)
    uint32_t player;      // player_record::address(index)
    uint32_t car_data;
};

// Car `index` (0..7): both records cleared and filled. The car record gets car_data, car_index
// and player_index = index, car_active, collision_enabled and drive_active 1, driver_type 2 for a
// player, orientation (and its copy), position (and the shown one), mass and collision_mass,
// step_time and inverse_step_time, car_radius, crash_threshold, the control gains 1.0, every
// wheel off the ground (`wheel_contact` 8) and the four wheel records. The player record gets
// the position, the car data's wheel mounts, view_index = index and view_count 1 for a player
// (-1 and 0 otherwise) and setup_record = the car setup record of slot `index` for a player (0
// for a computer car).
Car write_car(GameMemory& mem, uint32_t index, const CarSpec& spec = {});

// A torque table (10 rows of 12) of one value throughout, in the fixture heap.
uint32_t new_flat_torque_curve(GameMemory& mem, uint16_t value = 400);
// A torque table whose rows (throttle bands) rise evenly from 0 at a closed throttle to `full`,
// the same at every engine speed, in the fixture heap.
uint32_t new_throttle_torque_curve(GameMemory& mem, uint16_t full = 400);

// Car `index` ready for whole car steps: write_car at `at` with a box body of 6 by 10 (corners at
// x +-3, z +-5 on the body's level) over wheels hung 3 below it, an idling engine on
// `torque_curve` (the boost curve too: the rear wheels' contact kinds 1 and 2 are the boost
// kind and state) with the automatic box asked for first, the control step 1/60 s, gravity of one
// g, and its lead point and world points where the car stands.
Car write_driving_car(GameMemory& mem, uint32_t index, Vector3 at, uint32_t torque_curve);

} // namespace gamecode::testing
