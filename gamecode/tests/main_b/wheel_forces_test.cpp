// Wheel frames, wheel forces (normal load, tyre forces, the car frame), and the wheel pass with
// the front brake relief and the drag terms.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_b/wheel_forces.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace wr = gamecode::wheel_record;
namespace k = gamecode::wheel_forces;

namespace {

const Matrix3 facing_x{0, 0, -1, 0, 1, 0, 1, 0, 0};  // a car whose forward row is world x

class WheelForcesTest : public RaceCoreTest {
protected:
    void SetUp() override {
        RaceCoreTest::SetUp();
        // Steps of 0.5 s with a normal-load factor of (0.25 x 2 - 0) x 2 = 1.
        mem.put_f32(k::load_scale_a, 0.25f);
    }
    Car car(Matrix3 orientation = identity_matrix) {
        Car c = write_car(mem, 0, {.orientation = orientation, .step_time = 0.5f, .wheel_radius = 1, .spin_gain = 1,
                                   .lateral_damping = 40});
        mem.put_f32(c.record + cr::wheel_coupling, 1);
        for (uint32_t w = 0; w < 4; ++w) {
            mem.put_floats(c.record + cr::wheel_ground_frame + cr::mat3 * w, {1, 0, 0, 0, 1, 0, 0, 0, 1});
            mem.put_floats(c.record + cr::wheel_frame + cr::mat3 * w, {1, 0, 0, 0, 1, 0, 0, 0, 1});
        }
        return c;
    }
};

TEST_F(WheelForcesTest, WheelFrameTurnsWithTheSteeringAndSquaresToTheGroundNormal) {
    struct Case {
        const char* name;
        Matrix3 car, ground;
        float steer;
        std::vector<float> frame, velocity;
    };
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // The contact point of a wheel at (2, -0.5, 3) of a car moving at (0, 0, 10) and yawing at 1:
    // (r x w) + v = (-3, 0, 12).
    const Case cases[] = {
        {"flat", identity_matrix, identity_matrix, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-3, 0, 12}},
        {"steered", identity_matrix, identity_matrix, 0.5f, {c, 0, -s, 0, 1, 0, s, 0, c}, {-3 * c - 12 * s, 0, -3 * s + 12 * c}},
        // Row 0 (1, 0, 0) made square to a banked normal; the rows are not normalised.
        {"banked", identity_matrix, {1, 0, 0, 0.6f, 0.8f, 0, 0, 0, 1}, 0, {0.64f, -0.48f, 0, 0.6f, 0.8f, 0, 0, 0, 0.8f},
         {-3 * 0.64f, -3 * 0.6f, 12 * 0.8f}},
        // The world's up in the frame of a pitched car.
        {"pitched car", {1, 0, 0, 0, 0.8f, 0.6f, 0, -0.6f, 0.8f}, identity_matrix, 0, {1, 0, 0, 0, 0.8f, -0.6f, 0, 0.6f, 0.8f},
         {-3, -7.2f, 9.6f}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        uint32_t v = mem.new_floats({0, 0, 10}), w = mem.new_floats({0, 1, 0}), r = mem.new_floats({2, -0.5f, 3});
        uint32_t m = mem.alloc(36), ground = mem.alloc(36), frame = mem.alloc(36), out = mem.alloc(12);
        for (uint32_t i = 0; i < 9; ++i) {
            mem.put_f32(m + 4 * i, t.car[i]);
            mem.put_f32(ground + 4 * i, t.ground[i]);
        }
        run(wheel_frame_compute_8006AE3C, v, w, r, t.steer, m, ground, frame, out);
        expect_near(mem.floats(frame, 9), t.frame);
        expect_near(mem.floats(out, 3), t.velocity, 1e-4f);
    }
}

TEST_F(WheelForcesTest, NormalLoadFromSpringDamperAndAntiRollThenTheTyre) {
    // Spring 300, anti-roll 50, bump 20, rebound 30; wheel frame = car frame, so the force is
    // (lateral, normal, longitudinal).
    struct Case {
        const char* name;
        uint32_t wheel;
        float compression, other, normal_speed, speed;
        Vector3 slip;        // contact point velocity across and along the wheel (x, z)
        float torque;
        std::vector<float> force;
    };
    const Case cases[] = {
        {"in the air", 0, 0, 1, 0, 10, {0, 0, 0}, -1e6f, {0, 0, 0}},
        {"partner unloaded: no anti-roll", 0, 1, 0, 0, 10, {0, 0, 0}, 0, {0, 300, 0}},
        {"anti-roll", 0, 1, 0.5f, 0, 10, {0, 0, 0}, 0, {0, 325, 0}},
        {"rebound damping", 0, 1, 0, 2, 10, {0, 0, 0}, 0, {0, 240, 0}},
        {"bump damping", 0, 1, 0, -2, 10, {0, 0, 0}, 0, {0, 340, 0}},
        {"at the end of travel", 0, 10, 0, 0.5f, 10, {0, 0, 0}, 0, {0, 2985, 0}},
        {"bottomed out", 0, 11, 0, 0.5f, 10, {0, 0, 0}, 0, {0, 0, 0}},  // 2 ((1 x 0.5) x -0.25) < 0
        {"past travel, springing back", 0, 11, 0, 1, 10, {0, 0, 0}, 0, {0, 3270, 0}},
        // 5970 in the wheel force, the car's mass 3000 at the tyre (a locked wheel gives -mu N).
        {"load above the mass", 0, 20, 0, 1, 10, {0, 0, 0}, -1e6f, {0, 5970, -3000}},
        {"sliding at speed", 0, 1, 0, 0, 3, {10, 0, 20}, 0, {-300, 300, 0}},
        {"sliding at a standstill", 0, 1, 0, 0, 0, {10, 0, 20}, 0, {-75, 300, 0}},
        {"sliding slowly", 0, 1, 0, 0, 2, {10, 0, 20}, 0, {-225, 300, 0}},
        {"rear wheel locked", 2, 1, 0, 0, 10, {0, 0, 0}, -1e6f, {0, 280, -280 * 0.75f}},
        {"rear wheel sliding", 2, 1, 0, 0, 10, {10, 0, 20}, 0, {-280 * 0.5f, 280, 0}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Car c = car();
        const uint32_t data = c.car_data;
        mem.put_f32(c.record + cr::speed, t.speed);
        const uint32_t wheel = c.record + wr::offset_in_car(t.wheel);
        mem.put_f32(wheel + wr::spin_rate, t.slip[2]);  // rolling with the ground
        uint32_t u = mem.new_floats({t.slip[0], t.normal_speed, t.slip[2]});
        uint32_t out = mem.new_floats({99, 99, 99});
        call(wheel_force_compute_8006ABB0)
            .args(c.record, u, c.record + cr::wheel_frame + cr::mat3 * t.wheel, wheel, t.torque, out, t.compression, t.other,
                  mem.f32(data + car_data_record::spring_rate + 4 * t.wheel), 50.0f, 20.0f, 30.0f, 0.0f, 1.0f)
            .run();
        expect_near(mem.floats(out, 3), t.force, 1e-3f);
        EXPECT_EQ(mem.f32(wheel + wr::lateral_force), mem.f32(out));
        EXPECT_EQ(mem.f32(wheel + wr::longitudinal_force), mem.f32(out + 8));
    }
}

TEST_F(WheelForcesTest, WheelPassZeroesTheFirstStepAndRelievesTheFrontBrakes) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "first step" : "later step");
        Car c = car();
        mem.put_f32(c.record + cr::physics_time, first ? 0.5f : 1.0f);
        mem.put_f32(c.record + cr::throttle, 0.25f);
        const float torques[4] = {-1e6f, 1e6f, -1e6f, 0};
        for (uint32_t w = 0; w < 4; ++w) {
            mem.put_f32(c.record + cr::suspension_compression + 4 * w, 1);
            mem.put_f32(c.record + cr::wheel_drive_torque + 4 * w, torques[w]);
            mem.put_u32(c.record + cr::wheel_contact + 4 * w, 0);
            mem.put_floats(c.record + cr::wheel_force + 12 * w, {5, 5, 5});
        }
        run(car_wheel_and_drag_forces_8006AFD8, c.record);
        auto force = [&](uint32_t w) { return mem.floats(c.record + cr::wheel_force + 12 * w, 3); };
        EXPECT_EQ(mem.f32(c.record + cr::last_ground_time), first ? 0.5f : 1.0f) << "every wheel on the ground";
        if (first) {
            for (uint32_t w = 0; w < 4; ++w) {
                EXPECT_EQ(force(w), (std::vector<float>{0, 0, 0})) << "wheel " << w;
            }
            continue;
        }
        // (The boot segment's cosine of 0 is not quite 1 in the wheel frames.)
        expect_near(force(0), {0, 300, -300 * 0.75f}, 0.01f);  // braking, relieved by the throttle
        expect_near(force(1), {0, 300, 300}, 0.01f);           // driving: not relieved
        expect_near(force(2), {0, 280, -280 * 0.75f}, 0.01f);  // rear: the rear drive scale only
        expect_near(force(3), {0, 280, 0}, 0.01f);
    }
}

TEST_F(WheelForcesTest, DragOpposesTheAirSpeedWithWindSurfacesAndTheSpecialMode) {
    struct Case {
        const char* name;
        Matrix3 orientation = identity_matrix;
        Vector3 velocity{0, 0, 10};
        int8_t wind = 0;
        bool sheltered = false, in_air = false, special = false;
        float travel = 5;
        uint32_t rear_left = 0, rear_right = 0;
        uint8_t handling = 0;
        float surface = 0;
        std::vector<float> drag;
    };
    // Drag coefficient 0.25 and rolling resistance 10: (10 + 30) + a (0.25 a) against a.
    const Case cases[] = {
        {.name = "forward", .drag = {0, 0, -65}},
        {.name = "backward", .velocity = {0, 0, -10}, .drag = {0, 0, 65}},
        {.name = "wind from behind", .orientation = facing_x, .wind = 2, .drag = {0, 0, 40 + 30 * 0.25f * 30}},
        {.name = "sheltered from the wind", .orientation = facing_x, .wind = 2, .sheltered = true, .drag = {0, 0, -65}},
        {.name = "airborne push", .velocity = {0, 0, 0}, .wind = 2, .in_air = true, .drag = {320, 0, 40}},
        {.name = "no push when sheltered", .velocity = {0, 0, 0}, .wind = 2, .sheltered = true, .in_air = true, .drag = {0, 0, 40}},
        {.name = "special mode, wheels low", .velocity = {2, 0, 10}, .wind = 2, .special = true, .travel = 3,
         .drag = {-(2 * 5 + 50) * 2.0f, 0, -(110 + 10 * 50)}},
        {.name = "special mode", .velocity = {2, 0, 10}, .special = true, .drag = {-(2 * 0.25f + 50) * 2, 0, -(550 + 10 + 25)}},
        {.name = "rear wheels on surface 1", .rear_left = 1, .rear_right = 1, .surface = 0.25f, .drag = {0, 0, -65 + 2 * 0.75f * 10}},
        {.name = "surface 1, fixed factors", .rear_left = 1, .rear_right = 1, .handling = 2, .surface = 0.25f,
         .drag = {0, 0, -65 + 2 * 0.25f * 10}},
        {.name = "rear wheels on surface 2", .rear_left = 2, .rear_right = 2, .surface = 0.5f, .drag = {0, 0, -65 + 4 * 0.5f * 10}},
        {.name = "surface 2, fixed factors", .rear_left = 2, .rear_right = 2, .handling = 2, .surface = 0.5f,
         .drag = {0, 0, -65 + 4 * 0.75f * 10}},
        {.name = "mixed surfaces", .rear_left = 1, .rear_right = 2, .surface = 0.5f, .drag = {0, 0, -65 + 10 * 0.5f * 0.5f}},
        {.name = "mixed, fixed factors", .rear_left = 1, .rear_right = 2, .handling = 2, .surface = 0.5f, .drag = {0, 0, -65}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Car c = car(t.orientation);
        mem.put_f32(c.record + cr::physics_time, 1.0f);
        mem.put_floats(c.record + cr::local_velocity, {t.velocity[0], t.velocity[1], t.velocity[2]});
        mem.put_u8(k::track_wind, uint8_t(t.wind));
        mem.put_u8(k::handling_option, t.handling);
        mem.put_u8(c.player + pr::wind_shelter, t.sheltered ? 1 : 0);
        mem.put_u32(c.record + cr::status_flags, t.special ? 0x10 : 0);
        mem.put_f32(c.record + cr::surface_drag_factor, t.surface);
        const uint32_t contacts[4] = {0, 0, t.rear_left, t.rear_right};
        for (uint32_t w = 0; w < 4; ++w) {
            mem.put_u32(c.record + cr::wheel_contact + 4 * w, t.in_air ? 8 : contacts[w]);
            mem.put_f32(c.record + cr::wheel_travel + 4 * w, w == 0 ? t.travel : 5);
        }
        run(car_wheel_and_drag_forces_8006AFD8, c.record);
        expect_near(mem.floats(c.record + cr::drag_force, 3), t.drag, 1e-3f);
    }
}

} // namespace
