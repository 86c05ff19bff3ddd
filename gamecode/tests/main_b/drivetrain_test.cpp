// The clutch, the differential and the thrust-driven car model.
#include <gtest/gtest.h>

#include <string>

#include "gamecode/main_b/drivetrain.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace wr = gamecode::wheel_record;
namespace k = gamecode::drivetrain;

namespace {

constexpr float engine_inverse_inertia = 0.01f;

class DrivetrainTest : public RaceCoreTest {
protected:
    // Steps of 0.5 s, clutch capacity 400 (250 with the pedal up: 400 x (0.5 - 0) x 1.25), a flat
    // torque table of 200 (100 after the lookup scale) and gear ratios of 1 in top gear.
    Car car(uint8_t model = 0) {
        CarDataSpec data;
        data.final_drive = 1;
        Car c = write_car(mem, 0, {.car_data = new_car_data(mem, data), .car_model = model, .step_time = 0.5f});
        mem.put_f32(c.car_data + k::engine_inverse_inertia, engine_inverse_inertia);
        uint32_t table = mem.alloc(240);
        for (uint32_t i = 0; i < 120; ++i) {
            mem.put_u16(table + 2 * i, 200);
        }
        mem.record(c.record)
            .u32(cr::torque_curve, table)
            .u16(cr::engine_running, 1)
            .f32(cr::wheel_inverse_inertia, 0.5f);
        return c;
    }
};

TEST_F(DrivetrainTest, ClutchSlipsLocksOrLetsTheEngineRevFree) {
    // Total ratio 2, engine inverse inertia 0.01, wheel inverse inertia 0.5: coupled 1 / (2 + 400).
    const float coupled = 1.0f / (1.0f / 0.5f + 2.0f * 2.0f / engine_inverse_inertia), free = 0.5f;
    struct Case {
        const char* name;
        int16_t gear;
        float engine, wheels, torque, pedal;
        float clutch_torque, engine_after, inertia;
    };
    const Case cases[] = {
        {"neutral", 0, 2000, 2000, 100, 0, 0, 2000.5f, free},
        {"engine faster: slipping", 4, 3000, 2000, 100, 0, 250, 2999.25f, coupled},
        {"engine faster, crosses: locks", 4, 2000.5f, 2000, 100, 0, 100, 2000, coupled},
        {"engine faster, hard engine braking", 4, 2000.5f, 2000, -400, 0, -250, 1996.5f, free},
        {"engine slower: dragged up", 4, 1000, 2000, 100, 0, -250, 1001.75f, coupled},
        {"engine slower, crosses with power", 4, 1999.5f, 2000, 400, 0, 250, 2003.5f, free},
        {"engine slower, crosses: locks", 4, 1999.5f, 2000, 200, 0, 200, 2000, coupled},
        {"pedal down past the threshold: no capacity", 4, 2000, 2000, 100, 0.6f, 0, 2001, free},
        {"negative pedal: full capacity", 4, 3000, 2000, 100, -1, 400, 2998.5f, coupled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car cc = car();
        mem.record(cc.record)
            .u16(cr::gear, uint16_t(c.gear))
            .f32(cr::total_ratio, 2)
            .f32(cr::engine_speed, c.engine)
            .f32(cr::driven_wheel_spin, c.wheels / 2)
            .f32(cr::engine_torque, c.torque)
            .f32(cr::clutch, c.pedal)
            .f32(cr::drive_torque, 99);
        run(engine_clutch_step_80070730, cc.record);
        EXPECT_FLOAT_EQ(mem.f32(cc.record + cr::clutch_torque), c.clutch_torque);
        EXPECT_FLOAT_EQ(mem.f32(cc.record + cr::engine_speed), c.engine_after);
        EXPECT_FLOAT_EQ(mem.f32(cc.record + cr::drive_inverse_inertia), c.inertia);
        EXPECT_FLOAT_EQ(mem.f32(cc.record + cr::drive_torque), c.gear == 0 ? 0 : c.clutch_torque * 2);
        EXPECT_EQ(mem.f32(cc.record + cr::wheel_engine_speed), c.gear == 0 ? c.engine : c.wheels);
    }
}

TEST_F(DrivetrainTest, DifferentialSplitsTheDriveTorqueByTheRearLoads) {
    // In top gear with the engine at the wheels' speed the clutch locks: drive torque 100. Each
    // rear wheel starts the step with a brake torque of -10.
    struct Case {
        const char* name;
        uint8_t split;
        float left, right;
        float left_torque, right_torque;
    };
    const Case cases[] = {
        {"loads 600 and 200", 1, 600, 200, -10 + 75, -10 + 25},
        {"loads summing to 499", 1, 250, 249, -10 + 50, -10 + 50},
        // 3 to 1 again, but together under 500: the rule splits evenly (not 75 and 25).
        {"loads 300 and 100", 1, 300, 100, -10 + 50, -10 + 50},
        {"even split asked", 0, 600, 200, -10 + 50, -10 + 50},
        {"left wheel unloaded", 1, 0, 600, 0, -10 + 100},
        {"right wheel lifted", 1, 600, -5, -10 + 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car cc = car();
        mem.record(cc.record)
            .u16(cr::gear, 4)
            .u16(cr::gear_selector, 1)
            .f32(cr::engine_speed, 3000)
            .f32(cr::throttle, 1)
            .f32(cr::extra_forward_force, 5)
            .u8(cr::load_split_drive, c.split)
            .f32(cr::wheel_force + 2 * 12 + 4, c.left)
            .f32(cr::wheel_force + 3 * 12 + 4, c.right)
            .f32(cr::wheel_drive_torque + 8, -10)
            .f32(cr::wheel_drive_torque + 12, -10);
        mem.put_f32(cc.record + wr::offset_in_car(2) + wr::spin_rate, 2990);
        mem.put_f32(cc.record + wr::offset_in_car(3) + wr::spin_rate, 3010);
        run(car_update_800712EC, cc.record);
        EXPECT_EQ(mem.f32(cc.record + cr::driven_wheel_spin), 3000.0f);
        EXPECT_EQ(mem.f32(cc.record + cr::drive_torque), 100.0f);
        EXPECT_FLOAT_EQ(mem.f32(cc.record + cr::wheel_drive_torque + 8), c.left_torque);
        EXPECT_FLOAT_EQ(mem.f32(cc.record + cr::wheel_drive_torque + 12), c.right_torque);
        const float coupled = 1.0f / (1.0f / 0.5f + 1.0f / engine_inverse_inertia);
        EXPECT_FLOAT_EQ(mem.f32(cc.record + wr::offset_in_car(2) + wr::spin_gain), 2 * coupled);
        EXPECT_FLOAT_EQ(mem.f32(cc.record + wr::offset_in_car(3) + wr::spin_gain), 2 * coupled);
        EXPECT_EQ(mem.f32(cc.record + cr::extra_forward_force), 0.0f);
    }
}

TEST_F(DrivetrainTest, ThrustModelPushesWhileOnOrRecentlyOffTheGround) {
    // Thrust = 0.5 x (a x 2000) x (1 - air time / 2), a = smoothed throttle - forward speed / 100
    // held to 0..1.
    struct Case {
        const char* name;
        float forward, air_time;
        int16_t selector;
        float thrust;
    };
    const Case cases[] = {
        {"standing", 0, 0, 1, 1000},      {"at 50", 50, 0, 1, 500},         {"faster than the thrust", 200, 0, 1, 0},
        {"rolling back", -100, 0, 1, 1000}, {"one second in the air", 0, 1, 1, 500}, {"1.9 s in the air", 0, 1.9f, 1, 50},
        {"two seconds in the air", 0, 2, 1, 0}, {"reverse", 0, 5, -1, -500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car cc = car(k::thrust_car_model);
        mem.record(cc.record)
            .f32(cr::throttle, 1)
            .f32(cr::clutch_torque, 1)
            .f32(cr::local_velocity + 8, c.forward)
            .u16(cr::gear_selector, uint16_t(c.selector))
            .f32(cr::physics_time, 10)
            .f32(cr::last_ground_time, 10 - c.air_time)
            .u16(cr::engine_speed_index, 2000)
            .f32(cr::engine_speed, 3000)
            .f32(cr::wheel_drive_torque + 8, -10)
            .f32(cr::wheel_drive_torque + 12, -10);
        run(car_update_800712EC, cc.record);
        EXPECT_NEAR(mem.f32(cc.record + cr::extra_forward_force), c.thrust, 1e-3f);
        EXPECT_EQ(mem.f32(cc.record + cr::engine_torque), 100.0f);
        EXPECT_EQ(mem.f32(cc.record + cr::engine_speed), 3000 + 0.5f * (engine_inverse_inertia * 100));
        EXPECT_EQ(mem.f32(cc.record + cr::wheel_drive_torque + 8), 0.0f);
        EXPECT_EQ(mem.f32(cc.record + cr::wheel_drive_torque + 12), 0.0f);
    }
    // The smoothed throttle moves half way (dt 0.5) toward the pedal.
    Car cc = car(k::thrust_car_model);
    mem.record(cc.record).f32(cr::throttle, 1).f32(cr::clutch_torque, 0.2f).f32(cr::physics_time, 1).f32(cr::last_ground_time, 1);
    run(car_update_800712EC, cc.record);
    EXPECT_FLOAT_EQ(mem.f32(cc.record + cr::clutch_torque), 0.6f);
    EXPECT_NEAR(mem.f32(cc.record + cr::extra_forward_force), 600, 1e-3f);
}

} // namespace
