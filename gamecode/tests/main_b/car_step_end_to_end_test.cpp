// Car steps one after another on a synthetic track, with the whole race core below them
// (contacts, drivetrain, forces and integration) and the frame's snapshots between the steps: a
// car dropped onto the floor settles on its wheels, a car driven into a scenery post is pushed
// back out, and two overlapping cars take equal and opposite collision forces.
#include <gtest/gtest.h>

#include <algorithm>

#include "gamecode/main_b/car_step.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;

namespace {

constexpr uint16_t floor_flags = 0x0032;  // surface type 2, material 3

class CarStepEndToEndTest : public RaceCoreTest {
protected:
    void SetUp() override {
        RaceCoreTest::SetUp();
        CollisionSpec spec;
        add_floor(spec, 0, -200, 200, -200, 200, floor_flags);
        spec.nodes.push_back(one_cell({0}));
        write_collision(mem, spec);
        torque_curve = new_flat_torque_curve(mem, 0);
    }

    // One race frame of physics: every car's step, then the snapshots the frame publishes.
    void frame(std::initializer_list<Car> cars) {
        for (const Car& c : cars) {
            run(car_step_80071D78, c.record);
        }
        for (const Car& c : cars) {
            run(car_motion_publish_800691CC, c.index, 1.0f);
        }
        run(car_display_snapshots_update_8006912C);
    }
    // Dropped from 2 above its resting height and left for four seconds.
    Car settled_car(uint32_t index, float x, float z) {
        Car c = write_driving_car(mem, index, {x, 5, z}, torque_curve);
        for (int i = 0; i < 240; ++i) {
            frame({c});
        }
        return c;
    }
    std::vector<float> floats(const Car& c, uint32_t field, uint32_t n = 3) { return mem.floats(c.record + field, n); }

    uint32_t torque_curve = 0;
};

TEST_F(CarStepEndToEndTest, ACarDroppedOntoTheFloorSettlesOnItsWheels) {
    Car car = write_driving_car(mem, 0, {0, 5, 0}, torque_curve);
    float lowest = 5;
    for (int i = 0; i < 240; ++i) {
        frame({car});
        for (uint32_t j = 0; j < 4; ++j) {
            lowest = std::min(lowest, mem.f32(car.record + cr::body_point_world + 12 * j + 4));
        }
    }
    EXPECT_GT(lowest, 0.0f) << "a body corner went through the floor";
    const std::vector<float> rest = floats(car, cr::position);
    frame({car});
    expect_near(floats(car, cr::position), rest, 1e-3f);
    EXPECT_NEAR(mem.f32(car.record + cr::world_velocity + 4), 0.0f, 0.05f);
    for (uint32_t w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(mem.u32(car.record + cr::wheel_contact + 4 * w), 2u);
        EXPECT_EQ(mem.u16(car.record + cr::wheel_material + 2 * w), 3u);
        EXPECT_GT(mem.f32(car.record + cr::suspension_compression + 4 * w), 0.0f);
        EXPECT_LT(mem.f32(car.record + cr::suspension_compression + 4 * w), 3.0f);
    }
    EXPECT_EQ(mem.u8(car.record + cr::wrecked), 0);
}

TEST_F(CarStepEndToEndTest, ACarDrivenIntoAPostIsPushedBackOut) {
    Car car = settled_car(0, 0, 0);
    add_scenery_post({0, 0, 12});  // 12 ahead of the car

    // Rolling at 10 ft/s towards the post.
    mem.put_f32(car.record + cr::local_velocity + 8, 10);
    mem.put_f32(car.record + cr::world_velocity + 8, 10);
    for (uint32_t w = 0; w < 4; ++w) {
        mem.put_f32(car.record + wheel_record::offset_in_car(w) + wheel_record::spin_rate, 10 / 1.1f);
    }
    float nearest = 12, strongest = 0;
    for (int i = 0; i < 120; ++i) {
        frame({car});
        nearest = std::min(nearest, 12 - mem.f32(car.record + cr::position + 8));
        strongest = std::min(strongest, mem.f32(car.record + cr::impact_force + 8));
    }
    EXPECT_GT(nearest, 5.0f) << "the car's nose went into the post";
    EXPECT_LT(nearest, 6.0f) << "the car never reached the post";
    EXPECT_LT(strongest, 0.0f) << "no contact force pushed the car back";
    EXPECT_LT(mem.f32(car.record + cr::world_velocity + 8), 9.0f) << "not held back";
}

TEST_F(CarStepEndToEndTest, TwoOverlappingCarsGetEqualAndOppositeForces) {
    Car a = settled_car(0, 0, 0);
    Car b = settled_car(1, 0, 40);
    // B moved to 9 ahead of A: A's front corners are 1 into B's tail.
    for (uint32_t field : {cr::position, cr::lead_point, cr::shown_position}) {
        mem.put_f32(b.record + field + 8, 9);
    }
    mem.put_f32(a.record + cr::velocity + 8, 1);  // closing slowly
    run(car_step_80071D78, a.record);
    const std::vector<float> on_a = floats(a, cr::impact_force), on_b = floats(b, cr::collision_force);
    expect_near(on_a, {-on_b[0], -on_b[1], -on_b[2]}, 1.0f);
    EXPECT_GE(on_b[2], 4000.0f) << "B pushed forward, away from A";
}

} // namespace
