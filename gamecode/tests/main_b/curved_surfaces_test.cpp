// Heights and frames over curved roads and in tube sections, the matrix turns and the heading,
// and the ground probe over curved and tube polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gamecode/main_b/curved_surfaces.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;

namespace {

// A tube section's fields in the track section record: outer half width, flat half width,
// axis offset and length take the places of width, length and the two skews.
TrackSection tube(Vector3 origin, float outer, float flat, float length, float offset = 0) {
    TrackSection s{.origin = origin};
    s.width = outer;
    s.length = flat;
    s.start_skew = offset;
    s.end_skew = length;
    return s;
}

class CurvedSurfacesTest : public RaceCoreTest {
protected:
    struct Refined {
        std::vector<float> local, frame;
    };
    Refined curved_road(uint32_t section, Vector3 point) {
        uint32_t p = mem.new_floats({point[0], point[1], point[2]});
        uint32_t local = mem.alloc(12), frame = mem.alloc(36);
        call(curved_road_refine_8006BDA8).args(0u, section, p, local, frame).run();
        return {mem.floats(local, 3), mem.floats(frame, 9)};
    }
    Refined tube_at(uint32_t section, Vector3 point, float bound = 250) {
        uint32_t p = mem.new_floats({point[0], point[1], point[2]});
        uint32_t local = mem.alloc(12), frame = mem.alloc(36);
        call(tube_refine_8006C2B8).args(0u, section, p, local, frame, bound, -1).run();
        return {mem.floats(local, 3), mem.floats(frame, 9)};
    }
};

TEST_F(CurvedSurfacesTest, TurnsBySineAndCosineUndoAndLeaveTheAxisRow) {
    struct Case {
        GameFunction* routine;
        uint32_t axis_row;
    };
    const Case cases[] = {{matrix_rotate_x_8006C188, 0}, {matrix_rotate_y_8006BB60, 1}, {matrix_rotate_z_8006C220, 2}};
    const std::vector<float> start{1, 2, 3, 4, 5, 6, 7, 8, 9.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis_row);
        uint32_t m = mem.alloc(36);
        for (uint32_t i = 0; i < 9; ++i) {
            mem.put_f32(m + 4 * i, start[i]);
        }
        call(c.routine).args(0u, 0u, m).freg(12, 0.6f).freg(14, 0.8f).run();
        std::vector<float> turned = mem.floats(m, 9);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(turned[3 * c.axis_row + i], start[3 * c.axis_row + i]);
        }
        EXPECT_NE(turned, start);
        call(c.routine).args(0u, 0u, m).freg(12, -0.6f).freg(14, 0.8f).run();
        expect_near(mem.floats(m, 9), start);
        // A half turn negates the two other rows exactly.
        call(c.routine).args(0u, 0u, m).freg(12, 0.0f).freg(14, -1.0f).run();
        call(c.routine).args(0u, 0u, m).freg(12, 0.0f).freg(14, -1.0f).run();
        expect_near(mem.floats(m, 9), start);
    }
    // About y, (s, c) = (sin a, cos a) turns the identity's x row toward z.
    uint32_t m = mem.new_floats({1, 0, 0, 0, 1, 0, 0, 0, 1});
    call(matrix_rotate_y_8006BB60).args(0u, 0u, m).freg(12, 0.6f).freg(14, 0.8f).run();
    EXPECT_EQ(mem.floats(m, 9), (std::vector<float>{0.8f, 0, 0.6f, 0, 1, 0, -0.6f, 0, 0.8f}));
}

TEST_F(CurvedSurfacesTest, HeadingComesFromTheForwardRowUnlessItStandsVertical) {
    uint32_t out = mem.alloc(4);
    uint32_t level = mem.new_floats({0.8f, 0, -0.6f, 0, 1, 0, 0.6f, 0, 0.8f});
    run(matrix_heading_8006BBF8, level, out);
    EXPECT_NEAR(mem.f32(out), std::atan2(-0.6f, 0.8f), 2e-6f);
    uint32_t vertical = mem.new_floats({0.8f, 0, 0.6f, 0, 0, -1, 0, 1, 0});
    run(matrix_heading_8006BBF8, vertical, out);
    EXPECT_NEAR(mem.f32(out), std::atan2(0.6f, 0.8f), 2e-6f);
}

TEST_F(CurvedSurfacesTest, CurvedRoadBowsAwayFromTheChordOppositeTheNormal) {
    // Sections of length 10 from z = 0 and z = 10 (start lines 40 wide); the bows of the
    // first section and of the next one give the Hermite curve h0 v - (2 h0 - h1) v^2 +
    // (h0 - h1) v^3 times the local length.
    struct Case {
        const char* name;
        float bow_here_left, bow_here_right, bow_next;
        float start_skew, end_skew;
        Vector3 point;
        std::vector<float> local;
    };
    const Case cases[] = {
        {"straight", 0, 0, 0, 0, 0, {7, 9, 3}, {0, 9, 0}},  // over the chord point (7, 0, 3)
        {"bow 4 and 4 at v 0.5", 4, 4, 4, 0, 0, {0, 2, 5}, {0, 12, 0}},
        {"bow 4 to 0 at v 0.25", 4, 4, 0, 0, 0, {0, 2, 2.5f}, {0, 7.625f, 0}},
        {"bow taken across at u 0.75", 0, 8, 4, 0, 0, {10, 2, 5}, {0, 14.5f, 0}},  // h0 6, h1 4: f 1.25
        // Skewed start and end lines: local length 10 + (-0.1 - 0.1) 10 = 8, v = (5 - 1) / 8.
        {"skewed ends", 4, 4, 4, 0.1f, -0.1f, {10, 2, 5}, {0, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.heap().reset();
        CollisionSpec spec;
        TrackSection here{.length = 10, .start_skew = c.start_skew, .end_skew = c.end_skew,
                          .bow_left = c.bow_here_left, .bow_right = c.bow_here_right};
        TrackSection next{.origin = {0, 0, 10}, .length = 10, .bow_left = c.bow_next, .bow_right = c.bow_next};
        spec.sections = {here, next};
        write_collision(mem, spec);
        Refined r = curved_road(0, c.point);
        expect_near(r.local, c.local);
        EXPECT_EQ(r.frame, (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    }
}

TEST_F(CurvedSurfacesTest, CurvedRoadFrameTurnsWithTheRoadAndTheProbeNormalisesIt) {
    // The next section's start line is turned: half way the lateral row is the plain mean (0.9,
    // 0, -0.3), not unit length; the probe makes every row unit length.
    CollisionSpec spec;
    TrackSection here{.length = 10};
    TrackSection next{.origin = {0, 0, 10}, .lateral = {0.8f, 0, -0.6f}, .forward_left = {0.6f, 0, 0.8f},
                      .forward_right = {0.6f, 0, 0.8f}, .length = 10};
    spec.sections = {here, next};
    add_floor(spec, 0, -20, 20, 0, 10, track_collision::polygon::curved_road, 0);
    spec.nodes.push_back(one_cell({0}));
    write_collision(mem, spec);

    Refined r = curved_road(0, {0, 1, 5});
    expect_near({r.frame[0], r.frame[1], r.frame[2]}, {0.9f, 0, -0.3f});
    expect_near({r.frame[6], r.frame[7], r.frame[8]}, {0.3f, 0, 0.9f});

    Probe p = ground_probe({0, 1, 5});
    ASSERT_EQ(p.polygon, polygon_address(0));
    for (uint32_t row = 0; row < 3; ++row) {
        float x = p.frame[3 * row], y = p.frame[3 * row + 1], z = p.frame[3 * row + 2];
        EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1e-6f) << "row " << row;
    }
    // The height stays the flat polygon's; the point moves along the refined normal.
    expect_near(p.surface, {0 - 1 * p.frame[3], 1 - 1 * p.frame[4], 5 - 1 * p.frame[5]});
}

TEST_F(CurvedSurfacesTest, TubeWallsFloorCeilingAndRoundSides) {
    // Outer half width 20 and flat 10 at both ends: R = 20 - 10 - 2.5 = 7.5; the axis stands
    // 7.5 over the floor. Local y is the distance to the nearest wall along the returned normal.
    CollisionSpec spec;
    spec.sections = {tube({0, 0, 0}, 20, 10, 100), tube({0, 0, 100}, 20, 10, 100)};
    write_collision(mem, spec);
    const float edge = 10 + 1.0f / 2048;  // nearer the round side's centre than its epsilon
    struct Case {
        const char* name;
        Vector3 point;
        float bound;
        float local_y;
        Vector3 normal;
    };
    const Case cases[] = {
        {"axis height: the floor", {0, 7.5f, 50}, 250, 7.5f, {0, 1, 0}},
        {"low", {-4, 2, 50}, 250, 2, {0, 1, 0}},
        {"high: the ceiling", {4, 10, 50}, 250, 5, {0, -1, 0}},
        {"round side", {13, 7.5f, 50}, 250, 4.5f, {-1, 0, 0}},
        {"round side above", {13, 11.5f, 50}, 250, 2.5f, {-0.6f, -0.8f, 0}},
        {"round side below the left", {-13, 3.5f, 50}, 250, 2.5f, {0.6f, 0.8f, 0}},
        {"nearer than the bound only", {13, 7.5f, 50}, 4.5f, 4.5f, {0, 1, 0}},
        {"on the round's centre", {edge, 7.5f, 50}, 250, 15, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Refined r = tube_at(0, c.point, c.bound);
        EXPECT_NEAR(r.local[1], c.local_y, 1e-5f);
        expect_near({r.frame[3], r.frame[4], r.frame[5]}, {c.normal[0], c.normal[1], c.normal[2]});
    }
}

TEST_F(CurvedSurfacesTest, TubeSidesTiltOnlyWhenTheSideRadiusChangesByMoreThanOne) {
    for (float change : {1.0f, 1.5f}) {
        SCOPED_TRACE(change);
        mem.heap().reset();
        CollisionSpec spec;
        spec.sections = {tube({0, 0, 0}, 20, 10, 100), tube({0, 0, 100}, 20 + change, 10, 100)};
        write_collision(mem, spec);
        Refined r = tube_at(0, {13, 7.5f, 0}, 250);
        if (change <= 1.0f) {
            EXPECT_EQ(r.frame[5], 0.0f);
        } else {
            EXPECT_NE(r.frame[5], 0.0f);
        }
        for (uint32_t row = 0; row < 3; ++row) {
            float x = r.frame[3 * row], y = r.frame[3 * row + 1], z = r.frame[3 * row + 2];
            EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1e-6f);
        }
    }
}

TEST_F(CurvedSurfacesTest, GroundProbeDropsATubeWallMoreThanFiveUnitsBehind) {
    // The flat test finds the tube's floor polygon; the round side then decides: 4.5 units
    // behind the wall is still a surface, 5.5 is not.
    CollisionSpec spec;
    spec.sections = {tube({0, 0, 0}, 20, 10, 100), tube({0, 0, 100}, 20, 10, 100)};
    add_floor(spec, 0, -40, 40, 0, 100, track_collision::polygon::tube_section, 0);
    spec.nodes.push_back(one_cell({0}));
    write_collision(mem, spec);

    EXPECT_EQ(ground_probe({23, 7.5f, 50}).polygon, 0u);
    Probe p = ground_probe({22, 7.5f, 50});
    ASSERT_EQ(p.polygon, polygon_address(0));
    expect_near(p.frame, {0, 1, 0, -1, 0, 0, 0, 0, 1});
    expect_near(p.surface, {17.5f, 7.5f, 50});  // on the wall, 7.5 from the round side's centre
}

} // namespace
