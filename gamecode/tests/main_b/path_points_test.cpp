// Path points: wrapping lane and node steps, a car's orientation at a path point with and
// without a road under it, and the respawn lane point chosen near a path point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gamecode/main_b/path_points.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::path_points;

namespace {

class PathPointsTest : public RaceCoreTest {
protected:
    void SetUp() override {
        RaceCoreTest::SetUp();
        write_route_tables(mem, test_route());
    }
    // Collision tables with a floor at height -1 over [-200, 200]^2, or with none at all.
    void road(bool floor) {
        CollisionSpec spec;
        add_floor(spec, -1, -200, 200, -200, 200);
        spec.nodes.push_back(one_cell(floor ? std::vector<uint16_t>{0} : std::vector<uint16_t>{}));
        write_collision(mem, spec);
    }
    std::vector<float> orientation(uint32_t kind, int32_t point, int32_t path) {
        uint32_t out = mem.alloc(36);
        run(path_point_orientation_8006D348, kind, point, path, out);
        return mem.floats(out, 9);
    }
};

TEST_F(PathPointsTest, LaneAndNodeStepsWrapToTheLoopStart) {
    struct Case {
        GameFunction* routine;
        int32_t from, expected;
    };
    const Case cases[] = {
        {track_segment_lookup_8006DB00, 0, 1}, {track_segment_lookup_8006DB00, 4, 5},
        {track_segment_lookup_8006DB00, 5, 2},  // the lane's end: node 1's lane point
        {path_node_next_8006DDF4, 0, 1},        {path_node_next_8006DDF4, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.routine, c.from, 0).v0_s32(), c.expected) << c.from;
    }
}

TEST_F(PathPointsTest, WithoutARoadTheOrientationFacesTheNextPoint) {
    road(false);
    const float r = 1 / std::sqrt(2.0f), br = 1 / std::sqrt(10.0f);
    struct Case {
        const char* name;
        uint32_t kind;
        int32_t point, path;
        Vector3 d;   // unit direction to the next point
    };
    const Case cases[] = {
        {"main path", 1, 2, -1, {1, 0, 0}},
        {"last main point: toward the loop start's point 2", 1, 4, -1, {-r, 0, r}},
        {"lane", 0, 1, 0, {0, 0, 1}},
        {"lane end: toward the loop start's lane point", 0, 5, 0, {0, 0, -1}},
        {"branch", 1, 0, 0, {0, 0, 1}},
        {"branch end rejoining the main path", 1, 1, 0, {br, 0, 3 * br}},
        {"branch end joining a branch", 1, 1, 1, {1, 0, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 d = c.d;
        const float length = std::hypot(d[0], d[1], d[2]);
        d = {d[0] / length, d[1] / length, d[2] / length};
        // Level rows turned toward the direction: row 2 is the direction itself.
        expect_near(orientation(c.kind, c.point, c.path), {d[2], 0, -d[0], 0, 1, 0, d[0], 0, d[2]});
    }
    // Kept: on a slope the turn by (-D.x, D.z) is not a unit one, so rows 0 and 2 come out as
    // long as the direction's horizontal part (0.8 here, the direction being (0, 0.6, 0.8)).
    mem.put_halves(mem.u32(route_network::address + route_network::spine_points) + 6, {0, 30, 40});
    expect_near(orientation(1, 0, -1), {0.8f, 0, 0, 0, 0.8f, -0.6f, 0, 0.48f, 0.64f});
}

TEST_F(PathPointsTest, OnARoadTheSurfaceFrameTurnsToTheDirection) {
    road(true);
    const uint32_t spine = mem.u32(route_network::address + route_network::spine_points);
    for (float z : {40.0f, -40.0f}) {
        SCOPED_TRACE(z);
        mem.put_halves(spine + 6, {30, 0, int16_t(z)});
        std::vector<float> m = orientation(1, 0, -1);
        const float dz = z / 50;
        expect_near(m, {dz, 0, -0.6f, 0, 1, 0, 0.6f, 0, dz}, 2e-5f);
    }
}

TEST_F(PathPointsTest, RespawnLanePointIsTheNearestOfTheCarsStretchThenOneAPartPerCar) {
    struct Case {
        const char* name;
        uint32_t car;
        int16_t node, next;
        int32_t target;        // main-path point
        float bound;
        int16_t expected;
    };
    const Case cases[] = {
        {"nearest between nodes 0 and 1", 0, 0, 1, 1, race_core::lane_search_bound, 1},
        {"car 2 two points on", 2, 0, 1, 1, race_core::lane_search_bound, 3},
        // Over the lap's end (next node 1 < node 2) the stretch runs to the lane's end; car 3's
        // steps wrap from point 5 to the loop start's lane point 2.
        {"over the lap's end", 0, 2, 1, 3, race_core::lane_search_bound, 5},
        {"car 3 wrapping", 3, 2, 1, 0, race_core::lane_search_bound, 3},
        {"nothing within the bound: point 0", 0, 2, 1, 3, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.put_f32(k::lane_search_bound, c.bound);
        mem.put_f32(wrecks::timer_game_time, 12.5f);
        Car car = write_car(mem, c.car);
        mem.record(car.record).u16(cr::path_node, uint16_t(c.node)).u16(cr::next_path_node, uint16_t(c.next));
        run(respawn_lane_point_select_8006DB70, car.record, -1, c.target);
        EXPECT_EQ(mem.s16(car.player + pr::respawn_lane_point), c.expected);
        EXPECT_EQ(mem.s16(car.player + pr::node_lane_point), -1);
        EXPECT_EQ(mem.f32(car.player + pr::respawn_clock), 12.5f);
        EXPECT_EQ(mem.f32(car.player + k::respawn_speed), 20.0f);
        EXPECT_EQ(mem.f32(car.player + k::respawn_offset), 0.0f);
    }
}

} // namespace
