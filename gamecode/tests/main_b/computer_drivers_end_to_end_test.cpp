// A computer car on a four-lane loop, ten seconds of steps: the driver's throttle, brake and
// steering move a plain kinematic car (a stand-in for the car's physics step), and the driver
// has to keep it on its lanes without asking for a respawn, moving over to the lane it prefers.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_b/wrecks.hpp"
#include "main_b/drone_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace ds = gamecode::drone_state;
namespace k = gamecode::computer_drivers;

namespace {

constexpr float dt = 1.0f / 60;

// The car moved by its pedals and steering: speed from throttle, brake and drag, the heading
// turning with the steering at a rate that grows with speed; the records the driver reads
// (position, lead point, world velocity, speed, both orientations) written back.
struct KinematicCar {
    float heading = 0;  // about y, 0 facing +z, positive turning toward +x
    float speed = 40;

    void step(GameMemory& mem, uint32_t car) {
        const float throttle = mem.f32(car + cr::throttle_input), brake = mem.f32(car + cr::brake_input);
        speed = std::max(0.0f, speed + (throttle * 30 - brake * 60 - 0.2f * speed) * dt);
        heading += mem.f32(car + cr::steer_input) * speed / 25 * dt;
        const float s = std::sin(heading), c = std::cos(heading);
        const float x = mem.f32(car + cr::position) + s * speed * dt;
        const float z = mem.f32(car + cr::position + 8) + c * speed * dt;
        mem.record(car)
            .floats(cr::position, {x, 0, z})
            .floats(cr::lead_point, {x, 0, z})
            .floats(cr::world_velocity, {s * speed, 0, c * speed})
            .f32(cr::speed, speed)
            .floats(cr::orientation, {c, 0, -s, 0, 1, 0, s, 0, c})
            .floats(cr::orientation_copy, {c, 0, -s, 0, 1, 0, s, 0, c});
    }
};

TEST_F(DroneTest, AComputerCarFollowsAFourLaneLoopAndMovesToItsPreferredLane) {
    // Lanes of radius 80, 88, 96 and 104, forty points each, speed code 80.
    write_route_tables(mem, loop_lanes(80, 40, 80));
    const Car car = write_car(mem, 0, {.position = {88, 0, 0}});
    mem.record(car.record).f32(cr::drone_speed_factor, 1.0f).u16(cr::speed_frozen, 1).u16(cr::control_mode, uint16_t(-2));
    mem.record(state(car)).u16(ds::respawn_lane, 1).u16(ds::respawn_lane_point, 0).u16(ds::node_lane_point, uint16_t(-1)).u16(ds::preferred_lane, 2);
    mem.put_u8(k::car_slot_count, 1);
    mem.put_u16(k::drone_turn_count, 1);
    mem.put_u16(k::drone_turn_list, 0);
    mem.put_u16(k::drone_path_node_index, uint16_t(-1));

    KinematicCar model;
    model.step(mem, car.record);  // the records of its first position
    int lane_points_passed = 0, changed_at = -1;
    float worst_lateral_late = 0;
    for (int n = 0; n < 600; ++n) {
        SCOPED_TRACE(n);
        mem.put_f32(wrecks::timer_game_time, float(n) * dt);
        const int16_t lane = mem.s16(state(car) + ds::respawn_lane), point = mem.s16(state(car) + ds::respawn_lane_point);
        run(drone_drive_80074990, car.record);
        ASSERT_EQ(mem.s16(car.record + cr::respawn_request), 0);
        if (mem.s16(state(car) + ds::respawn_lane) == 2 && changed_at < 0) {
            changed_at = n;
        }
        if (mem.s16(state(car) + ds::respawn_lane) == lane && mem.s16(state(car) + ds::respawn_lane_point) == (point + 1) % 40) {
            ++lane_points_passed;
        }
        if (n >= 180) {
            worst_lateral_late = std::max(worst_lateral_late, std::abs(mem.f32(state(car) + ds::lateral)));
        }
        model.step(mem, car.record);
    }
    // The first lane choice comes after half a second, and the car stays on the lane it prefers.
    EXPECT_EQ(changed_at, 31);
    EXPECT_EQ(mem.s16(state(car) + ds::respawn_lane), 2);
    EXPECT_LT(worst_lateral_late, 4.0f);
    EXPECT_GT(lane_points_passed, 40);  // more than a lap
    const float radius = std::hypot(mem.f32(car.record + cr::position), mem.f32(car.record + cr::position + 8));
    EXPECT_NEAR(radius, 96, 4);
}

} // namespace
