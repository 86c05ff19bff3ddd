// The rigid-body step of a car: accelerations, the velocity step with its overspeed and rest
// rules, and the body step with its renormalisation, lift and world points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gamecode/main_b/rigid_body.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::rigid_body;

namespace {

// Rows x, y, z of a car pitched about its x axis by the angle of (s, c) = (0.6, 0.8).
const Matrix3 pitched{1, 0, 0, 0, 0.8f, 0.6f, 0, -0.6f, 0.8f};

class RigidBodyTest : public RaceCoreTest {
protected:
    Car car(uint32_t index = 0, Matrix3 orientation = identity_matrix) {
        return write_car(mem, index, {.orientation = orientation, .step_time = 0.5f});
    }
    std::vector<float> v3(uint32_t address) { return mem.floats(address, 3); }
    void put(uint32_t address, Vector3 v) { mem.put_floats(address, {v[0], v[1], v[2]}); }
};

TEST_F(RigidBodyTest, AccelerationsComeFromTheSumsThroughMassAndInertia) {
    Car c = car();
    put(c.record + cr::force, {300, -600, 960});
    put(c.record + cr::torque, {200, 500, -100});
    run(car_accel_compute_80069A54, c.record);
    const float scale = race_core::accel_scale / 3000.0f;
    EXPECT_EQ(v3(c.record + cr::accel), (std::vector<float>{300 * scale, -600 * scale, 960 * scale}));
    expect_near(v3(c.record + cr::angular_accel), {0.1f, 0.2f, -0.1f}, 1e-7f);
}

TEST_F(RigidBodyTest, AMasslessCarDividesAsFloatsDoInsteadOfTrapping) {
    Car c = car();
    mem.put_f32(c.record + cr::mass, 0);
    put(c.record + cr::force, {300, -600, 0});
    run(car_accel_compute_80069A54, c.record);
    const std::vector<float> accel = v3(c.record + cr::accel);
    EXPECT_EQ(accel[0], INFINITY);
    EXPECT_EQ(accel[1], -INFINITY);
    EXPECT_TRUE(std::isnan(accel[2])) << "0 x infinity";
}

TEST_F(RigidBodyTest, VelocityStepWithOverspeedDampingAndTheRestRules) {
    const Matrix3 on_roof{-1, 0, 0, 0, -1, 0, 0, 0, 1};
    const Matrix3 on_side{1, 0, 0, 0, -0.5f, 0.866f, 0, -0.866f, -0.5f};
    struct Case {
        const char* name;
        Matrix3 orientation;
        Vector3 velocity, accel, spin;
        float brake = 0;
        bool finished = false;
        float stored_speed = 0;
        Vector3 expected_velocity, expected_spin;
        float expected_speed;
    };
    // dt = 0.5; every case has an angular acceleration of (0.2, 0, 0) unless it rests.
    const Case cases[] = {
        {"cruising", identity_matrix, {0, 0, 100}, {0, 0, 10}, {0, 1, 0}, 0, false, 0, {0, 0, 105}, {0.1f, 1, 0}, 105},
        {"over 300: damped, no angular step", identity_matrix, {0, 0, 300}, {0, 0, 10}, {0, 1, 0}, 0, false, 0,
         {0, 0, 305 * race_core::overspeed_damping}, {0, 1, 0}, 305},
        {"at 300: not damped", identity_matrix, {0, 0, 295}, {0, 0, 10}, {0, 1, 0}, 0, false, 0, {0, 0, 300}, {0.1f, 1, 0}, 300},
        {"finished: stored speed decides", identity_matrix, {10, 0, 100}, {0, 0, 0}, {0, 0, 0}, 0.6f, true, 2,
         {0, 0, 0}, {0.1f, 0, 0}, 2},
        {"slow and braking", identity_matrix, {1, 0.5f, 2}, {0, 0, 0}, {0, 0, 0}, 0.6f, false, 0, {0, 0.5f, 0}, {0.1f, 0, 0},
         std::sqrt(5.25f)},
        {"slow without brakes", identity_matrix, {1, 0, 2}, {0, 0, 0}, {0, 0, 0}, 0.4f, false, 0, {1, 0, 2}, {0.1f, 0, 0},
         std::sqrt(5.0f)},
        {"slow on the roof, slow spin", on_roof, {1, 0, 2}, {0, 0, 0}, {0.2f, 0, 0}, 0, false, 0, {0, 0, 0}, {0, 0, 0},
         std::sqrt(5.0f)},
        {"slow on the roof, fast spin", on_roof, {1, 0, 2}, {0, 0, 0}, {0.5f, 0, 0}, 0, false, 0, {0, 0, 0}, {0.6f, 0, 0},
         std::sqrt(5.0f)},
        {"slow on its side", on_side, {1, 0, 2}, {0, 0, 0}, {0.2f, 0, 0}, 0, false, 0, {0, 0, 0}, {0.3f, 0, 0},
         std::sqrt(5.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car car0 = car(0, c.orientation);
        put(car0.record + cr::local_velocity, c.velocity);
        put(car0.record + cr::accel, c.accel);
        put(car0.record + cr::angular_velocity, c.spin);
        put(car0.record + cr::angular_accel, {0.2f, 0, 0});
        mem.put_f32(car0.record + cr::brake, c.brake);
        mem.put_f32(car0.record + cr::speed, c.stored_speed);
        mem.put_u8(car0.player + pr::finish_state, c.finished ? 2 : 0);
        run(car_velocity_integrate_800697D0, car0.record);
        expect_near(v3(car0.record + cr::local_velocity), {c.expected_velocity[0], c.expected_velocity[1], c.expected_velocity[2]});
        expect_near(v3(car0.record + cr::angular_velocity), {c.expected_spin[0], c.expected_spin[1], c.expected_spin[2]});
        EXPECT_FLOAT_EQ(mem.f32(car0.record + cr::speed), c.expected_speed);
    }
}

TEST_F(RigidBodyTest, LiftResetsOnlyWheelsWithANewLargestExcess) {
    struct Case {
        std::array<float, 4> heights, expected;
        float lift;
    };
    const Case cases[] = {
        {{0.7f, 0.6f, 0.5f, 0.5f}, {0.5f, 0.6f, 0.5f, 0.5f}, 0.2f},
        {{0.6f, 0.7f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, 0.2f},
        {{0.5f, 0.4f, 0.0f, 0.5f}, {0.5f, 0.4f, 0.0f, 0.5f}, 0.0f},
        {{0.5f, 0.5f, 0.5f, 0.9f}, {0.5f, 0.5f, 0.5f, 0.5f}, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heights[0]) + " " + std::to_string(c.heights[1]));
        Car car0 = car(0, pitched);
        for (uint32_t k = 0; k < 4; ++k) {
            mem.put_f32(car0.record + cr::wheel_height + 4 * k, c.heights[k]);
        }
        run(car_body_integrate_8006942C, car0.record);
        EXPECT_EQ(mem.floats(car0.record + cr::wheel_height, 4), std::vector<float>(c.expected.begin(), c.expected.end()));
        // Lifted along the car's up axis (row 1).
        expect_near(v3(car0.record + cr::position), {0, 0.8f * c.lift, 0.6f * c.lift});
    }
}

TEST_F(RigidBodyTest, BodyStepMovesTurnsAndPlacesTheWheelAndBodyPoints) {
    Car car0 = car(0, pitched);
    put(car0.record + cr::position, {10, 20, 30});
    put(car0.record + cr::local_velocity, {0, 0, 10});
    put(car0.record + cr::accel, {0, 0, 4});
    put(car0.record + cr::body_point_local + 12, {1, 2, 3});
    for (uint32_t k = 0; k < 4; ++k) {
        mem.put_f32(car0.record + cr::wheel_height + 4 * k, 0.25f);
    }
    mem.put_f32(car0.record + cr::physics_time, 1.0f);
    run(car_body_integrate_8006942C, car0.record);

    // World velocity = M-transposed (0, 0, 10) = 10 x row 2; dt 0.5.
    expect_near(v3(car0.record + cr::world_velocity), {0, -6, 8});
    expect_near(v3(car0.record + cr::world_accel), {0, -2.4f, 3.2f});
    expect_near(v3(car0.record + cr::position), {10, 17, 34});
    expect_near(v3(car0.record + cr::local_velocity), {0, 0, 10}, 1e-4f);
    // Wheel 1 mounted at (2.75, 0, 4.5) hangs 0.25 below the mount.
    expect_near(v3(car0.record + cr::wheel_point_world + 12),
                {10 + 2.75f, 17 + 0.25f * 0.8f - 4.5f * 0.6f, 34 + 0.25f * 0.6f + 4.5f * 0.8f});
    expect_near(v3(car0.record + cr::body_point_world + 12), {10 + 1, 17 + 2 * 0.8f - 3 * 0.6f, 34 + 2 * 0.6f + 3 * 0.8f});
    EXPECT_EQ(mem.f32(car0.record + cr::physics_time), 1.5f);

    // A yaw rate turns the frame: the world velocity is kept and the local one follows it.
    Car car1 = car(1);
    put(car1.record + cr::local_velocity, {0, 0, 10});
    put(car1.record + cr::angular_velocity, {0, 1, 0});
    run(car_body_integrate_8006942C, car1.record);
    std::vector<float> m = mem.floats(car1.record + cr::orientation, 9);
    EXPECT_NEAR(m[0], std::cos(0.5f), 1e-6f);
    expect_near({m[3], m[4], m[5]}, {0, 1, 0});
    expect_near(v3(car1.record + cr::local_velocity), {10 * m[2], 0, 10 * m[8]}, 1e-5f);
}

TEST_F(RigidBodyTest, RenormalisationComesOnceEvery1024CountsAtTheCarsOwnTurn) {
    const Matrix3 stretched{2, 0, 0, 0, 2, 0, 0, 0, 2};
    struct Case {
        uint32_t car;
        uint16_t count;
        bool scaled;
        float expected[3];  // the three row lengths after the step
    };
    const Case cases[] = {
        {3, 192, false, {1, 1, 1}}, {3, 193, false, {2, 2, 2}}, {3, 192 + 1024, false, {1, 1, 1}},
        {0, 0, false, {1, 1, 1}},   {0, 192, false, {2, 2, 2}}, {3, 192, true, {1, 2, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.car) + " at " + std::to_string(c.count) + (c.scaled ? " scaled" : ""));
        mem.put_f64(k::row_lengths + 8, c.scaled ? 2.0 : 1.0);
        mem.put_f64(k::row_lengths + 16, c.scaled ? 0.5 : 1.0);
        Car car0 = car(c.car, stretched);
        mem.put_u16(k::physics_substep_count, c.count);
        mem.put_u8(k::renormalise_scaled, c.scaled ? 1 : 0);
        run(car_body_integrate_8006942C, car0.record);
        std::vector<float> m = mem.floats(car0.record + cr::orientation, 9);
        for (uint32_t r = 0; r < 3; ++r) {
            EXPECT_FLOAT_EQ(std::hypot(m[3 * r], m[3 * r + 1], m[3 * r + 2]), c.expected[r]) << "row " << r;
        }
    }
}

} // namespace
