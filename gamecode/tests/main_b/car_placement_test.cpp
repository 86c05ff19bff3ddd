// The placement flight: the quaternion and interpolation routines, the arc's lift, the status
// flags, and a whole 1.5 s flight step by step from its start to place_end.
#include <gtest/gtest.h>

#include <vector>

#include "gamecode/main_b/rigid_body.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/drone_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::car_placement;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t orientation_renormalise_scaled = 0x80069330;

TEST_F(DroneTest, QuaternionMatrixInterpolationAndVibrationLevel) {
    struct Quat {
        const char* name;
        std::vector<float> q, m;
    };
    const Quat quats[] = {
        {"zero: the zero matrix", {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"identity", {1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"not unit: divided by its squared length", {2, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"a quarter turn about y", {1, 0, 1, 0}, {0, 0, 1, 0, 1, 0, -1, 0, 0}},
        {"a half turn about x", {0, 1, 0, 0}, {1, 0, 0, 0, -1, 0, 0, 0, -1}},
    };
    for (const Quat& c : quats) {
        SCOPED_TRACE(c.name);
        const uint32_t q = mem.new_floats({c.q[0], c.q[1], c.q[2], c.q[3]});
        const uint32_t out = mem.new_floats({9, 9, 9, 9, 9, 9, 9, 9, 9});
        run(quat_to_matrix_8007531C, q, out);
        EXPECT_EQ(mem.floats(out, 9), c.m);
    }

    struct Lerp {
        const char* name;
        uint32_t count;
        float x0, x1, x;
        std::vector<float> expected;
    };
    const Lerp lerps[] = {
        {"a quarter of the way", 3, 0, 2, 0.5f, {1.5f, 5, -1}},
        {"x1 equal to x0 copies A", 3, 1, 1, 5, {1, 2, 3}},
        {"the count as a half-word", 0x10002, 0, 2, 0.5f, {1.5f, 5, 9}},
        {"a count of 0 writes nothing", 0, 0, 2, 0.5f, {9, 9, 9}},
        {"a negative count writes nothing", 0xFFFF, 0, 2, 0.5f, {9, 9, 9}},
    };
    for (const Lerp& c : lerps) {
        SCOPED_TRACE(c.name);
        const uint32_t a = mem.new_floats({1, 2, 3}), b = mem.new_floats({3, 14, -13});
        const uint32_t out = mem.new_floats({9, 9, 9});
        call(array_lerp_80075294).args(a, b, c.count, c.x0, c.x1, c.x, out).run();
        EXPECT_EQ(mem.floats(out, 3), c.expected);
    }

    run(port_vibration_level_set_80075284, 2, 0x1234);
    EXPECT_EQ(mem.u8(k::port_vibration_level + 2), 0x34);
    EXPECT_EQ(mem.u8(k::port_vibration_level + 1), 0);
}

class PlacementTest : public DroneTest {
protected:
    void SetUp() override {
        DroneTest::SetUp();
        place(write_car(mem, 1));
    }
    void place(const Car& c) {
        car = c;
        mem.record(car.record)
            .floats(cr::place_start, {-300, 20, 40})
            .floats(cr::place_end, {500, 20, -560})  // 1000 from the start
            .floats(cr::place_rot_start, {1, 0, 0, 0})
            .floats(cr::place_rot_end, {0, 0, 1, 0})
            .f32(cr::place_start_time, 2.0f)
            .u8(cr::place_pending, 1);
    }
    void step(float elapsed) {
        mem.put_f32(wrecks::timer_game_time, 2.0f + elapsed);
        run(car_place_step_800754B4, car.record);
    }
    std::vector<float> field(uint32_t offset, uint32_t n = 3) const { return mem.floats(car.record + offset, n); }
    Car car{};
};

TEST_F(PlacementTest, TheArcRisesByAnEighthOfItsLengthAtMost100) {
    struct Case {
        const char* name;
        std::vector<float> end;
        std::vector<float> mid;
    };
    const Case cases[] = {
        {"1000 apart: 100, not 125", {500, 20, -560}, {100, 120, -260}},
        {"400 apart: 50", {-300, 20, 440}, {-300, 70, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.record(car.record).floats(cr::place_end, {c.end[0], c.end[1], c.end[2]}).u16(cr::control_mode, 0).u32(cr::status_flags, 0x0F);
        step(0);
        EXPECT_EQ(mem.floats(k::place_mid + 12, 3), c.mid);
        EXPECT_EQ(mem.u32(car.record + cr::status_flags), 0x07u);
        EXPECT_EQ(mem.s16(car.record + cr::control_mode), 1);
        EXPECT_EQ(field(cr::position), (std::vector<float>{-300, 20, 40}));
    }
}

TEST_F(PlacementTest, StatusFlagsAndThePendingMarkFollowTheSurfaceRecord) {
    const uint32_t record = wrecks::slot_surface_records + wrecks::slot_surface_record_size;
    struct Case {
        const char* name;
        uint8_t kind, state;
        uint32_t flags, expected;
    };
    const Case cases[] = {
        {"kind 8, state 2: bits 0x60 cleared", 8, 2, 0xFFFFFFFF, 0xFFFFFF9F},
        {"kind 8, state 0: as any other kind", 8, 0, 0xFFFFFFFF, 0x3FFFEF},
        {"kind 8, another state: unchanged", 8, 1, 0xFFFFFFFF, 0xFFFFFFFF},
        {"another kind with bit 0x10", 0, 0, 0xFFC00010, 0},
        {"another kind without it: unchanged", 0, 0, 0xFFC00000, 0xFFC00000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.put_u8(record, c.kind);
        mem.put_u8(k::surface_state + 1, c.state);
        mem.record(car.record).u16(cr::control_mode, 5).u32(cr::status_flags, c.flags);
        step(0.5f);
        EXPECT_EQ(mem.u32(car.record + cr::status_flags), c.expected);
    }

    struct Landing {
        const char* name;
        uint8_t kind;
        int16_t frozen;
        uint8_t pending;
    };
    const Landing landings[] = {{"kind 8", 8, 0, 0}, {"a served car", 0, 1, 0}, {"neither: still pending", 0, 0, 1}};
    for (const Landing& c : landings) {
        SCOPED_TRACE(c.name);
        mem.put_u8(record, c.kind);
        mem.record(car.record).u16(cr::control_mode, 5).u16(cr::speed_frozen, uint16_t(c.frozen)).u8(cr::place_pending, 1);
        step(1.6f);
        EXPECT_EQ(mem.s16(car.record + cr::control_mode), k::placed);
        EXPECT_EQ(mem.u8(car.record + cr::place_pending), c.pending);
    }
}

TEST_F(PlacementTest, ARespawnedCarFliesItsArcToPlaceEndExactly) {
    // A player's car (shown in a view: its velocity is damped) at 60 steps a second.
    place(write_car(mem, 1, {.player = true}));
    mem.record(car.record).floats(cr::world_velocity, {30, -6, 0}).floats(cr::position, {7, 7, 7}).u16(cr::control_mode, 0);
    mem.put_u8(rigid_body::renormalise_scaled, 1);
    FakeRoutine& renormalise = fakes.at(orientation_renormalise_scaled);

    std::vector<float> orientation_at_half;
    for (int n = 0; n <= 91; ++n) {
        SCOPED_TRACE(n);
        const std::vector<float> before = field(cr::position);
        step(float(n) / 60);
        const std::vector<float> position = field(cr::position);
        if (n == 0) {
            EXPECT_EQ(position, (std::vector<float>{-300, 20, 40}));
            EXPECT_EQ(field(cr::orientation, 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
        }
        if (n < 45) {
            // Damped by 1 - t, down to nothing below the cut-off.
            EXPECT_LT(std::abs(field(cr::world_velocity)[0]), 30.0f * (1 - float(n * n) / (45 * 45)) + 1e-3f);
            EXPECT_LE(position[1], 120.0f);
        }
        if (n == 44) {
            orientation_at_half = field(cr::orientation, 9);
            const float t = float(44 * 44) / (45 * 45), w = 1 - t;
            const float s = 1 / (w * w + t * t);
            expect_near(orientation_at_half, {(w * w - t * t) * s, 0, 2 * w * t * s, 0, 1, 0, -2 * w * t * s, 0, (w * w - t * t) * s});
            EXPECT_EQ(renormalise.count(), 45u);
        }
        if (n == 45) {
            EXPECT_EQ(position, (std::vector<float>{100, 120, -260}));  // the top of the arc
        }
        if (n >= 45) {
            EXPECT_EQ(field(cr::orientation, 9), orientation_at_half);  // final from 0.75 s on
            EXPECT_EQ(field(cr::world_velocity), (std::vector<float>{0, 0, 0}));
        }
        if (n == 90) {
            EXPECT_EQ(position, (std::vector<float>{500, 20, -560}));
            EXPECT_EQ(mem.s16(car.record + cr::control_mode), 91);
        }
        if (n == 91) {
            EXPECT_EQ(position, before);  // the step after lands without moving
            EXPECT_EQ(mem.s16(car.record + cr::control_mode), k::placed);
        }
    }
    EXPECT_EQ(renormalise.count(), 45u);
    EXPECT_EQ(renormalise.last().a(0), car.record);
}

TEST_F(PlacementTest, AComputerCarOutOfEveryViewKeepsItsVelocity) {
    mem.record(car.record).floats(cr::world_velocity, {30, -6, 0}).u16(cr::control_mode, 0);
    for (int n = 0; n < 45; ++n) {
        step(float(n) / 60);
    }
    EXPECT_EQ(field(cr::world_velocity), (std::vector<float>{30, -6, 0}));
}

} // namespace
