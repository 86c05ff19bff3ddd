// Computer drivers: lane-point steps and the nearest-point search, the lane choice and its turn
// order, the projection onto the lane segment, the driver's target speed, look-ahead, pedals,
// steering and respawn request, and the traffic step with its lane modes.
#include <gtest/gtest.h>

#include <vector>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/vector_arithmetic.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/drone_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace ds = gamecode::drone_state;
namespace k = gamecode::computer_drivers;
namespace v = gamecode::testing::drone_values;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t drone_target_adjust = 0x80071FBC;
constexpr uint32_t vector_products = routine_address::vector_products;

TEST_F(DroneTest, PairNormaliseAndThePointBefore) {
    struct Pair {
        float x, z, ux, uz, length;
    };
    for (const Pair& c : {Pair{3, 4, 0.6f, 0.8f, 5}, Pair{0, 0, 1, 0, 0}, Pair{-2, 0, -1, 0, 2}}) {
        const uint32_t pair = mem.new_floats({c.x, c.z});
        EXPECT_EQ(run(vec2_normalize_80074008, pair).f0(), c.length);
        EXPECT_EQ(mem.floats(pair, 2), (std::vector<float>{c.ux, c.uz}));
    }

    write_route_tables(mem, test_route());  // lane 0 of six points; nodes at lane points 0, 2, 4
    struct Case {
        const char* name;
        int16_t loop_start;
        int32_t j, expected;
    };
    const Case cases[] = {
        {"the point before", 1, 3, 2},
        {"the loop start's point: back from the lane's end", 1, 2, 5},
        {"point 0 of a lane that begins before the loop", 1, 0, 0},
        {"point 0 of a lane that is all loop", 0, 0, 5},
        {"point 1 of it", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.put_u16(k::loop_start_node, uint16_t(c.loop_start));
        EXPECT_EQ(run(lane_point_prev_800748E8, c.j, 0).v0_s32(), c.expected);
    }
}

TEST_F(DroneTest, NearestLanePointIsSearchedInAWindowAroundTheCurrentPoint) {
    // Lane 3 is longer and numbered 3 ahead of lane 0 at node 0; node 1 is at lane 0's point 10
    // and lane 3's point 20, which widens the window to 7 between lanes 0 and 3.
    PathSpec path = straight_lanes({24, 24, 24, 32});
    path.checkpoints[0].crossings[4] = 3;
    PathCheckpoint node1 = path.checkpoints[0];
    node1.crossings = {10, 10, 10, 10, 20};
    path.checkpoints.push_back(node1);
    write_route_tables(mem, path);

    struct Case {
        const char* name;
        int32_t node, lane, current, p;
        int16_t x, z;
        int16_t last_mark;  // the header's first halfword
        int32_t expected;
    };
    const Case cases[] = {
        {"nearest in the window", 0, 1, 1, 2, 8, 41, 0, 2},
        {"outside the window: the nearest inside it", 0, 1, 1, 2, 8, 180, 0, 7},
        {"nothing within the bound: 0", 0, 1, 1, 10, 500, 200, 0, 0},
        {"wrapping from the lane's end to the loop start", 0, 1, 1, 23, 8, 20, 0, 1},
        {"offset and widened by the node table", 0, 3, 0, 1, 24, 220, 0, 11},
        {"last node: widened by the point counts", 1, 3, 0, 5, 24, 560, 2, 28},
        {"not the last node: the narrower window misses it", 1, 3, 0, 5, 24, 560, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.put_u16(k::last_node_mark, uint16_t(c.last_mark));
        const uint32_t point = mem.alloc(8);
        mem.put_halves(point, {uint16_t(c.x), 0, uint16_t(c.z)});
        CallResult r = call(lane_point_nearest_80074068)
                           .reg(reg::a1, uint32_t(c.node))
                           .reg(reg::a2, point)
                           .reg(reg::t0, uint32_t(c.lane))
                           .reg(reg::t2, uint32_t(c.current))
                           .reg(reg::t5, uint32_t(c.p))
                           .run();
        EXPECT_EQ(r.v0_s32(), c.expected);
    }
}

class LaneUpdateTest : public DroneTest {
protected:
    void SetUp() override {
        DroneTest::SetUp();
        write_route_tables(mem, straight_lanes());
        car = write_car(mem, 0);
        mem.put_f32(wrecks::timer_game_time, 10.0f);
        mem.put_u16(k::drone_turn_count, 1);
        mem.put_u16(k::drone_turn_list, 0);
        mem.put_u16(k::drone_path_node_index, uint16_t(-1));
        mem.record(car.record).u16(cr::speed_frozen, 1);
        mem.record(state(car)).f32(ds::respawn_clock, 3.0f).u16(ds::node_lane_point, uint16_t(-1)).u16(ds::preferred_lane, uint16_t(-1));
    }
    void update(uint32_t allowed, uint32_t which = 0) {
        const Car& c = which == 0 ? car : other;
        call(drone_lane_update_80074284).args(allowed).reg(reg::s5, c.record).reg(reg::s6, state(c)).run();
    }
    void on_lane(const Car& c, int16_t lane, int16_t point) {
        mem.record(state(c)).u16(ds::respawn_lane, uint16_t(lane)).u16(ds::respawn_lane_point, uint16_t(point));
    }
    Car car{}, other{};
};

TEST_F(LaneUpdateTest, ProjectsTheCarOntoItsSegment) {
    mem.put_halves(lane_point(0, 4), {5, 0, 80});  // the segment after next bends by 5
    mem.record(car.record).floats(cr::position, {3, 0, 50});
    on_lane(car, 0, 2);
    mem.put_u16(state(car) + ds::node_lane_point, 3);
    update(0);
    EXPECT_EQ(mem.floats(state(car) + ds::along, 4), (std::vector<float>{10, 3, 5, 20}));
    EXPECT_EQ(mem.f32(state(car) + ds::respawn_clock), 10.0f);  // restarted by the node lane point
    EXPECT_EQ(mem.s16(state(car) + ds::node_lane_point), -1);
    EXPECT_EQ(mem.s16(state(car) + ds::respawn_lane_point), 2);
}

TEST_F(LaneUpdateTest, TheLaneThatScoresBestIsTaken) {
    struct Case {
        const char* name;
        Vector3 lead, velocity;
        int16_t preferred;
        int16_t lane, point;  // expected
        bool written;
    };
    // The car is on lane 1 at point 5. Lanes are 8 apart: a lead point on lane 1 scores 1.0 there
    // for distance and 0.6 on lanes 0 and 2.
    const Case cases[] = {
        {"a stationary car far from every lane: the preferred one", {500, 0, 100}, {0, 0, 0}, 2, 2, 0, true},
        {"on lane 1 at lane speed: lane 1 stays, unwritten", {8, 0, 50}, {0, 0, 60}, -1, 1, 5, false},
        {"the preferred neighbour beats it", {8, 0, 50}, {0, 0, 60}, 2, 2, 2, true},
        {"against every lane at another speed: nothing scores", {500, 0, 0}, {0, 0, -20}, -1, 1, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.put_u16(k::drone_path_node_index, uint16_t(-1));
        mem.put_f32(k::drone_path_progress, 0.0f);
        mem.record(car.record)
            .floats(cr::lead_point, {c.lead[0], c.lead[1], c.lead[2]})
            .floats(cr::world_velocity, {c.velocity[0], c.velocity[1], c.velocity[2]});
        mem.record(state(car)).u16(ds::preferred_lane, uint16_t(c.preferred)).f32(ds::respawn_clock, 3.0f);
        on_lane(car, 1, 5);
        update(1);
        EXPECT_EQ(mem.s16(state(car) + ds::respawn_lane), c.lane);
        EXPECT_EQ(mem.s16(state(car) + ds::respawn_lane_point), c.point);
        EXPECT_EQ(mem.f32(state(car) + ds::respawn_clock), c.written ? 10.0f : 3.0f);
        EXPECT_EQ(mem.f32(k::drone_path_progress), 10.0f);
    }
}

TEST_F(LaneUpdateTest, OneCarChoosesEveryHalfSecondInTurn) {
    // Turn list: cars 3, 5, 6; car 5 is not served (speed_frozen 0) and is passed over.
    const Car cars[] = {write_car(mem, 3), write_car(mem, 5), write_car(mem, 6)};
    mem.put_u16(k::drone_turn_count, 3);
    mem.put_halves(k::drone_turn_list, {3, 5, 6});
    mem.record(cars[0].record).u16(cr::speed_frozen, 1);
    mem.record(cars[2].record).u16(cr::speed_frozen, 1);
    struct Case {
        const char* name;
        int16_t index;
        uint32_t asker;  // car index
        uint32_t allowed;
        float progress;
        int16_t expected_index;
        bool chose;
    };
    const Case cases[] = {
        {"anyone's turn: the first to ask takes it", -1, 0, 1, 0.0f, 0, true},
        {"car 3's turn passes car 5 over to car 6", 0, 3, 1, 0.0f, 2, true},
        {"car 6's turn wraps to car 3", 2, 6, 1, 0.0f, 0, true},
        {"not car 5's turn", 0, 5, 1, 0.0f, 0, false},
        {"within half a second of the last choice", -1, 0, 1, 9.6f, -1, false},
        {"choice not allowed", -1, 0, 0, 0.0f, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other = c.asker == 0 ? car : (c.asker == 3 ? cars[0] : (c.asker == 5 ? cars[1] : cars[2]));
        on_lane(other, 0, 1);
        mem.put_u16(k::drone_path_node_index, uint16_t(c.index));
        mem.put_f32(k::drone_path_progress, c.progress);
        update(c.allowed, 1);
        EXPECT_EQ(mem.s16(k::drone_path_node_index), c.expected_index);
        EXPECT_EQ(mem.f32(k::drone_path_progress), c.chose ? 10.0f : c.progress);
    }
}

// drone_drive with the traffic step faked: it sees the target speed and look-ahead point the
// driver set and answers with an aim in the car's frame.
class DriveTest : public DroneTest {
protected:
    void SetUp() override {
        DroneTest::SetUp();
        write_route_tables(mem, straight_lanes());
        car = write_car(mem, 0);
        mem.put_f32(wrecks::timer_game_time, 10.0f);
        mem.put_f32(k::drone_path_progress, 10.0f);  // no lane choice in these steps
        mem.record(car.record).f32(cr::drone_speed_factor, 1.0f);
        mem.record(state(car)).f32(ds::respawn_clock, 10.0f).u16(ds::node_lane_point, uint16_t(-1));
        fakes.at(drone_target_adjust).does([this](uint8_t*, GameContext* c) {
            seen_target = mem.f32(state(car) + ds::target_speed);
            seen_aim = mem.floats(state(car) + ds::aim, 3);
            seen_s7 = uint32_t(c->gpr[reg::s7]);
            mem.put_floats(state(car) + ds::aim, {answer[0], answer[1], answer[2]});
            if (answer_target >= 0) {
                mem.put_f32(state(car) + ds::target_speed, answer_target);
            }
        });
    }
    void drive(Vector3 position, int16_t point) {
        mem.record(car.record).floats(cr::position, {position[0], position[1], position[2]});
        mem.record(state(car)).u16(ds::respawn_lane, 0).u16(ds::respawn_lane_point, uint16_t(point));
        call(drone_drive_80074990).args(car.record).run();
    }
    float out(uint32_t field) const { return mem.f32(state(car) + field); }

    Car car{};
    Vector3 answer{0, 0, 1};
    float answer_target = -1;
    float seen_target = 0;
    std::vector<float> seen_aim;
    uint32_t seen_s7 = 99;
};

TEST_F(DriveTest, TheSegmentFollowsTheCar) {
    struct Case {
        const char* name;
        float z;
        int16_t expected_point;
        float along, clock;
    };
    const Case cases[] = {
        {"exactly at the segment's end: on to the next", 60, 3, 0, 10.0f},
        {"behind its start: back to the previous, the clock kept", 30, 1, 10, 4.0f},
        {"inside it", 50, 2, 10, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.put_f32(state(car) + ds::respawn_clock, 4.0f);
        drive({0, 0, c.z}, 2);
        EXPECT_EQ(mem.s16(state(car) + ds::respawn_lane_point), c.expected_point);
        EXPECT_EQ(out(ds::along), c.along);
        EXPECT_EQ(out(ds::respawn_clock), c.clock);
    }
}

TEST_F(DriveTest, TargetSpeedAndLookAheadComeFromTheLane) {
    mem.put_f32(k::drive_speed_unit, 4.0f);
    mem.put_u8(lane_point(0, 2) + lane_point::speed, 10);
    mem.put_u8(lane_point(0, 3) + lane_point::speed, 20);
    struct Case {
        const char* name;
        float x;
        float target;
    };
    const Case cases[] = {
        {"halfway between codes 10 and 20", 0, 15 * 4.0f},
        {"50 beside the lane", 50, 60 * (1 - 1e-4f * 50 * 50)},
        {"more than 80 beside it, then raised to 28", 90, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive({c.x, 0, 50}, 2);
        EXPECT_FLOAT_EQ(seen_target, c.target);
        EXPECT_EQ(seen_aim, (std::vector<float>{0, 0, 130}));  // 80 on along the lane
        EXPECT_EQ(seen_s7, 0u);
    }
    // A look-ahead segment shorter than the game's bound draws the debug text and aims at its end.
    FakeRoutine& style = fakes.at(0x800737E4);
    FakeRoutine& draw = fakes.at(0x800734E0);
    mem.put_f32(k::shortest_look_ahead, 25.0f);
    drive({0, 0, 50}, 2);
    EXPECT_EQ(seen_aim, (std::vector<float>{0, 0, 140}));
    ASSERT_EQ(style.count(), 1u);
    EXPECT_EQ(style.last().a(0), 5u);
    ASSERT_EQ(draw.count(), 1u);
    EXPECT_EQ(draw.last().a(0), 80u);
    EXPECT_EQ(draw.last().a(1), 160u);
    EXPECT_EQ(draw.last().a(2), k::drone_debug_text);
}

TEST_F(DriveTest, ALaneOfCoincidentPointsEndsTheLookAheadWalk) {
    for (int j = 0; j < 24; ++j) {
        mem.record(lane_point(0, j)).u16(lane_point::x, 0).u16(lane_point::y, 0).u16(lane_point::z, 40);
    }
    FakeRoutine& draw = fakes.at(0x800734E0);
    drive({0, 0, 40}, 2);
    EXPECT_EQ(seen_aim, (std::vector<float>{0, 0, 40}));
    EXPECT_EQ(draw.count(), 1u);  // the too-short segment's debug text
}

TEST_F(DriveTest, ThrottleAndBrakeIntegratorsFollowTheSpeedGoal) {
    struct Case {
        const char* name;
        float throttle, brake;  // integrators before
        Vector3 velocity;
        float target;
        int8_t speed_class;
        uint8_t wheel_state;
        float speed_factor;
        float expected_throttle, expected_brake;
    };
    const Case cases[] = {
        {"below the goal: more throttle, the brake let off", 0.5f, 0.3f, {0, 0, 50}, 60, 2, 0, 1, 0.7f, 0},
        {"above it: the error halved", 0.5f, 0, {0, 0, 80}, 60, 2, 0, 1, 0.3f, 0},
        {"an integrator step to -1.0 adds 0.0625 of brake", 0, 0.1f, {0, 0, 160}, 60, 2, 0, 1, 0, 0.1625f},
        {"uphill or level: at least the class minimum", 0, 0, {0, 0, 5}, 20, 2, 0, 1, 0.5f, 0},
        {"downhill: the slope factor, no minimum", 0, 0, {0, -3, 4}, 20, 2, 0, 1, 0.2f, 0},
        {"the car's speed factor", 0, 0, {0, 0, 10}, 60, 2, 0, 0.5f, 0.4f, 0},
        {"a stuck front wheel in a low class cuts both", 0.5f, 0.5f, {0, 0, 50}, 60, 1, 40, 1, 0, 0},
        {"not in a high class", 0.5f, 0.3f, {0, 0, 50}, 60, 2, 40, 1, 0.7f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.put_f32(k::drone_throttle, c.throttle);
        mem.put_f32(k::drone_brake, c.brake);
        mem.put_u8(k::drone_speed_class, uint8_t(c.speed_class));
        mem.put_u8(car.record + wheel_record::offset_in_car(1) + wheel_record::branch_code, c.wheel_state);
        mem.record(car.record)
            .floats(cr::world_velocity, {c.velocity[0], c.velocity[1], c.velocity[2]})
            .f32(cr::drone_speed_factor, c.speed_factor);
        answer_target = c.target;
        drive({0, 0, 50}, 2);
        EXPECT_FLOAT_EQ(mem.f32(k::drone_throttle), c.expected_throttle);
        EXPECT_FLOAT_EQ(mem.f32(k::drone_brake), c.expected_brake);
        EXPECT_EQ(mem.f32(car.record + cr::throttle_input), mem.f32(k::drone_throttle));
        EXPECT_EQ(mem.f32(car.record + cr::brake_input), mem.f32(k::drone_brake));
    }
}

TEST_F(DriveTest, SteeringFollowsTheAimsAngleAndLostCarsAskForARespawn) {
    struct Steer {
        const char* name;
        Vector3 aim;
        float steer;
    };
    const Steer steers[] = {
        {"straight ahead", {0, 0, 1}, 0},
        {"half right", {1, 0, 1}, 0.5f},
        {"fully right", {1, 0, 0}, 1},
        {"fully left", {-1, 0, 0}, -1},
        {"behind on the left: the angle clamped to 0", {-1, 0, -1}, 1},
    };
    for (const Steer& c : steers) {
        SCOPED_TRACE(c.name);
        answer = c.aim;
        drive({0, 0, 50}, 2);
        EXPECT_NEAR(mem.f32(car.record + cr::steer_input), c.steer, 1e-6f);
        EXPECT_EQ(mem.f32(k::drone_steer), mem.f32(car.record + cr::steer_input));
    }
    // The sideways part is scaled by Ka x step_time and stored back.
    answer = {1, 0, 1};
    mem.put_f32(car.record + cr::step_time, 1.0f / 30);
    drive({0, 0, 50}, 2);
    EXPECT_NEAR(out(ds::aim), 2.0f, 1e-6f);

    struct Respawn {
        const char* name;
        int16_t point;
        float clock;
        float x;
        int16_t request;
    };
    const Respawn respawns[] = {
        {"more than a second on lane point 11", 11, 8.5f, 0, 1},
        {"on lane point 10: never", 10, 8.5f, 0, 0},
        {"within the second", 11, 9.5f, 0, 0},
        {"more than 100 beside the lane", 11, 9.5f, 101, 1},
    };
    for (const Respawn& c : respawns) {
        SCOPED_TRACE(c.name);
        mem.put_f32(state(car) + ds::respawn_clock, c.clock);
        mem.put_u16(car.record + cr::respawn_request, 7);
        drive({c.x, 0, 20.0f * c.point + 10}, c.point);
        EXPECT_EQ(mem.s16(car.record + cr::respawn_request), c.request);
    }
}

// The traffic step of car 0 (at the origin, facing +z at 64 a second, 64 steps a second) with
// car 1 about: a look-ahead point 64 ahead makes the step (0, 0, 1).
class TrafficTest : public DroneTest {
protected:
    void SetUp() override {
        DroneTest::SetUp();
        write_route_tables(mem, straight_lanes());
        own = write_car(mem, 0);
        other = write_car(mem, 1, {.position = {0, 0, 1000}});
        for (const Car& c : {own, other}) {
            mem.record(c.record).u16(cr::control_mode, uint16_t(-1)).floats(cr::lead_point, {0, 0, c.index == 0 ? 0.0f : 1000.0f});
        }
        mem.put_u8(k::car_slot_count, 2);
        mem.record(own.record).f32(cr::speed, 64).f32(cr::step_time, 1.0f / 64);
        mem.record(state(own)).f32(ds::target_speed, 60).u16(ds::respawn_lane, 0).u16(ds::respawn_lane_point, 0);
        mem.put_floats(k::drone_aim_prev, {0.5f, 0, 1});
        mem.put_floats(k::drone_aim_raw, {0.25f, 0, 1});
    }
    void adjust(Vector3 aim = {0, 0, 64}) {
        mem.put_floats(state(own) + ds::aim, {aim[0], aim[1], aim[2]});
        call(drone_target_adjust_80071FBC).reg(reg::s7, 0).run();
    }
    void car_ahead(float x, float z, uint8_t driver = 0) {
        mem.record(other.record).floats(cr::lead_point, {x, 0, z}).u8(cr::driver_type, driver);
    }
    void lane_mode(uint8_t mode) { mem.put_u8(lane_point(0, 0) + lane_point::mode, mode); }
    std::vector<float> aim() const { return mem.floats(state(own) + ds::aim, 3); }
    Car own{}, other{};
};

TEST_F(TrafficTest, SlowStoppedAndWideAimsLeaveTheTrafficOut) {
    struct Case {
        const char* name;
        float speed, inverse_step_time;
        Vector3 aim;
        std::vector<float> expected_aim;
        float target;
    };
    const Case cases[] = {
        {"stopped: straight ahead at 100", 2, 60, {30, 5, 80}, {0, 5, 80}, 100},
        {"no step time", 60, 0, {30, 5, 80}, {0, 5, 80}, 100},
        {"below half the lane speed", 20, 60, {30, 5, 80}, {15, 5, 80}, 90},
        {"outside the forward cone", 64, 64, {50, 0, 80}, {50, 0, 80}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.record(own.record).f32(cr::speed, c.speed).f32(cr::inverse_step_time, c.inverse_step_time).u8(cr::no_player_near, 1);
        mem.put_f32(state(own) + ds::target_speed, 60);
        mem.put_floats(k::drone_aim_prev, {0.5f, 0, 1});
        adjust(c.aim);
        EXPECT_EQ(aim(), c.expected_aim);
        EXPECT_EQ(mem.f32(state(own) + ds::target_speed), c.target);
        EXPECT_EQ(mem.floats(k::drone_aim_prev, 3), (std::vector<float>{0, 0, 0}));
        EXPECT_EQ(mem.u8(own.record + cr::no_player_near), 0);
    }
}

TEST_F(TrafficTest, CarsAheadInTheSamePathSetTheTrafficFactor) {
    lane_mode(5);  // aim.x = -8 (1 - m) x K5 = -4 (1 - m)
    struct Case {
        const char* name;
        float x, z;
        uint8_t driver;
        float m;
        uint8_t near;
    };
    const Case cases[] = {
        {"30 ahead", 0, 30, 0, float(1.0 - 70 * v::middle_band_slope), 1},
        {"10 ahead", 0, 10, 0, v::close_car_factor, 1},
        {"150 ahead", 0, 150, 0, 1, 1},
        {"9 to the side", 9, 50, 0, 1, 1},
        {"behind", 0, -10, 0, 1, 1},
        {"out of range", 0, 250, 0, 1, 1},
        {"a player's car 50 aside and 100 ahead", 50, 100, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car_ahead(c.x, c.z, c.driver);
        adjust();
        EXPECT_EQ(aim(), (std::vector<float>{-4 * (1 - c.m), 0, 1}));
        EXPECT_EQ(mem.u8(own.record + cr::no_player_near), c.near);
    }
}

TEST_F(TrafficTest, LaneModesShapeTheAimAndTheTargetSpeed) {
    // A car 30 ahead: m = 0.5625, the step (0, 0, 1) moved to x = -8 (1 - m) = -3.5.
    const float slow = 1 - 0.5625f;
    struct Case {
        const char* name;
        uint8_t mode;
        bool prev_zero;
        int16_t own_control, last_control;
        float x;
        float target;
        std::vector<float> raw;
    };
    const Case cases[] = {
        {"mode 5: scaled", 5, false, -1, -1, -3.5f * 0.5f, 60, {0, 0, 1}},
        {"mode 2: the step before avoidance, slowed", 2, false, -1, -1, 0, 60 * (1 - slow * 0.25f), {0, 0, 1}},
        {"mode 1: follows the previous aim, slowed", 1, false, -1, -1, 0.5f * 0.25f, 60 * (1 - 0.5f * slow), {0, 0, 1}},
        {"mode 3: against the frozen raw aim", 3, false, -1, -1, -0.25f, 60, {0.25f, 0, 1}},
        {"mode 4: against the raw aim", 4, false, -1, -1, -0.25f, 60, {0, 0, 1}},
        {"mode 9: blended with the previous aim", 9, false, -1, -1, -3.5f * 0.5f + 0.25f, 60, {0, 0, 1}},
        {"no previous aim: straight, slowed", 4, true, -1, -1, 0, 60 * (1 - slow * 0.5f), {0, 0, 1}},
        // Kept: the control mode tested is the last scanned car's, not this car's.
        {"mode 9, the last scanned car placing: scaled", 9, false, -1, 0, -3.5f * 0.5f, 60, {0, 0, 1}},
        {"mode 9, this car placing: blended", 9, false, 0, -1, -3.5f * 0.5f + 0.25f, 60, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lane_mode(c.mode);
        car_ahead(0, 30);
        mem.put_u16(own.record + cr::control_mode, uint16_t(c.own_control));
        mem.put_u16(other.record + cr::control_mode, uint16_t(c.last_control));
        mem.put_f32(state(own) + ds::target_speed, 60);
        mem.put_floats(k::drone_aim_prev, {c.prev_zero ? 0.0f : 0.5f, 0, c.prev_zero ? 0.0f : 1.0f});
        mem.put_floats(k::drone_aim_raw, {0.25f, 0, 1});
        adjust();
        EXPECT_EQ(aim(), (std::vector<float>{c.x, 0, 1}));
        EXPECT_FLOAT_EQ(mem.f32(state(own) + ds::target_speed), c.target);
        EXPECT_EQ(mem.floats(k::drone_aim_prev, 3), aim());
        EXPECT_EQ(mem.floats(k::drone_aim_raw, 3), c.raw);
    }
}

TEST_F(TrafficTest, TheTrafficFactorLivesInTheFrameWordTheObstacleHookLowers) {
    // A stand-in for the obstacle hook: the matrix product of the scan lowers the frame's word.
    fakes.at(vector_products).does([](uint8_t* rdram, GameContext* c) {
        vector_products_80054454(rdram, c);
        ozarur::game_float(rdram, uint32_t(c->gpr[reg::sp]) + k::traffic_factor_slot) = 0.25f;
    });
    lane_mode(5);
    car_ahead(0, 150);
    adjust();
    EXPECT_EQ(aim(), (std::vector<float>{-4 * 0.75f, 0, 1}));
}

} // namespace
