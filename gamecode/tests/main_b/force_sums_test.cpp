// The force sum, the yaw torque and the torque sum of a car.
#include <gtest/gtest.h>

#include <string>

#include "gamecode/main_b/force_sums.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;

namespace {

class ForceSumsTest : public RaceCoreTest {
protected:
    void put(uint32_t address, Vector3 v) { mem.put_floats(address, {v[0], v[1], v[2]}); }
    std::vector<float> v3(uint32_t address) { return mem.floats(address, 3); }
};

TEST_F(ForceSumsTest, ForceSumAddsWheelsGravityDragContactsAndCollision) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        Car car = write_car(mem, 0, {.orientation = {1, 0, 0, 0, 0.75f, 0.5f, 0, -0.5f, 0.75f}});
        for (uint32_t k = 0; k < 4; ++k) {
            put(car.record + cr::wheel_force + 12 * k, {float(k + 1), 10.0f * float(k + 1), 0});
            put(car.record + cr::wheel_contact_force + 12 * k, {0, 5, 0});
        }
        mem.put_f32(car.record + cr::wheel_force + 24 + 8, 300);
        mem.put_f32(car.record + cr::wheel_force + 36 + 8, 100);
        mem.put_u8(car.record + cr::rear_axle_locked, locked ? 1 : 0);
        put(car.record + cr::gravity_world, {0, -3000, 0});
        put(car.record + cr::drag_force, {1, 2, -50});
        put(car.record + cr::collision_force, {10, 0, 0});
        mem.put_f32(car.record + cr::extra_forward_force, 7);
        run(car_force_sum_8006A02C, car.record);

        EXPECT_EQ(v3(car.record + cr::gravity_local), (std::vector<float>{0, -2250, 1500})) << "gravity in the car frame";
        EXPECT_EQ(v3(car.record + cr::force), (std::vector<float>{10 + 1 + 10, 100 - 2250 + 2 + 20, 400 + 1500 - 50 + 7}));
        EXPECT_EQ(mem.f32(car.record + cr::wheel_force + 24 + 8), locked ? 200.0f : 300.0f);
        EXPECT_EQ(mem.f32(car.record + cr::wheel_force + 36 + 8), locked ? 200.0f : 100.0f);
    }
}

TEST_F(ForceSumsTest, YawTorqueDampsTheSkidAndAddsTheAssistSteering) {
    struct Case {
        const char* name;
        uint32_t flags;
        Vector3 velocity;
        float yaw_rate, speed;
        int16_t frozen;
        float assist, steer;
        bool rear_in_air;
        float expected;
    };
    // Yaw damping gain 100 and throttle 0.5 throughout. At velocity (6, 0, 8) and speed 10, o =
    // 0.2 and the curve (o - o^4) 0.5 + o^4 = 0.1008: G = 100.8.
    const Case cases[] = {
        {"no yaw torque bit", 0x10, {6, 0, 8}, 1, 10, 0, 0, 0, false, 0},
        {"rolling backwards", 0, {6, 0, -8}, 1, 10, 0, 0, 0, false, 0},
        {"frozen, sliding and yawing right", 0, {2, 0, 8}, 1, 10, 1, 0, 0, false, -200},
        {"frozen, yawing the other way", 0, {2, 0, 8}, -1, 10, 1, 0, 0, false, 0},
        {"skid to the right", 0, {6, 0, 8}, 1, 10, 0, 0, 0, false, -100.8f},
        {"skid to the left", 0, {-6, 0, 8}, -1, 10, 0, 0, 0, false, 100.8f},
        {"yawing out of the skid", 0, {6, 0, 8}, -1, 10, 0, 0, 0, false, 0},
        {"assist halves and steers", 0, {6, 0, 8}, 1, 10, 0, 2, 0.25f, false, -50.4f - 5},
        {"assist, rear wheels in the air", 0, {6, 0, 8}, 1, 10, 0, 2, 0.25f, true, -50.4f},
        {"below the damping speed", 0, {3, 0, 4}, 1, 5, 0, 2, 0.25f, false, -2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car car = write_car(mem, 0);
        mem.put_u32(car.record + cr::status_flags, c.flags);
        put(car.record + cr::local_velocity, c.velocity);
        put(car.record + cr::angular_velocity, {0.5f, c.yaw_rate, 0.5f});
        put(car.record + cr::extra_torque, {9, 9, 9});
        mem.put_f32(car.record + cr::speed, c.speed);
        mem.put_u16(car.record + cr::speed_frozen, uint16_t(c.frozen));
        mem.put_f32(car.record + cr::throttle, 0.5f);
        mem.put_f32(car.record + cr::yaw_damping, 100);
        mem.put_f32(car.record + cr::yaw_assist, c.assist);
        mem.put_f32(car.record + cr::steer_input, c.steer);
        for (uint32_t k = 0; k < 4; ++k) {
            mem.put_u32(car.record + cr::wheel_contact + 4 * k, k >= 2 && c.rear_in_air ? 8 : 0);
        }
        run(car_yaw_torque_compute_80069E74, car.record);
        std::vector<float> t = v3(car.record + cr::extra_torque);
        EXPECT_EQ(t[0], 0.0f);
        EXPECT_NEAR(t[1], c.expected, 1e-4f);
        EXPECT_EQ(t[2], 0.0f);
    }
}

TEST_F(ForceSumsTest, TorqueSumTakesEachForceAtItsArmForceFirst) {
    // Wheels at (-+2, -0.5, +-3); the force arms reach down by the suspension compression, the
    // contact arms lie at the mount height 0.
    CarDataSpec data;
    data.wheel_mount = {{{-2, -0.5f, 3}, {2, -0.5f, 3}, {-2, -0.5f, -3}, {2, -0.5f, -3}}};
    struct Case {
        const char* name;
        float compression;
        std::array<Vector3, 4> wheel, contact;
        Vector3 extra, expected;
    };
    const Vector3 zero{};
    const Case cases[] = {
        {"equal loads", 0.5f, {{{0, 100, 0}, {0, 100, 0}, {0, 100, 0}, {0, 100, 0}}}, {}, zero, {0, 0, 0}},
        {"front left load", 0.5f, {{{0, 100, 0}, zero, zero, zero}}, {}, zero, {300, 0, 200}},
        {"force along the arm", 0.5f, {{{-20, 0, 30}, zero, zero, zero}}, {}, zero, {0, 0, 0}},
        {"front side forces", 1.0f, {{{50, 0, 0}, {50, 0, 0}, zero, zero}}, {}, zero, {0, -300, 50}},
        {"contact force at mount height", 1.0f, {}, {{{50, 0, 0}, zero, zero, zero}}, zero, {0, -150, 0}},
        {"extra torque", 0.5f, {}, {}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car car = write_car(mem, 0, {.car_data = new_car_data(mem, data)});
        for (uint32_t k = 0; k < 4; ++k) {
            put(car.record + cr::wheel_force + 12 * k, c.wheel[k]);
            put(car.record + cr::wheel_contact_force + 12 * k, c.contact[k]);
            mem.put_f32(car.record + cr::suspension_compression + 4 * k, c.compression);
        }
        put(car.record + cr::extra_torque, c.extra);
        run(car_torque_sum_80069AB4, car.record);
        EXPECT_EQ(v3(car.record + cr::torque), (std::vector<float>{c.expected[0], c.expected[1], c.expected[2]}));
    }
}

} // namespace
