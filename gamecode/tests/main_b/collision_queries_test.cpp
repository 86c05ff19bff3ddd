// The quadtree walk, cell lists, the point-over-polygon test and the ground probe, on collision
// tables the tests lay out themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gamecode/main_b/collision_queries.hpp"
#include "main_b/race_core_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace tc = gamecode::track_collision;
namespace k = gamecode::collision_queries;

namespace {

class CollisionQueriesTest : public RaceCoreTest {};

TEST_F(CollisionQueriesTest, CellQueryFollowsTheRootChainAndDescendsOnFlooredMidpoints) {
    CollisionSpec spec;
    // Root 0 over [-64, 64)^2 (midpoints 0, 0) with a child in its north-east quadrant; root 2 over
    // [-129, -64) (mid x floor(-193 / 2) = -97, not -96); root 3 over [64, 128). Node 1's
    // north-west quadrant names child 0, which is no child.
    spec.nodes.push_back({.next_root = 2, .x_min = -64, .x_max = 64, .z_min = -64, .z_max = 64});
    spec.nodes[0].quadrants[1].child = 1;
    spec.nodes.push_back({.x_min = 0, .x_max = 64, .z_min = 0, .z_max = 64});
    spec.nodes[1].quadrants[0].child = 0;
    spec.nodes.push_back({.next_root = 3, .x_min = -129, .x_max = -64, .z_min = -64, .z_max = 64});
    spec.nodes.push_back({.x_min = 64, .x_max = 128, .z_min = -64, .z_max = 64});
    CollisionTables t = write_collision(mem, spec);
    auto node = [&](uint32_t n) { return t.nodes + tc::node::size * n; };

    struct Case {
        int16_t x, z;
        uint32_t leaf;      // node index, or -1 for none
        uint16_t quadrant;
    };
    const Case cases[] = {
        {-1, 0, 0, 0},     {0, 0, 1, 2},     {-1, -1, 0, 2},   {0, -1, 0, 3},   // on mid_x: east; on mid_z: north
        {32, 32, 1, 1},    {63, 63, 1, 1},   {31, 31, 1, 2},
        {64, 0, 3, 0},     {-64, 0, 0, 0},   {127, -1, 3, 3},  // x_max belongs to the next root
        {-97, 0, 2, 1},    {-98, 0, 2, 0},                     // floored, not truncated, halving
        {0, 40, uint32_t(-1), 0},                               // a child index of 0
        {128, 0, uint32_t(-1), 0},  {0, 64, uint32_t(-1), 0},  // outside every root
    };
    const uint32_t quadrant = mem.alloc(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
        mem.put_u16(quadrant, 0xEEEE);
        CallResult r = run(collision_cell_query_8006CE28, 0u, int32_t(c.x), int32_t(c.z), quadrant);
        if (c.leaf == uint32_t(-1)) {
            EXPECT_EQ(r.v0(), 0u);
            continue;
        }
        EXPECT_EQ(r.v0(), node(c.leaf));
        EXPECT_EQ(mem.u16(quadrant), c.quadrant);
    }

    // A search may start at an inner node, and then goes on through that node's chain.
    EXPECT_EQ(run(collision_cell_query_8006CE28, node(1), 10, 10, quadrant).v0(), node(1));
    EXPECT_EQ(run(collision_cell_query_8006CE28, node(1), -100, 0, quadrant).v0(), 0u) << "node 1 ends its chain";
    EXPECT_EQ(run(collision_tree_descend_8006CD60, node(0), 40, 40, quadrant).v0(), node(1));
}

TEST_F(CollisionQueriesTest, CellListsExpandWithTheHintFirstAndTheRestBackwards) {
    struct Case {
        const char* name;
        std::vector<uint8_t> runs;
        int32_t n, hint;
        std::vector<uint16_t> expected;   // the n entries of the array
        uint32_t back;                    // v0, the back position, as an entry index
    };
    const Case cases[] = {
        // runs 5..7 (length 3) and 20
        {"no hint", {0x40, 5, 0x00, 20}, 4, -1, {20, 7, 6, 5}, uint32_t(-1)},
        {"hint in a run", {0x40, 5, 0x00, 20}, 4, 6, {6, 20, 7, 5}, 0},
        {"hint absent", {0x40, 5, 0x00, 20}, 4, 99, {20, 7, 6, 5}, uint32_t(-1)},
        {"high index bits", {0x1F, 0xFF, 0x20, 0x00}, 3, -1, {1, 0, 0x1FFF}, uint32_t(-1)},
        // a count smaller than its runs place no more than n entries (nothing below the array)
        {"count cut short", {0xE0, 40}, 2, -1, {41, 40}, uint32_t(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t runs = mem.new_bytes(c.runs);
        uint32_t block = mem.alloc(64);
        uint32_t array = block + 16;
        for (uint32_t i = 0; i < 64; i += 2) {
            mem.put_u16(block + i, 0xAAAA);
        }
        CallResult r = call(cell_list_expand_8006CCEC).args(c.n, array, runs).reg(reg::t0, uint32_t(c.hint)).run();
        std::vector<uint16_t> got;
        for (int32_t i = 0; i < c.n; ++i) {
            got.push_back(mem.u16(array + 2 * uint32_t(i)));
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(mem.u16(array - 2), 0xAAAA) << "nothing written below the array";
        EXPECT_EQ(mem.u16(array + 2 * uint32_t(c.n)), 0xAAAA) << "nothing written past it";
        EXPECT_EQ(r.v0(), array + 2 * c.back);
        EXPECT_EQ(r.gpr(reg::a0), 0u);
    }
}

TEST_F(CollisionQueriesTest, PolygonTestTakesItsRegistersAndWritesOnlyItsOutputs) {
    // A 10 x 10 square at height 2 whose frame is turned a quarter about y: local x runs along
    // world -z and local z along world x. Its vertex indices 0..3 are one run entry.
    CollisionSpec spec;
    spec.vertices = {{5, 2, 5}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    spec.polygons.push_back({.flags = 0x0031, .frame = {0, 0, -1, 0, 1, 0, 1, 0, 0}, .vertices = {0, 1, 2, 3}, .section = 77});
    spec.nodes.push_back(one_cell({0}));
    write_collision(mem, spec);
    const uint32_t polygon = polygon_address(0);

    struct Case {
        Vector3 point;
        float upper;
        bool hit;
    };
    const Case cases[] = {
        {{7, 5, 1}, 10, true},     // local (4, 3, 2)
        {{15, 5, 5}, 10, true},    // on the outline
        {{7, 5, 6}, 10, false},    // local x -1: outside
        {{16, 5, 1}, 10, false},   // local z 11
        {{7, -3, 1}, 10, false},   // height -5 = the lower bound
        {{7, -2.9f, 1}, 10, true},
        {{7, 5, 1}, 2.9f, false},  // above the upper bound
        {{7, 5, 1}, 3, true},      // at it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point[0]) + " " + std::to_string(c.point[1]) + " " + std::to_string(c.point[2]));
        uint32_t point = mem.new_floats({c.point[0], c.point[1], c.point[2]});
        uint32_t bound = mem.new_floats({c.upper});
        uint32_t local = mem.new_floats({99, 99, 99});
        uint32_t frame = mem.alloc(36);
        CallResult r = call(collision_polygon_test_8006C670)
                           .args(0x11u, 0x22u, 0x33u, 0x44u)
                           .reg(reg::s2, polygon)
                           .reg(reg::t1, point)
                           .reg(reg::s4, 0)
                           .freg(22, -5.0f)
                           .reg(reg::s6, bound)
                           .reg(reg::s0, local)
                           .reg(reg::s3, frame)
                           .run();
        EXPECT_EQ(r.v0(), c.hit ? 1u : 0u);
        EXPECT_EQ(r.gpr(reg::t2), 77u) << "the section index, on hits and misses";
        for (int a : {reg::a0, reg::a1, reg::a2, reg::a3, reg::t1}) {
            EXPECT_EQ(r.gpr(a), uint32_t(r.before.gpr[a])) << register_name(a);
        }
        EXPECT_EQ(mem.floats(frame, 9), (std::vector<float>{0, 0, -1, 0, 1, 0, 1, 0, 0}));
        std::vector<float> l = mem.floats(local, 3);
        EXPECT_EQ(l, (std::vector<float>{-(c.point[2] - 5), c.point[1] - 2, c.point[0] - 5}));
        EXPECT_EQ(mem.f32(bound), c.hit ? c.point[1] - 2 : c.upper) << "the height goes to s6 on a hit";
    }
}

TEST_F(CollisionQueriesTest, OneSidedSurfacesHitOnlyAPointThatCameFromAbove) {
    CollisionSpec spec;
    add_floor(spec, 0, 0, 10, 0, 10, 5);  // surface type 5
    spec.nodes.push_back(one_cell({0}));
    write_collision(mem, spec);

    struct Case {
        float y, previous_y;   // previous_y NaN: no second point
        bool hit;
    };
    const float none = std::nanf("");
    const Case cases[] = {
        {-0.5f, 0.5f, true},  {-0.5f, -0.25f, true}, {-0.5f, -0.3f, false},  // second point at most 0.25 under
        {0.5f, 0.2f, false},  {0.5f, 0.5f, false},                           // the first must lie lower
        {0.5f, none, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + " after " + std::to_string(c.previous_y));
        uint32_t point = mem.new_floats({3, c.y, 3});
        uint32_t second = std::isnan(c.previous_y) ? 0 : mem.new_floats({3, c.previous_y, 3});
        uint32_t bound = mem.new_floats({5});
        CallResult r = call(collision_polygon_test_8006C670)
                           .reg(reg::s2, polygon_address(0))
                           .reg(reg::t1, point)
                           .reg(reg::s4, second)
                           .freg(22, -5.0f)
                           .reg(reg::s6, bound)
                           .reg(reg::s0, mem.alloc(12))
                           .reg(reg::s3, mem.alloc(36))
                           .run();
        EXPECT_EQ(r.v0(), c.hit ? 1u : 0u);
    }
}

TEST_F(CollisionQueriesTest, GroundProbeTakesTheNearestFloorDownToTwentyUnitsBelow) {
    CollisionSpec spec;
    add_floor(spec, 10, -50, 50, -50, 50);
    spec.nodes.push_back(one_cell({0}));
    write_collision(mem, spec);

    struct Case {
        float y;
        bool found;
    };
    const Case cases[] = {{15, true}, {10, true}, {-9.9f, true}, {-10, false}, {259.9f, true}, {260, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Probe p = ground_probe({4.25f, c.y, -7.5f});
        if (!c.found) {
            EXPECT_EQ(p.polygon, 0u);
            EXPECT_EQ(p.surface, (std::vector<float>{99, 99, 99})) << "outputs untouched";
            continue;
        }
        EXPECT_EQ(p.polygon, polygon_address(0));
        EXPECT_EQ(p.surface[0], 4.25f);
        EXPECT_FLOAT_EQ(p.surface[1], 10.0f) << "the point moved onto the floor";
        EXPECT_EQ(p.surface[2], -7.5f);
        EXPECT_EQ(p.frame, (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    }
}

TEST_F(CollisionQueriesTest, GroundProbeKeepsTheFloorTestedFirstOnEqualHeights) {
    // Floors 3 under and 3 over the point; the array holds the list backwards, so the polygon
    // listed last is tested first and the strict comparison keeps it.
    for (bool low_listed_last : {false, true}) {
        SCOPED_TRACE(low_listed_last);
        mem.heap().reset();
        CollisionSpec spec;
        uint16_t low = add_floor(spec, 0, -50, 50, -50, 50);
        uint16_t high = add_floor(spec, 6, -50, 50, -50, 50);
        spec.nodes.push_back(one_cell(low_listed_last ? std::vector<uint16_t>{high, low} : std::vector<uint16_t>{low, high}));
        write_collision(mem, spec);
        Probe p = ground_probe({1, 3, 1});
        EXPECT_EQ(p.polygon, polygon_address(low_listed_last ? low : high));
        EXPECT_EQ(p.surface[1], low_listed_last ? 0.0f : 6.0f);
    }
}

TEST_F(CollisionQueriesTest, GroundProbeFindsNothingInEmptyCellsOrOverOneSidedSurfaces) {
    CollisionSpec spec;
    add_floor(spec, 0, -50, 50, -50, 50, 5);
    add_floor(spec, 1, -50, 50, -50, 50, 6);
    add_floor(spec, 2, -50, 50, -50, 50);
    // South-east quadrant (x >= 0, z < 0): only types 5 and 6; north-east: empty; west: the floor.
    CollisionNode node{.x_min = -64, .x_max = 64, .z_min = -64, .z_max = 64};
    node.quadrants[0].polygons = {2};
    node.quadrants[2].polygons = {2};
    node.quadrants[3].polygons = {0, 1};
    spec.nodes.push_back(node);
    write_collision(mem, spec);

    EXPECT_EQ(ground_probe({5, 3, -5}).polygon, 0u);
    Probe empty = ground_probe({5, 3, 5});
    EXPECT_EQ(empty.polygon, 0u);
    EXPECT_EQ(empty.frame, std::vector<float>(9, 99));
    EXPECT_EQ(ground_probe({-5, 3, 5}).polygon, polygon_address(2));
}

TEST_F(CollisionQueriesTest, NegativeCoordinatesFloorToTheirCell) {
    // Roots split at x = 0 and z = 0: a point at -0.5 lies in the cells of -1, not of 0.
    CollisionSpec spec;
    uint16_t east = add_floor(spec, 0, -50, 50, -50, 50);
    uint16_t west = add_floor(spec, 1, -50, 50, -50, 50);
    uint16_t south = add_floor(spec, 2, -50, 50, -50, 50);
    spec.nodes.push_back(one_cell({east}, 0, 64, 0, 64, 1));
    spec.nodes.push_back(one_cell({west}, -64, 0, 0, 64, 2));
    spec.nodes.push_back(one_cell({south}, -64, 64, -64, 0));
    write_collision(mem, spec);
    EXPECT_EQ(ground_probe({0.5f, 5, 0.5f}).polygon, polygon_address(east));
    EXPECT_EQ(ground_probe({-0.5f, 5, 0.5f}).polygon, polygon_address(west));
    EXPECT_EQ(ground_probe({0.5f, 5, -0.5f}).polygon, polygon_address(south));
}

TEST_F(CollisionQueriesTest, LongCellListsExpandIntoTheProbeScratchBlock) {
    // 100 polygons in one cell (more than the frame's own 36 entries): 99 one-sided surfaces and
    // the floor listed first, so tested last.
    CollisionSpec spec;
    std::vector<uint16_t> list;
    for (uint16_t i = 0; i < 100; ++i) {
        list.push_back(add_floor(spec, float(i % 7), -50, 50, -50, 50, i == 0 ? 0 : 5));
    }
    spec.nodes.push_back(one_cell(list));
    write_collision(mem, spec);
    Probe p = ground_probe({0, 3, 0});
    EXPECT_EQ(p.polygon, polygon_address(0));
    EXPECT_EQ(p.surface[1], 0.0f);
    for (uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(mem.u16(k::scratch_blocks + 2 * i), 99 - i) << "entry " << i;
    }
}

TEST_F(CollisionQueriesTest, AddedTrackExtensionsReachTheProbeThroughItsHooks) {
    // Plain u16 lists behind the 64 KiB mark and exact floors of the coordinates (here without
    // any bias of the game's data to do it).
    mem.put_f32(k::probe_floor_bias_x, 0.0f);
    mem.put_f32(k::probe_floor_bias_z, 0.0f);
    CollisionSpec spec;
    spec.plain_lists = true;
    spec.offsets = ExtendedOffsets::plus_64k;
    uint16_t east = add_floor(spec, 0, -50, 50, -50, 50);
    uint16_t west = add_floor(spec, 1, -50, 50, -50, 50);
    spec.nodes.push_back(one_cell({east}, 0, 64, -64, 64, 1));
    spec.nodes.push_back(one_cell({east, west}, -64, 0, -64, 64));
    for (auto& q : spec.nodes[1].quadrants) {
        q.extended = true;
    }
    write_collision(mem, spec);
    EXPECT_EQ(ground_probe({-0.5f, 5, 0.5f}).polygon, polygon_address(west));
    EXPECT_EQ(ground_probe({0.5f, 5, 0.5f}).polygon, polygon_address(east));
}

TEST_F(CollisionQueriesTest, VectorHelpers) {
    uint32_t v = mem.new_floats({3, 0, 4});
    EXPECT_EQ(run(vector_normalize_8006BC78, v).f0(), 5.0f);
    EXPECT_EQ(mem.floats(v, 3), (std::vector<float>{0.6f, 0, 0.8f}));
    uint32_t tiny = mem.new_floats({race_core::normalize_epsilon, 0, 0});
    EXPECT_EQ(run(vector_normalize_8006BC78, tiny).f0(), 0.0f) << "not longer than the epsilon: left";
    EXPECT_EQ(mem.f32(tiny), race_core::normalize_epsilon);

    uint32_t zero = mem.new_floats({0, 0, 0});
    EXPECT_EQ(run(vector_normalize_or_x_8006D2D8, zero).f0(), 0.0f);
    EXPECT_EQ(mem.floats(zero, 3), (std::vector<float>{1, 0, 0}));
    uint32_t w = mem.new_floats({0, -2, 0});
    EXPECT_EQ(run(vector_normalize_or_x_8006D2D8, w).f0(), 2.0f);
    EXPECT_EQ(mem.floats(w, 3), (std::vector<float>{0, -1, 0}));

    uint32_t from = mem.new_floats({0, 10, -4}), to = mem.new_floats({8, 20, 4}), out = mem.alloc(12);
    run(vector_lerp_8006BD54, from, to, 0.25f, out);
    EXPECT_EQ(mem.floats(out, 3), (std::vector<float>{2, 12.5f, -2}));

    uint32_t m = mem.new_floats({0, 0, -1, 0, 1, 0, 1, 0, 0});
    uint32_t point = mem.new_floats({7, 5, 1}), origin = mem.new_floats({5, 2, 5});
    call(point_to_frame_8006BD04).args(0u, out, m, point).reg(reg::t0, origin).run();
    EXPECT_EQ(mem.floats(out, 3), (std::vector<float>{4, 3, 2}));
}

} // namespace
