#pragma once
// The race core's test fixture (cleared memory with the math and race constants in place) and
// small collision scenes: rectangular floors with their own frames, one-cell roots, and the
// calls of the probe with its outputs in fixture memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gamecode/main_b/collision_queries.hpp"
#include "gamecode/main_b/object_contacts.hpp"
#include "gamecode/testing/collision_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "gamecode/testing/path_fixtures.hpp"
#include "gamecode/testing/race_fixtures.hpp"
#include "gamecode/testing/race_constants.hpp"

namespace gamecode::testing {

// Element by element, with the index of the first that strays.
inline void expect_near(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance = 1e-5f) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
}

// A small route: the main path 0..4 (the last point leads back to the loop start node's point 2,
// not point 0), lane 0 of six points along x = 10 (nodes 0, 1, 2 at lane points 0, 2, 4), a
// branch that rejoins the main path at point 3 and one that joins branch 0 at its point 1.
inline PathSpec test_route() {
    PathSpec path;
    path.loop_start_checkpoint = 1;
    path.spine = {{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {100, 0, 200}, {100, 0, 100}};
    for (int16_t i = 0; i < 6; ++i) {
        path.lanes[0].push_back({10, 0, int16_t(40 * i), 0});
    }
    const int16_t main_points[3] = {0, 2, 3}, lane_points[3] = {0, 2, 4};
    for (int n = 0; n < 3; ++n) {
        PathCheckpoint node;
        node.crossings[0] = main_points[n];
        node.crossings[1] = lane_points[n];
        path.checkpoints.push_back(node);
    }
    path.branches.push_back({.to_path = -1, .to_index = 3, .points = {{50, 0, 0}, {50, 0, 50}}});
    path.branches.push_back({.to_path = 0, .to_index = 1, .points = {{-50, 0, 0}, {-50, 0, 30}}});
    return path;
}

class RaceCoreTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
        write_race_constants(mem);
    }

    struct Probe {
        uint32_t polygon;           // v0
        std::vector<float> surface;  // the surface point output
        std::vector<float> frame;    // the surface frame output
    };
    // ground_probe at a point; the outputs start as 99s so that untouched ones show.
    Probe ground_probe(Vector3 point) {
        uint32_t p = mem.new_floats({point[0], point[1], point[2]});
        uint32_t surface = mem.new_floats({99, 99, 99});
        uint32_t frame = mem.new_floats({99, 99, 99, 99, 99, 99, 99, 99, 99});
        CallResult r = run(ground_probe_8006CF00, p, surface, frame);
        return {r.v0(), mem.floats(surface, 3), mem.floats(frame, 9)};
    }
    // The track's only scenery: one post of radius 1 and height 10 standing at `base`, alone in a
    // group of radius 2 around it.
    void add_scenery_post(Vector3 base) {
        namespace oc = object_contacts;
        const uint32_t post = mem.alloc(64, 8);
        mem.put_f32(post + oc::object_radius, 1);
        mem.put_f32(post + oc::object_height, 10);
        mem.put_floats(post + oc::object_base, {base[0], base[1], base[2]});
        mem.put_u32(oc::scenery_group_count, 1);
        mem.put_floats(oc::scenery_groups, {base[0], base[1], base[2], 4});
        mem.put_u8(oc::scenery_groups + oc::group_first, 0);
        mem.put_u32(oc::scenery_object_table, post);
        mem.put_u8(oc::scenery_object_next, oc::chain_end);
    }
    // A car 10 long and 6 wide (corners at x +-3, z +-5), its lead point at `at`.
    Car box_car(uint32_t index, Vector3 at, float radius = 8) {
        Car c = write_car(mem, index, {.position = at, .car_radius = radius});
        const float corners[4][3] = {{3, 0, 5}, {-3, 0, 5}, {3, 0, -5}, {-3, 0, -5}};
        for (uint32_t j = 0; j < 4; ++j) {
            mem.put_floats(c.record + car_record::body_point_local + 12 * j, {corners[j][0], corners[j][1], corners[j][2]});
        }
        mem.put_floats(c.record + car_record::lead_point, {at[0], at[1], at[2]});
        return c;
    }
    uint32_t polygon_address(uint16_t index) const {
        return mem.u32(track_collision::collision_polygons) + track_collision::polygon::size * index;
    }
};

} // namespace gamecode::testing
