// The tyre model: slip ratio, wheelspin, braking slides, traction limits and the lateral curve
// with its deflection lag, on a wheel of radius 1, mu 1, cornering stiffness 10 and spin gain 1.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_b/tyre_model.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace wr = gamecode::wheel_record;

namespace {

constexpr float dt = 1.0f / 64;
const float skip = std::nanf("");

class TyreModelTest : public RaceCoreTest {
protected:
    Car car() {
        Car c = write_car(mem, 0, {.step_time = dt, .wheel_radius = 1, .friction = 1, .cornering_stiffness = 10, .spin_gain = 1,
                                   .lateral_stiffness = 2000, .lateral_damping = 40});
        mem.put_f32(c.record + cr::wheel_coupling, 1);
        return c;
    }
};

TEST_F(TyreModelTest, SlipRatioIsSidewaysOverRollingSpeedAndScaledFrom400) {
    struct Case {
        float x, z, sigma;
    };
    const Case cases[] = {
        {3, 0, 3},     {3, 100, 0.03f}, {3, -100, 0.03f}, {-3, -100, -0.03f},
        {3, 399, 3.0f / 399}, {3, 400, 3 * race_core::slip_scale}, {3, 500, 3 * race_core::slip_scale},
        {3, -400, 3 * race_core::slip_scale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        uint32_t u = mem.new_floats({c.x, 7, c.z});
        EXPECT_FLOAT_EQ(run(wheel_slip_ratio_8006A25C, u).f0(), c.sigma);
    }
}

TEST_F(TyreModelTest, SpinBranchesAndForces) {
    struct Case {
        const char* name;
        Vector3 u;
        float load, torque, spin, speed, steer;
        float lateral, longitudinal;
        uint8_t code;
        float spin_after, ground;   // skip: not checked
        float tolerance = 1e-3f;
    };
    const Case cases[] = {
        {"no load: no force, free spin-up", {0, 0, 20}, 0, 64, 20, 20, 0, 0, 0, 3, 21, 0},
        {"rolling straight", {0, 0, 20}, 500, 0, 20, 20, 0, 0, 0, 107, 20, 0},
        {"drive torque at the limit breaks traction", {0, 0, 20}, 500, 1000, 20, 20, 0, 0, 500, 4, 20 + dt * 500, 500},
        {"just under the limit still rolls", {0, 0, 20}, 500, 998, 20, 20, 0, 0, 499, 107, 20, 0},
        {"brakes lock at the limit", {0, 0, 20}, 500, -1000, 20, 20, 0, 0, -500, 5, 20 - dt * 500, -500},
        {"wheelspin", {0, 0, 10}, 500, 0, 20, 10, 0, 0, 500, 20, 20 - dt * 500, 500},
        {"wheelspin while sliding", {3, 0, 10}, 500, 0, 20, 10, 0, -404.0f, 294.6f, 20, skip, 500, 0.1f},
        {"regains grip from a spin", {0, 0, 10}, 500, 0, 10.5f, 10, 0, 0, 0, 117, 10, 0},
        {"locked slide at 20 ft/s", {3, 0, 30}, 500, -1000, 0, 20, 0.5f, -98.06f, -490.3f, 40, 15, -500, 0.05f},
        {"locked slide above 20 ft/s", {3, 0, 30}, 500, -1000, 0, 20.5f, 0.5f, -46.66f, -490.3f, 40, 15, -500, 0.05f},
        {"light braking slide", {0, 0, 30}, 500, -100, 0, 20, 0, 0, -500, 40, 6.25f, -500},
        {"regains grip from a slide", {0, 0, 10}, 500, 0, 9.9f, 10, 0, 0, 0, 137, 10, 0},
        {"sliding sideways right", {10, 0, 20}, 500, 0, 20, 20, 0, -500, 0, 6, 20, 0},
        {"sliding sideways left", {-10, 0, 20}, 500, 0, 20, 20, 0, 500, 0, 8, 20, 0},
        {"settled near the curve's peak", {29, 0, 100}, 500, 0, 100, 100, 0, -499.98f, 0, 207, 100, 0, 0.05f},
        {"settled left", {-29, 0, 100}, 500, 0, 100, 100, 0, 499.98f, 0, 209, 100, 0, 0.05f},
        {"deflection lags at low speed", {0.1f, 0, 1}, 500, 0, 1, 1, 0, -7.125f, 0, 107, 1, 0},
        // A drive torque leaves sqrt(mu^2 - (lon / N)^2) = 0.866 of the friction sideways.
        {"friction ellipse", {25, 0, 100}, 500, 500, 100, 100, 0, -433.0f, 250, 207, 100, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car tyre = car();
        const uint32_t wheel = tyre.record + wr::offset_in_car(1);
        mem.put_f32(wheel + wr::spin_rate, c.spin);
        mem.put_f32(wheel + wr::ground_torque, 77);
        mem.put_f32(tyre.record + cr::speed, c.speed);
        mem.put_f32(tyre.record + cr::steer_angle, c.steer);
        uint32_t u = mem.new_floats({c.u[0], c.u[1], c.u[2]});
        uint32_t lateral = mem.new_floats({99}), longitudinal = mem.new_floats({99});
        run(wheel_tyre_model_8006A2FC, tyre.record, u, c.load, c.torque, wheel, lateral, longitudinal);
        EXPECT_NEAR(mem.f32(lateral), c.lateral, c.tolerance);
        EXPECT_NEAR(mem.f32(longitudinal), c.longitudinal, c.tolerance);
        EXPECT_EQ(mem.u8(wheel + wr::branch_code), c.code);
        if (!std::isnan(c.spin_after)) {
            EXPECT_FLOAT_EQ(mem.f32(wheel + wr::spin_rate), c.spin_after);
        }
        EXPECT_EQ(mem.f32(wheel + wr::ground_torque), c.ground);
    }
}

TEST_F(TyreModelTest, SlidingDeflectionIsHeldAtTheFrictionLeft) {
    Car tyre = car();
    const uint32_t wheel = tyre.record + wr::offset_in_car(0);
    mem.put_f32(wheel + wr::spin_rate, 20);
    uint32_t lateral = mem.alloc(4), longitudinal = mem.alloc(4);
    // A small sideways speed past the peak: spring and damper stay below the limit and the
    // deflection builds up step by step.
    uint32_t u = mem.new_floats({6.5f, 0, 20});
    run(wheel_tyre_model_8006A2FC, tyre.record, u, 2000.0f, 0.0f, wheel, lateral, longitudinal);
    EXPECT_EQ(mem.f32(wheel + wr::lateral_deflection), dt * -6.5f);
    EXPECT_FLOAT_EQ(mem.f32(lateral), 40 * -6.5f + dt * -6.5f * 2000);
    // Big deflection: held at -m N, the deflection set to match.
    mem.put_f32(wheel + wr::lateral_deflection, -5);
    run(wheel_tyre_model_8006A2FC, tyre.record, u, 2000.0f, 0.0f, wheel, lateral, longitudinal);
    EXPECT_EQ(mem.f32(lateral), -2000.0f);
    EXPECT_EQ(mem.f32(wheel + wr::lateral_deflection), -1.0f);
}

} // namespace
