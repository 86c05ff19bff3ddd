// The car step: control inputs to physics inputs and brake torques, the order of its routines
// and of the physics driver's, its bookkeeping (engine event, force extremes, impact force), and
// the display snapshot.
#include <gtest/gtest.h>

#include <string>

#include "gamecode/main_b/car_step.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace wr = gamecode::wheel_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::car_step;
namespace ds = gamecode::display_snapshot;

namespace {

constexpr uint32_t car_wreck_tests = 0x800715E8, car_update = 0x800712EC, car_physics_driver = 0x800706D0,
                   car_drive_snapshot = 0x80069254;
constexpr float finish_brake = 0.3f, hold_brake = 0.6f, full_brake = 0.9f, slope = 0.1f;

class CarStepTest : public RaceCoreTest {
protected:
    void SetUp() override {
        RaceCoreTest::SetUp();
        mem.put_f32(k::finish_brake, finish_brake);
        mem.put_f32(k::hold_brake, hold_brake);
        mem.put_f32(k::full_brake_threshold, full_brake);
        mem.put_f32(k::spin_direction_slope, slope);
        car = write_car(mem, 2);
        mem.record(car.record)
            .f32(cr::control_step, 0.02f)
            .f32(cr::steer_range, 0.5f)
            .f32(cr::steer_input, -0.5f)
            .f32(cr::clutch_input, 0.25f)
            .f32(cr::throttle_input, 0.75f)
            .f32(cr::brake_input, 0.5f);
        for (uint32_t w = 0; w < 4; ++w) {
            mem.put_f32(car.record + cr::brake_torque_max + 4 * w, 1000.0f * float(w + 1));
        }
    }
    // steer_angle, clutch, throttle, brake.
    std::vector<float> physics_inputs() {
        return {mem.f32(car.record + cr::steer_angle), mem.f32(car.record + cr::clutch), mem.f32(car.record + cr::throttle),
                mem.f32(car.record + cr::brake)};
    }
    Car car{};
};

TEST_F(CarStepTest, ControlInputsBecomePhysicsInputs) {
    struct Case {
        const char* name;
        float brake_input;
        uint8_t finished, hold, input_block;
        int32_t mode;
        std::vector<float> inputs;  // steer, clutch, throttle, brake
    };
    const Case cases[] = {
        {"plain", 0.5f, 0, 0, 0, 0, {-0.25f, 0.25f, 0.75f, 0.5f}},
        {"above the full-brake threshold", 0.91f, 0, 0, 0, 0, {-0.25f, 0.25f, 0.75f, 1.0f}},
        {"race over: coasting with the finish brake", 0.5f, 1, 0, 0, 0, {-0.25f, 1.0f, 0, finish_brake}},
        {"cars held", 0.5f, 0, 1, 0, 0, {-0.25f, 1.0f, 0, hold_brake}},
        {"inputs blocked", 0.5f, 0, 1, 2, 0, {-0.25f, 1.0f, 0, finish_brake}},
        {"no-gear mode", 0.5f, 0, 0, 0, 10, {-0.25f, 1.0f, 0.75f, 1.0f}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        mem.put_f32(car.record + cr::brake_input, t.brake_input);
        mem.put_u8(k::race_finished_flag, t.finished);
        mem.put_u8(k::cars_hold_flag, t.hold);
        mem.put_u8(car.player + pr::input_block, t.input_block);
        mem.put_u32(k::game_mode, uint32_t(t.mode));
        run(car_inputs_apply_80071A1C, car.record);
        EXPECT_EQ(physics_inputs(), t.inputs);
        EXPECT_FLOAT_EQ(mem.f32(car.record + cr::step_time), 0.02f);
        EXPECT_FLOAT_EQ(mem.f32(car.record + cr::inverse_step_time), 50.0f);
    }
}

TEST_F(CarStepTest, GearsOutsideReverseToFourthGiveNeutral) {
    struct Case {
        int16_t automatic, gear_before, input, mode;
        int16_t gear, selector;
    };
    const Case cases[] = {
        {0, 1, 3, 0, 3, 3},   {0, 1, 5, 0, 0, 5},   {0, 1, -2, 0, 0, -2}, {0, 1, -1, 0, -1, -1},
        {1, 2, 4, 0, 2, 4},   // the automatic box keeps its own gear
        {1, 7, 4, 0, 0, 4},   // ... unless it is out of range
        {0, 1, 3, 10, 0, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.automatic) + " " + std::to_string(t.input) + " " + std::to_string(t.mode));
        mem.put_u16(car.record + cr::auto_gearbox, uint16_t(t.automatic));
        mem.put_u16(car.record + cr::gear, uint16_t(t.gear_before));
        mem.put_u16(car.record + cr::gear_input, uint16_t(t.input));
        mem.put_u32(k::game_mode, uint32_t(t.mode));
        run(car_inputs_apply_80071A1C, car.record);
        EXPECT_EQ(mem.s16(car.record + cr::gear), t.gear);
        EXPECT_EQ(mem.s16(car.record + cr::gear_selector), t.selector);
    }
}

TEST_F(CarStepTest, BrakeTorqueOpposesTheSpinWithADeadBandAndASlope) {
    struct Case {
        float spin, share;  // of -brake x brake_torque_max
    };
    const Case cases[] = {
        {1.0f, 0}, {-1.99f, 0}, {2.0f, 2.0f * slope}, {5.0f, 5.0f * slope}, {9.99f, 9.99f * slope},
        {10.0f, 1}, {250.0f, 1}, {-2.0f, -2.0f * slope}, {-10.0f, -1}, {-40.0f, -1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.spin);
        for (uint32_t w = 0; w < 4; ++w) {
            mem.put_f32(car.record + wr::offset_in_car(w) + wr::spin_rate, w == 1 ? t.spin : 0.0f);
        }
        run(car_inputs_apply_80071A1C, car.record);
        EXPECT_FLOAT_EQ(mem.f32(car.record + cr::wheel_drive_torque + 4), 0.5f * -2000.0f * t.share);
        EXPECT_EQ(mem.f32(car.record + cr::wheel_drive_torque), 0.0f);
    }
}

TEST_F(CarStepTest, TheStepRunsItsRoutinesInOrderAndKeepsItsBookkeeping) {
    for (uint32_t routine : {car_wreck_tests, car_update, car_physics_driver, car_drive_snapshot}) {
        fakes.at(routine);
    }
    mem.put_u8(car.record + cr::driver_type, 2);
    mem.put_floats(car.record + cr::collision_force, {50, -60, 7});
    mem.put_floats(car.record + cr::collision_force_max, {10, 10, 10});
    mem.put_floats(car.record + cr::collision_force_min, {-10, -10, -10});
    for (uint32_t w = 0; w < 4; ++w) {
        mem.put_floats(car.record + cr::wheel_contact_force + 12 * w, {float(w), 100.0f * float(w), -float(w)});
    }
    mem.put_f32(car.record + wr::offset_in_car(3) + wr::spin_rate, 20);
    run(car_step_80071D78, car.record);

    EXPECT_EQ(fakes.sequence(), (std::vector<uint32_t>{car_wreck_tests, car_update, car_physics_driver, car_drive_snapshot}));
    for (uint32_t routine : fakes.sequence()) {
        EXPECT_EQ(fakes.at(routine).last().a(0), car.record);
    }
    EXPECT_EQ(physics_inputs(), (std::vector<float>{-0.25f, 0.25f, 0.75f, 0.5f}));
    expect_near(mem.floats(car.record + cr::collision_force_max, 3), {50, 10, 10});
    expect_near(mem.floats(car.record + cr::collision_force_min, 3), {-10, -60, -10});
    expect_near(mem.floats(car.record + cr::contact_force_max, 3), {3, 300, 0});
    expect_near(mem.floats(car.record + cr::contact_force_min, 3), {0, 0, -3});
    expect_near(mem.floats(car.record + cr::impact_force, 3), {50, -60, 7});
    expect_near(mem.floats(car.record + cr::collision_force, 3), {0, 0, 0});

    // A wrecked car: no physics inputs for the rest of the step, but the brake torques of its
    // brake input stay; a computer car keeps no extremes.
    mem.put_u8(car.record + cr::wrecked, 1);
    mem.put_u8(car.record + cr::driver_type, 0);
    mem.put_floats(car.record + cr::collision_force, {500, 500, 500});
    run(car_step_80071D78, car.record);
    EXPECT_EQ(physics_inputs(), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(mem.f32(car.record + cr::wheel_drive_torque + 12), -0.5f * 4000.0f);
    expect_near(mem.floats(car.record + cr::collision_force_max, 3), {50, 10, 10});
    expect_near(mem.floats(car.record + cr::impact_force, 3), {500, 500, 500});
    // A car stopped for good coasts the same.
    mem.put_u8(car.record + cr::wrecked, 0);
    mem.put_u8(car.player + pr::finish_state, 1);
    run(car_step_80071D78, car.record);
    EXPECT_EQ(physics_inputs(), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(CarStepTest, EngineEventOfAManualCarRevving) {
    for (uint32_t routine : {car_wreck_tests, car_update, car_physics_driver, car_drive_snapshot}) {
        fakes.at(routine);
    }
    struct Case {
        int16_t automatic;
        float throttle;
        int16_t speed_index, before, after;
    };
    const Case cases[] = {
        {0, 0.6f, 100, 0, 1}, {0, 0.6f, -599, 0, 1}, {0, 0.6f, 100, 2, 2},  // revving: only 0 moves, to 1
        {0, 0.6f, 600, 1, 3}, {0, 0.5f, 100, 2, 3},  {0, 0.5f, 100, 0, 0},  // otherwise nonzero goes to 3
        {1, 0.6f, 100, 0, 0}, {1, 0.6f, 100, 2, 3},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::to_string(t.automatic) + " " + std::to_string(t.throttle) + " " + std::to_string(t.speed_index) +
                     " " + std::to_string(t.before));
        mem.put_u16(car.record + cr::auto_gearbox, uint16_t(t.automatic));
        mem.put_f32(car.record + cr::throttle_input, t.throttle);
        mem.put_u16(car.record + cr::engine_speed_index, uint16_t(t.speed_index));
        mem.put_u16(car.record + cr::engine_event, uint16_t(t.before));
        mem.put_u16(car.record + cr::gear_input, 1);
        run(car_step_80071D78, car.record);
        EXPECT_EQ(mem.s16(car.record + cr::engine_event), t.after);
    }
}

TEST_F(CarStepTest, PhysicsDriverKeepsTheCarInS0ThroughItsRoutinesInOrder) {
    const std::vector<uint32_t> order{0x800703EC, 0x8006AFD8, 0x8006A02C, 0x80069E74,
                                      0x80069AB4, 0x80069A54, 0x800697D0, 0x8006942C};
    std::vector<uint32_t> s0_seen;
    for (uint32_t routine : order) {
        fakes.at(routine).does([&](uint8_t*, GameContext* c) { s0_seen.push_back(uint32_t(c->gpr[ozarur::reg::s0])); });
    }
    CallResult r = call(car_physics_driver_800706D0).args(car.record).reg(ozarur::reg::s0, 0x1234).run();
    EXPECT_EQ(fakes.sequence(), order);
    for (uint32_t routine : order) {
        EXPECT_EQ(fakes.at(routine).last().a(0), car.record);
    }
    EXPECT_EQ(s0_seen, std::vector<uint32_t>(order.size(), car.record));
    EXPECT_EQ(r.gpr(ozarur::reg::s0), 0x1234u);
}

TEST_F(CarStepTest, DisplaySnapshotCopiesThePhysicsFields) {
    mem.put_f64(ds::wheel_speed_scale, 1.0);
    mem.put_f32(ds::gauge_scale_a, 0.5f);
    mem.put_f64(ds::gauge_scale_b, 0.1);
    const uint32_t r = car.record;
    mem.put_floats(r + cr::orientation, {0, 0, -1, 0, 1, 0, 1, 0, 0});
    mem.record(r).f32(cr::engine_torque, -12.9f).u16(cr::engine_speed_index, 321).f32(cr::steer_angle, 0.125f).u32(cr::status_flags, 0xA5);
    mem.put_floats(r + cr::suspension_compression, {1, 2, 3, 4});
    mem.put_floats(r + cr::wheel_travel, {5, 6, 7, 8});
    mem.put_floats(r + cr::shown_accel, {1, 2, 3});
    mem.put_floats(r + cr::shown_velocity, {4, 5, 6});
    mem.put_floats(r + cr::shown_position, {7, 8, 9});
    struct Case {
        float spin, radius;
        int16_t speed;
    };
    const Case cases[] = {{-3.7f, 1.0f, -3}, {3.7f, 1.0f, 3}, {10, 1.5f, 15}};  // toward zero
    for (const Case& t : cases) {
        SCOPED_TRACE(t.spin);
        for (uint32_t w : {2u, 3u}) {
            mem.put_f32(r + wr::offset_in_car(w) + wr::spin_rate, t.spin);
            mem.put_f32(r + wr::offset_in_car(w) + wr::radius, t.radius);
        }
        run(car_display_snapshot_80069004, r);
        EXPECT_EQ(mem.s16(r + cr::drive_wheel_speed), t.speed);
    }
    expect_near(mem.floats(r + cr::orientation_copy, 9), {0, 0, -1, 0, 1, 0, 1, 0, 0});
    EXPECT_EQ(mem.s16(r + cr::drive_value), -12);
    EXPECT_EQ(mem.s16(r + cr::shown_engine_speed_index), 321);
    EXPECT_FLOAT_EQ(mem.f32(r + cr::shown_steer), 0.125f);
    expect_near(mem.floats(r + cr::shown_compression, 4), {1, 2, 3, 4});
    expect_near(mem.floats(r + cr::shown_travel, 4), {5, 6, 7, 8});
    EXPECT_EQ(mem.u32(r + cr::shown_flags), 0xA5u);
    expect_near(mem.floats(r + cr::shown_accel_previous, 3), {1, 2, 3});
    expect_near(mem.floats(r + cr::velocity, 3), {4, 5, 6});
    expect_near(mem.floats(r + cr::lead_point, 3), {7, 8, 9});

    // The drive snapshot: counts cut to 16 bits, the gauge index truncated.
    mem.record(r).u32(cr::drive_count_sources, 0x12345).u32(cr::drive_count_sources + 4, 0xFFFFFFFF).u32(cr::drive_count_sources + 8, 7);
    mem.put_f32(r + cr::engine_speed, 4321);
    run(car_drive_snapshot_80069254, r);
    EXPECT_EQ(mem.u16(r + cr::drive_counts), 0x2345u);
    EXPECT_EQ(mem.s16(r + cr::drive_counts + 2), -1);
    EXPECT_EQ(mem.s16(r + cr::drive_counts + 4), 7);
    EXPECT_EQ(mem.s16(r + cr::engine_speed_index), 216);  // 2160.5 x 0.1

    // The motion published after the control step: velocity scaled by the control gain.
    mem.record(r).f32(cr::control_gain, 0.5f);
    mem.put_floats(r + cr::world_accel, {1, 1, 1});
    mem.put_floats(r + cr::world_velocity, {2, 4, 6});
    mem.put_floats(r + cr::position, {10, 20, 30});
    run(car_motion_publish_800691CC, 2u, 0.75f);
    EXPECT_FLOAT_EQ(mem.f32(r + cr::motion_factor), 0.75f);
    EXPECT_FLOAT_EQ(mem.f32(r + cr::motion_gain), 0.5f);
    expect_near(mem.floats(r + cr::shown_accel, 3), {1, 1, 1});
    expect_near(mem.floats(r + cr::shown_velocity, 3), {1, 2, 3});
    expect_near(mem.floats(r + cr::shown_position, 3), {10, 20, 30});

    mem.put_u8(ds::car_sounds_on, 1);
    EXPECT_EQ(run(car_sounds_on_get_800691C0).v0(), 1u);
}

TEST_F(CarStepTest, SnapshotsOnlyOfCarsStillRacing) {
    struct Case {
        int16_t active;
        int8_t finish;
        bool updated;
    };
    const Case cases[] = {{1, 0, true}, {1, 1, true}, {1, 2, false}, {1, -1, true}, {0, 0, false}};
    for (uint32_t i = 0; i < 5; ++i) {
        Car c = write_car(mem, i);
        mem.put_u16(c.record + cr::car_active, uint16_t(cases[i].active));
        mem.put_u8(c.player + pr::finish_state, uint8_t(cases[i].finish));
        mem.put_floats(c.record + cr::shown_position, {float(i + 1), 0, 0});
        mem.put_floats(c.record + cr::lead_point, {-1, -1, -1});
    }
    run(car_display_snapshots_update_8006912C);
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(mem.f32(cr::address(i) + cr::lead_point), cases[i].updated ? float(i + 1) : -1.0f);
    }
}

} // namespace
