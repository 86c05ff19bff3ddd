// The integer interpolation with its trap, the torque table lookup, the engine torque with its
// gears and boosts, and the automatic gearbox's shift timing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "gamecode/main_b/engine_gearbox.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace k = gamecode::engine_gearbox;

namespace {

class EngineGearboxTest : public RaceCoreTest {
protected:
    // A torque table of entries 100 r + 10 c, its idle entry 40 and reverse slope 300; or one
    // value everywhere.
    uint32_t table(int16_t everywhere = -1) {
        uint32_t t = mem.alloc(240);
        for (uint32_t r = 0; r < 10; ++r) {
            for (uint32_t c = 0; c < 12; ++c) {
                mem.put_u16(t + 24 * r + 2 * c, uint16_t(everywhere >= 0 ? everywhere : int16_t(100 * r + 10 * c)));
            }
        }
        if (everywhere < 0) {
            mem.put_u16(t, 40);
            mem.put_u16(t + 22, 300);
        }
        return t;
    }
    int16_t lookup(uint32_t t, int32_t index, int32_t throttle, int32_t running, int32_t idle_hold) {
        // The idle hold is read from its word's low half only.
        return int16_t(run(engine_torque_lookup_80070A78, 0u, index, throttle, running, 0x00010000u | uint32_t(idle_hold), t).v0());
    }
};

using EngineGearboxDeathTest = EngineGearboxTest;

TEST_F(EngineGearboxTest, InterpolationTruncatesTowardZeroIntoSixteenBits) {
    struct Case {
        int32_t y0, y1, x, range, result;
    };
    const Case cases[] = {
        {0, 100, 575, 1149, 50}, {100, 0, 575, 1149, 50}, {-10, 10, 1, 3, -4}, {7, 7, 5, 14, 7},
        {30000, 40000, 1, 1, int16_t(40000)}, {0, 10, 3, -1, -30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(value_interpolate_80070A20, c.y0, c.y1, c.x, c.range).v0_s32(), c.result)
            << c.y0 << " " << c.y1 << " " << c.x << " / " << c.range;
    }
}

TEST_F(EngineGearboxDeathTest, InterpolationKeepsTheGamesTrapForAZeroRange) {
    EXPECT_EXIT(
        {
            dup2(2, 1);
            run(value_interpolate_80070A20, 0, 100, 5, 0);
        },
        ::testing::ExitedWithCode(1), "Encountered break at original vram 0x80070A3C");
}

TEST_F(EngineGearboxTest, TorqueLookupBandsAndEdges) {
    const uint32_t t = table();
    struct Case {
        int32_t index, throttle, running, idle_hold, torque;
    };
    const Case cases[] = {
        {-1001, 64, 1, 0, 70},   {-1001, 64, 1, 1, 70},
        {-1000, 0, 1, 0, -300},  {-1000, 0, 1, 1, -260},  {-1, 0, 1, 0, 0},   // reverse slope, truncated
        {250, 0, 1, 0, -20},     {250, 0, 1, 1, 40},      {499, 0, 0, 0, -39},  // half of minus the idle entry
        {500, 70, 0, 0, -40},                                                  // engine off
        {999, 70, 1, 1, 40},     {1000, 0, 1, 1, 7},                           // held at idle below 1000
        {4025, 35, 1, 0, 142},                                                 // columns 3-4, rows 2-3
        {12649, 35, 1, 0, 180},  {12650, 35, 1, 0, 180},  {30000, 35, 1, 0, 180},  // column 10 at full weight
        {1150, 125, 1, 0, 451},  {1150, 128, 1, 0, 451},                       // rows 8-9 at 13 of 14
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lookup(t, c.index, c.throttle, c.running, c.idle_hold), c.torque)
            << "index " << c.index << " throttle " << c.throttle << " running " << c.running << " idle " << c.idle_hold;
    }
}

TEST_F(EngineGearboxTest, EngineTorqueByGearBoostAndGearbox) {
    // Flat tables: 200 x 0.5 = 100 from the torque curve, 150 from the boost curve.
    struct Case {
        const char* name;
        int16_t gear;
        float engine_speed, speed;
        int32_t boost_kind, boost_state;
        int16_t automatic;
        float torque;
    };
    const Case cases[] = {
        {"gear 1", 1, 1600, 10, 0, 0, 0, 100 * 1.2f},
        {"gear 2", 2, 1600, 10, 0, 0, 0, 100 * 1.1f},       // index 800
        {"gear 3: index 400, below the idle band", 3, 1600, 10, 0, 0, 0, -160},
        {"neutral uses the other gears' scale", 0, 4000, 10, 0, 0, 0, 100},
        {"boost 1", 3, 4000, 41, 1, 1, 0, 150 * 1.3f},
        {"boost 1 at 40 ft/s", 3, 4000, 40, 1, 1, 0, 100},
        {"boost 1 in the wrong state", 3, 4000, 41, 1, 2, 0, 100},
        {"boost 2", 3, 4000, 41, 2, 2, 0, 150 * 1.3f},
        {"automatic below the top gear", 3, 4000, 10, 0, 0, 1, 75},
        {"automatic in the top gear", 4, 4000, 10, 0, 0, 1, 100},
        {"boost, automatic below the top gear", 3, 4000, 41, 1, 1, 1, 150 * 1.3f * 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car car = write_car(mem, 0);
        mem.record(car.record)
            .u32(cr::torque_curve, table(200))
            .u32(cr::boost_torque_curve, table(300))
            .u16(cr::gear, uint16_t(c.gear))
            .f32(cr::engine_speed, c.engine_speed)
            .f32(cr::speed, c.speed)
            .f32(cr::throttle, 1)
            .u16(cr::engine_running, 1)
            .u32(cr::boost_kind, uint32_t(c.boost_kind))
            .u32(cr::boost_state, uint32_t(c.boost_state))
            .u16(cr::auto_gearbox, uint16_t(c.automatic));
        run(engine_torque_step_80070DB8, car.record);
        EXPECT_FLOAT_EQ(mem.f32(car.record + cr::engine_torque), c.torque);
    }
}

TEST_F(EngineGearboxTest, AutomaticShiftsWaitASecondButFollowTheSelectorAtOnce) {
    // Up at 5000 x (throttle + 3) / 4 rpm, down at 0.6 of that; ratios 3.2, 2.1, 1.4, 1.0, final 3.5.
    Car car = write_car(mem, 0);
    auto step = [&](float time, int16_t selector, float engine_speed, float throttle = 1) {
        mem.record(car.record)
            .f32(cr::physics_time, time)
            .u16(cr::gear_selector, uint16_t(selector))
            .f32(cr::engine_speed, engine_speed)
            .f32(cr::throttle, throttle);
        run(auto_gearbox_step_800711F4, car.record);
        return mem.s16(car.record + cr::gear);
    };
    mem.put_f32(car.record + cr::driven_wheel_spin, 100);   // gear 1 gives 3.5 x 3.2 x 100 = 1120 < 5000
    EXPECT_EQ(step(0.1f, 1, 4000), 1) << "out of neutral: the lowest gear under the upshift speed";
    EXPECT_EQ(mem.f32(car.record + cr::next_shift_time), 0.0f) << "picking a gear is not a shift";
    EXPECT_EQ(step(0.1f, 1, 6000), 2);
    EXPECT_EQ(mem.f32(car.record + cr::next_shift_time), 1.1f);
    EXPECT_EQ(step(0.5f, 1, 6000), 2) << "a second has not passed";
    EXPECT_EQ(step(1.1f, 1, 6000), 2) << "the shift time itself is not past";
    EXPECT_EQ(step(1.2f, 1, 6000), 3);
    EXPECT_EQ(step(2.3f, 1, 2000), 2);
    EXPECT_EQ(step(2.3f, 1, 4000, 0), 2) << "not past the new shift time, even below 3750 at no throttle";
    EXPECT_EQ(step(3.4f, 1, 4000, 0), 3) << "no throttle lowers the upshift speed to 3750";
    EXPECT_EQ(step(3.5f, -1, 4000), -1) << "reverse at once";
    EXPECT_EQ(step(3.5f, 0, 4000), 0) << "neutral at once";
    mem.put_f32(car.record + cr::driven_wheel_spin, 1000);  // 11200, 7350, 4900
    EXPECT_EQ(step(3.6f, 1, 4000), 3) << "out of neutral again before the shift time";

    run(gear_ratio_update_800709E8, car.record);
    EXPECT_FLOAT_EQ(mem.f32(car.record + cr::gear_ratio), 1.4f);
    EXPECT_FLOAT_EQ(mem.f32(car.record + cr::total_ratio), 3.5f * 1.4f);
}

} // namespace
