// Path movers: the yaw matrix and the car record a mover drives, one step's point taking,
// markers, leader and turn limits, and a route with a turn marker run frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "main_a/host_trigonometry.hpp"
#include "main_b/drone_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace k = gamecode::path_movers;
namespace reg = ozarur::reg;

namespace {

struct RoutePoint {
    float x, z;
    int16_t target_speed;
    float heading;
};

class PathMoversTest : public DroneTest {
protected:
    void SetUp() override {
        DroneTest::SetUp();
        fake_trigonometry(fakes);
        mem.put_u32(k::first_car, cr::address(4));
    }
    uint32_t route(std::initializer_list<RoutePoint> points) {
        const uint32_t first = mem.alloc(k::point_size * uint32_t(points.size()));
        uint32_t p = first;
        for (const RoutePoint& r : points) {
            mem.record(p).f32(k::point_x, r.x).f32(k::point_z, r.z).u16(k::point_target_speed, uint16_t(r.target_speed)).f32(k::point_heading, r.heading);
            p += k::point_size;
        }
        return first;
    }
    // Mover i on `points`, facing +z (yaw 0) at `position` with `speed`, targeting point `target`.
    uint32_t mover(uint32_t i, uint32_t points, Vector3 position, float speed, uint8_t target, float last_distance = 1.0e6f) {
        const uint32_t m = k::records + k::size * i;
        mem.record(m)
            .u32(k::points, points)
            .floats(k::orientation, {1, 0, 0, 0, 1, 0, 0, 0, 1})
            .floats(k::position, {position[0], position[1], position[2]})
            .f32(k::speed, speed)
            .f32(k::last_distance, last_distance)
            .u8(k::point_index, target);
        mem.put_u8(k::count, uint8_t(i + 1));
        return m;
    }
    void step(float dt) { call(path_movers_step_80075FB8).freg(12, dt).run(); }
    std::vector<float> at(uint32_t m, uint32_t offset, uint32_t n = 3) const { return mem.floats(m + offset, n); }
};

TEST_F(PathMoversTest, YawMatrixAndTheCarRecordItDrives) {
    const uint32_t out = mem.new_floats({9, 9, 9, 9, 9, 9, 9, 9, 9});
    call(mover_yaw_matrix_set_80075F58).freg(22, drone_values::pi / 2).reg(reg::s0, out).run();
    expect_near(mem.floats(out, 9), {0, 0, 1, 0, 1, 0, -1, 0, 0});

    const uint32_t m = mover(0, 0, {1, 2, 3}, 10, 0);
    mem.put_floats(m + k::orientation, {0, 0, -1, 0, 1, 0, 1, 0, 0});  // forward +x
    const uint32_t car = cr::address(4);
    call(mover_car_sync_80075EAC).reg(reg::a2, m).reg(reg::s0, car).freg(12, 0.5f).run();
    EXPECT_EQ(mem.floats(car + cr::velocity, 3), (std::vector<float>{10, 0, 0}));
    EXPECT_EQ(mem.floats(car + cr::lead_point, 3), (std::vector<float>{2, 2, 3}));
    EXPECT_EQ(mem.floats(car + cr::orientation, 9), at(m, k::orientation, 9));
    EXPECT_EQ(mem.floats(car + cr::orientation_copy, 9), at(m, k::orientation, 9));
}

TEST_F(PathMoversTest, PointsAreTakenWhenPassedAndMarkersActAtOnce) {
    struct Case {
        const char* name;
        float z, last_distance;
        int16_t after;  // the point after the one taken: a speed or a marker
        float heading;  // of that point
        // Expected: target, speed, yaw, position and the car's velocity.
        uint8_t index;
        float speed, yaw;
        std::vector<float> position, velocity;
    };
    // Mover at speed 10, half a unit of frame time: a step of 5 toward point 1 at z = 100.
    const Case cases[] = {
        {"driving toward the point", 0, 1.0e6f, 30, 0, 1, 10.5f, 0, {0, 0, 5}, {0, 0, 10.5f}},
        {"a step past it takes it and still moves the whole step", 98, 1.0e6f, 30, 0, 2, 20, 0, {0, 0, 103}, {0, 0, 20}},
        {"further than before: passed", 110, 2, 30, 0, 2, 20, 0, {0, 0, 115}, {0, 0, 20}},
        // Yaw pi/2 faces -x: the old step goes that way, and the negative speed drives along +x.
        {"-3: reversed and turned to its heading, the point after it targeted", 98, 1.0e6f, -3, -drone_values::pi / 2, 3, -20,
         drone_values::pi / 2, {-5, 0, 98}, {20, 0, 0}},
        {"-2: back on the first point at its height, the second targeted", 98, 1.0e6f, -2, 0, 1, 20, 0, {10, 7, 5}, {0, 0, 20}},
        {"another marker: the first point targeted where it stands", 98, 1.0e6f, -5, 0, 0, 20, 0, {0, 7, 103}, {0, 0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t points = route({{10, 0, 15, 0}, {0, 100, 20, 0}, {0, 200, c.after, c.heading}, {0, 300, 40, 0}});
        const float height = c.after == -2 || c.after == -5 ? 7.0f : 0.0f;
        const uint32_t m = mover(0, points, {0, height, c.z}, 10, 1, c.last_distance);
        step(0.5f);
        EXPECT_EQ(mem.u8(m + k::point_index), c.index);
        EXPECT_FLOAT_EQ(mem.f32(m + k::speed), c.speed);
        EXPECT_NEAR(mem.f32(m + k::yaw), c.yaw, 1e-6f);
        expect_near(at(m, k::position), c.position);
        expect_near(mem.floats(cr::address(4) + cr::velocity, 3), c.velocity, 1e-5f);
    }
}

TEST_F(PathMoversTest, TurnsAreLimitedAndWrapped) {
    mem.put_f32(k::turn_change_min, -0.02f);  // apart from the largest change, to show which one limits
    struct Case {
        const char* name;
        float yaw, last_turn, heading;
        float expected_yaw, expected_turn;
    };
    const float pi = drone_values::pi;
    const Case cases[] = {
        {"a small turn as it is", 0, 0, -0.04f, 0.02f, 0.02f},
        {"a large error: by the largest change", 0, 0, -2, 0.05f, 0.05f},
        // Kept: a turn that drops too fast is limited by the largest change, not the smallest.
        {"a large error the other way", 0, 0, 2, -0.05f, -0.05f},
        {"an error past the half turn goes the short way", 3, 0, 3, 3.05f, 0.05f},
        {"the yaw wraps past the half turn", 3.12f, 0.04f, 3.1f, 3.12f + (-6.22f + 2 * pi) / 2 - 2 * pi,
         (-3.1f - 3.12f + 2 * pi) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t points = route({{0, 0, 10, 0}, {0, 1000, 10, c.heading}});
        const uint32_t m = mover(0, points, {0, 0, 0}, 10, 1);
        mem.record(m).f32(k::yaw, c.yaw).f32(k::last_turn, c.last_turn);
        step(0.5f);
        EXPECT_NEAR(mem.f32(m + k::last_turn), c.expected_turn, 1e-5f);
        EXPECT_NEAR(mem.f32(m + k::yaw), c.expected_yaw, 1e-5f);
        const float yaw = mem.f32(m + k::yaw);
        expect_near(at(m, k::orientation, 9), {std::cos(yaw), 0, std::sin(yaw), 0, 1, 0, -std::sin(yaw), 0, std::cos(yaw)});
    }
}

TEST_F(PathMoversTest, AFollowerDrivesAtItsLeadersSpeedOfThisFrame) {
    const uint32_t points = route({{0, 0, 10, 0}, {0, 1000, 30, 0}});
    const uint32_t leader = mover(0, points, {0, 0, 0}, 10, 1);
    const uint32_t follower = mover(1, points, {20, 0, 0}, 4, 1);
    mem.put_u32(follower + k::leader, leader);
    step(0.5f);
    EXPECT_FLOAT_EQ(mem.f32(leader + k::speed), 10 + 5 * 20 / 1000.0f);
    EXPECT_EQ(mem.f32(follower + k::speed), mem.f32(leader + k::speed));
    EXPECT_EQ(at(follower, k::position), (std::vector<float>{20, 0, 2}));  // moved by its own old speed
    EXPECT_EQ(mem.floats(cr::address(5) + cr::lead_point, 3), (std::vector<float>{20, 0, 6}));
}

TEST_F(PathMoversTest, AMoverRunsItsRouteWithATurnMarker) {
    // Out at 2 a frame to z = 40, where it backs up (still facing +z) toward z = 10, then starts
    // over from the first point.
    const uint32_t points = route({{0, 0, 2, 0}, {0, 40, 2, 0}, {0, 40, -3, 0}, {0, 10, 2, 0}, {0, 0, -2, 0}});
    const uint32_t m = mover(0, points, {0, 3, 0}, 2, 1);
    const uint32_t car = cr::address(6);
    mem.put_u32(k::first_car, car);
    struct Frame {
        float z, speed;
        int index;
    };
    std::vector<Frame> frames;
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE(frame);
        const float speed_before = mem.f32(m + k::speed);
        step(1.0f);
        const float z = mem.f32(m + k::position + 8);
        frames.push_back({z, mem.f32(m + k::speed), mem.u8(m + k::point_index)});
        EXPECT_EQ(at(m, k::position, 2), (std::vector<float>{0, 3}));  // on its line, the height kept
        // The car record follows: the mover's speed along +z, the lead point two steps on.
        EXPECT_EQ(mem.floats(car + cr::velocity, 3), (std::vector<float>{0, 0, frames.back().speed}));
        EXPECT_EQ(mem.f32(car + cr::lead_point + 8), z + speed_before * 2.0f);
    }
    // Forward to the turn point, then one step past it as the marker reverses the speed.
    int f = 0;
    for (; frames[f].speed > 0; ++f) {
        EXPECT_EQ(frames[f].z, 2.0f * float(f + 1));
    }
    EXPECT_EQ(frames[f].z, 42.0f);
    EXPECT_EQ(frames[f].index, 3);
    // Backing up toward z = 10 until it is passed; the restart marker after it puts the mover back
    // on the first point at once (moved by the last backward step) and targets the second.
    for (++f; frames[f].index == 3; ++f) {
        EXPECT_LT(frames[f].z, frames[f - 1].z);
    }
    EXPECT_LT(frames[f - 1].z, 10.0f);
    EXPECT_EQ(frames[f].index, 1);
    EXPECT_LE(frames[f].z, 0.0f);
    EXPECT_EQ(frames[f].speed, 2.0f);
    // And out again.
    EXPECT_EQ(frames[f + 1].z, frames[f].z + 2.0f);
    EXPECT_EQ(frames[f + 1].index, 1);
}

} // namespace
