// The route laid out from a path file: header defaults, records pointed into the file, bounds,
// gate crossings and branch links, spine lengths, race times, the limits a file must keep, and
// the route position routines and their mapping to the spine.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_c/path_file.hpp"
#include "gamecode/main_c/race_route.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/path_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;

namespace {

namespace ph = path_header;
namespace pc = path_checkpoint;
namespace rg = route_globals;

constexpr uint32_t track_segment_lookup = 0x8006DB00;

// A straight spine of `n` points 10 apart along x, and lanes of two points.
PathSpec line_spine(int n) {
    PathSpec path;
    for (int i = 0; i < n; ++i) path.spine.push_back({int16_t(10 * i), 0, 0});
    for (auto& lane : path.lanes) lane = {{0, 0, 0, 10}, {0, 0, 10, 10}};
    return path;
}

PathCheckpoint gate_at(Vector3 centre, Vector3 direction, int32_t reach, int16_t flags = 0) {
    PathCheckpoint c{.centre = centre, .direction = direction, .reach = reach, .flags = flags};
    c.crossings.fill(0);
    return c;
}

class RouteTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_route_constants(mem);
    }
    int16_t crossing(int g, int slot) { return mem.s16(pc::address(uint32_t(g)) + pc::crossings + 2 * uint32_t(slot)); }
    void load(const PathSpec& path) {
        write_path_file(mem, path);
        run(path_header_init_80093300);
        run(route_network_load_80093048);
    }
    // Result words for routines that write a position.
    uint32_t out = 0x80F80000;
    int32_t out_path() { return int32_t(mem.u32(out)); }
    int32_t out_index() { return int32_t(mem.u32(out + 4)); }
};

TEST_F(RouteTest, HeaderInitDerivesGateNumbersAndDefaults) {
    struct Case {
        std::vector<int16_t> flags;
        int16_t loop_start, flag1, flag2;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 0, 0},
        {{1, 0, 4, 2, 0, 4}, 2, 0, 3},      // the first gate with a flag wins
        {{0, 2 | 4, 1, 1}, 1, 2, 1},
    };
    for (const Case& k : cases) {
        PathSpec path = line_spine(4);
        for (int16_t f : k.flags) path.checkpoints.push_back({.flags = f, .first_lap_time = 7, .later_lap_time = 8});
        path.start_time = 5;
        write_path_file(mem, path);
        run(path_header_init_80093300);
        EXPECT_EQ(mem.s16(ph::address + ph::loop_start_checkpoint), k.loop_start);
        EXPECT_EQ(mem.s16(ph::address + ph::flag1_checkpoint), k.flag1);
        EXPECT_EQ(mem.s16(ph::address + ph::flag2_checkpoint), k.flag2);
        EXPECT_EQ(mem.s16(ph::address + ph::start_time), 90);
        for (size_t g = 0; g < k.flags.size(); ++g) {
            EXPECT_EQ(mem.s16(pc::address(uint32_t(g)) + pc::first_lap_time), 45);
            EXPECT_EQ(mem.s16(pc::address(uint32_t(g)) + pc::later_lap_time), 45);
            for (int slot = 0; slot < 20; ++slot) ASSERT_EQ(crossing(int(g), slot), 0);
        }
    }
    // A count beyond the ten slots writes nothing past the header.
    PathSpec path = line_spine(4);
    path.checkpoints.resize(10);
    path.checkpoint_count = 400;
    write_path_file(mem, path);
    mem.put_u32(ph::address + ph::size, 0xA5A5A5A5);
    run(path_header_init_80093300);
    EXPECT_EQ(mem.u32(ph::address + ph::size), 0xA5A5A5A5u);
}

TEST_F(RouteTest, LoaderPointsTheRecordsIntoTheFile) {
    for (int branches : {0, 2}) {
        PathSpec path = line_spine(5);
        path.checkpoints = {gate_at({25, 0, 0}, {1, 0, 0}, 400)};
        for (int b = 0; b < branches; ++b) {
            path.branches.push_back({.points = {{10, 0, 5}, {20, 0, 8}, {30, 0, 5}}});
        }
        path.lanes[2] = {{1, 2, 3, 9}, {4, 5, 6, 9}, {7, 8, 9, 9}};
        const uint32_t file = write_path_file(mem, path);
        run(path_header_init_80093300);
        run(route_network_load_80093048);
        SCOPED_TRACE(branches);

        // Worked out from the file's layout: the point total after the branch records, the spine,
        // the branches' points, then each lane's 8-byte header and points.
        const uint32_t total = file + 0x33C + 16 * uint32_t(branches);
        const uint32_t spine = total + 2;
        EXPECT_EQ(mem.u32(rg::route_points_start), spine);
        EXPECT_EQ(mem.u32(route_network::address + route_network::spine_points), spine);
        EXPECT_EQ(mem.u32(route_network::address + route_network::branches), branches ? file + 0x33C : 0u);
        EXPECT_EQ(mem.u32(rg::route_branch_table), branches ? file + 0x33C : 0u);
        EXPECT_EQ(mem.u16(rg::route_point_total), 5 + 3 * branches);
        for (int b = 0; b < branches; ++b) {
            EXPECT_EQ(mem.u32(file + 0x33C + 16 * uint32_t(b) + 0xC), spine + 30 + 18 * uint32_t(b));
        }
        uint32_t lane = spine + 30 + 18 * uint32_t(branches);
        for (uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(mem.u16(drone_lane::lane(k)), path.lanes[k].size());
            EXPECT_EQ(mem.u32(drone_lane::lane(k) + drone_lane::points), lane + 8) << k;
            EXPECT_EQ(mem.u32(rg::lane_points + 4 * k), lane + 8);
            EXPECT_EQ(mem.u16(rg::lane_counts + 2 * k), path.lanes[k].size());
            lane += 8 + 8 * uint32_t(path.lanes[k].size());
        }
    }
}

TEST_F(RouteTest, BoundsAndStepsBack) {
    PathSpec path = line_spine(6);
    for (auto& p : path.spine) p.x = -32768;
    path.spine[2].y = -7;
    path.spine[3].z = 300;
    path.checkpoints = {gate_at({}, {1, 0, 0}, 0), gate_at({}, {1, 0, 0}, 0), gate_at({}, {1, 0, 0}, 0)};
    path.checkpoints[1].crossings[0] = 2;
    path.loop_start_checkpoint = 1;
    write_route_tables(mem, path);
    mem.put_u16(rg::route_point_total, 6);
    mem.put_u32(rg::route_points_start, mem.u32(route_network::address + route_network::spine_points));
    run(route_bounds_compute_80091C38);
    EXPECT_EQ(mem.s16(rg::route_bounds_max), -32767) << "nothing exceeds the initial value";
    EXPECT_EQ(mem.s16(rg::route_bounds_min), -32768);
    EXPECT_EQ(mem.s16(rg::route_bounds_min + 2), -7);
    EXPECT_EQ(mem.s16(rg::route_bounds_max + 4), 300);

    // Spine index 0 and the loop-start crossing (2) both step back to the last point.
    for (auto [i, previous] : {std::pair{0, 5}, {2, 5}, {3, 2}, {5, 4}}) {
        EXPECT_EQ(run(spine_index_previous_800921DC, uint32_t(i)).v0_s32(), previous) << i;
    }
    for (auto [g, previous] : {std::pair{0, 2}, {1, 2}, {2, 1}}) {
        EXPECT_EQ(run(checkpoint_previous_800932CC, uint32_t(g)).v0_s32(), previous) << g;
    }
}

TEST_F(RouteTest, CrossingsOfSpineLanesAndBranches) {
    PathSpec path;
    // A U-shaped spine whose closing segment (point 3 back to point 0) crosses gate 0 nearer
    // point 3; a zig-zag lane crossing gate 1 twice.
    path.spine = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};
    path.checkpoints = {gate_at({60, 0, 0}, {-1, 0, 0}, 10000), gate_at({50, 0, 100}, {1, 0, 0}, 2500)};
    path.lanes[0] = {{0, 0, 100, 10}, {60, 0, 100, 10}, {40, 0, 100, 10}, {70, 0, 100, 10}};
    // Lane 1 passes beside gate 1 out of its reach: its points 2 and 3 are equally near.
    path.lanes[1] = {{0, 0, 0, 10}, {20, 0, 0, 10}, {45, 0, 0, 10}, {55, 0, 0, 10}};
    path.lanes[2] = path.lanes[3] = {{0, 0, 0, 10}, {1, 0, 0, 10}};
    // Branch 0 crosses gate 1 at its point 2; branch 1 enters gate 1's reach and leaves it on the
    // same side.
    path.branches = {{.points = {{0, 0, 110}, {45, 0, 110}, {55, 0, 110}, {90, 0, 110}}},
                     {.points = {{0, 0, 120}, {45, 0, 120}, {40, 0, 125}, {0, 0, 130}}}};
    write_route_tables(mem, path);
    run(checkpoint_crossings_compute_80092D6C, uint32_t(-1));

    EXPECT_EQ(crossing(0, 0), 0) << "the wrap step";
    EXPECT_EQ(crossing(1, 0), 2);
    EXPECT_EQ(crossing(1, 1), 1) << "the first of two crossings";
    EXPECT_EQ(crossing(1, 2), 2) << "nearest point, the first of equals";
    EXPECT_EQ(crossing(1, 5), 2);
    EXPECT_EQ(crossing(1, 6), -1) << "left on the side it came from";
    EXPECT_EQ(crossing(1, 7), -1) << "no such branch";

    // Gate lengths: gate 0 (spine 0) to gate 1 (spine 2) is 200; gate 1 back to the loop start
    // (gate 0, spine 0) runs 2 -> 3 -> 0: 200.
    EXPECT_EQ(mem.f32(pc::address(0) + pc::spine_length), 200.0f);
    EXPECT_EQ(mem.f32(pc::address(1) + pc::spine_length), 200.0f);
    EXPECT_EQ(mem.f32(rg::run_in_length), 400.0f) << "loop start 0, flag-1 gate 0: all gates";
    EXPECT_EQ(mem.f32(rg::lap_length), 400.0f);

    // A lane selector computes that lane's slot alone.
    mem.put_u16(pc::address(1) + pc::crossings + 2, 77);
    mem.put_u16(pc::address(1) + pc::crossings + 4, 77);
    run(checkpoint_crossings_compute_80092D6C, 2u);
    EXPECT_EQ(crossing(1, 1), 77);
    EXPECT_EQ(crossing(1, 2), 2);

    // No point nearer than the search's start value: index 0.
    mem.put_f32(rg::lane_crossing_start, 1.0f);
    EXPECT_EQ(run(lane_crossing_find_80092884, 1u, 1u).v0_s32(), 0);
}

TEST_F(RouteTest, SpineDistance) {
    PathSpec path = line_spine(100);
    path.checkpoints = {gate_at({}, {1, 0, 0}, 0)};
    struct Case {
        int16_t loop_crossing;
        int from, to;
        float length;
    };
    const Case cases[] = {
        {0, 90, 10, 9 * 10 + 990 + 10 * 10},   // 90..99, 99 -> 0, 0..10
        {40, 90, 10, -1.0f},                   // before the loop start: unreachable
        {40, 90, 50, 9 * 10 + 590 + 10 * 10},  // 90..99, 99 -> 40, 40..50
        {40, 30, 30, 0.0f},
        {0, 3, 7, 40.0f},
    };
    for (const Case& k : cases) {
        path.checkpoints[0].crossings[0] = k.loop_crossing;
        write_route_tables(mem, path);
        EXPECT_EQ(run(spine_distance_80092240, uint32_t(k.from), uint32_t(k.to)).f0(), k.length)
            << k.from << " -> " << k.to << " loop at " << k.loop_crossing;
    }
    // Heights do not count.
    path.spine = {{0, 0, 0}, {3, 12, 4}};
    path.checkpoints[0].crossings[0] = 0;
    write_route_tables(mem, path);
    EXPECT_EQ(run(spine_distance_80092240, 0u, 1u).f0(), 5.0f);
}

// Lane 0 with one point per gate, 3 apart in x, 4 in y: 5 units a segment; speed 5 with the
// factor 1.0 is one second a segment, so gate g's section takes as many seconds as points.
class RaceTimeTest : public RouteTest {
protected:
    void lay_out(std::vector<int16_t> flags, std::vector<int16_t> lane_crossings, std::vector<uint8_t> speeds) {
        PathSpec path = line_spine(10);
        for (size_t g = 0; g < flags.size(); ++g) {
            PathCheckpoint c = gate_at({}, {1, 0, 0}, 0, flags[g]);
            c.crossings[1] = lane_crossings[g];
            path.checkpoints.push_back(c);
        }
        path.lanes[0].clear();
        for (size_t i = 0; i < speeds.size(); ++i) path.lanes[0].push_back({int16_t(3 * i), int16_t(4 * i), 0, speeds[i]});
        write_route_tables(mem, path);
        run(path_header_init_80093300);
        for (size_t g = 0; g < flags.size(); ++g) mem.put_u16(pc::address(uint32_t(g)) + pc::crossings + 2, uint16_t(lane_crossings[g]));
    }
    int16_t first(int g) { return mem.s16(pc::address(uint32_t(g)) + pc::first_lap_time); }
    int16_t later(int g) { return mem.s16(pc::address(uint32_t(g)) + pc::later_lap_time); }
};

TEST_F(RaceTimeTest, SectionTimesStartTimeAndLapBonus) {
    // Three gates at lane points 0, 4 and 6 of 8; no flags: both passes time every gate once.
    // Gate 2 runs to the lane's end and on to the loop start's crossing (0): 6 -> 7, 7 -> 0 is
    // 7 x 5 = 35 long at speed 5... the segment back is as long as the lane (35): 36 s.
    lay_out({0, 0, 0}, {0, 4, 6}, {5, 5, 5, 5, 5, 5, 5, 5});
    run(race_time_model_compute_800924E4);
    // Lap sum 4 + 2 + 8 = 14; 14 / 30 adds nothing whole.
    EXPECT_EQ(first(0), 4);
    EXPECT_EQ(first(1), 2);
    EXPECT_EQ(first(2), 1 + 7);
    EXPECT_EQ(later(0), 4);
    EXPECT_EQ(later(2), 8);
    EXPECT_EQ(mem.s16(ph::address + ph::start_time), 4 + 10);

    // With the factor 0.25 a 5-unit segment at speed 4 takes 5 s, at speed 2 10 s, and the 35
    // units back at speed 7 20 s: sections of 20, 10 and 30 s. Later laps adding up to 60 s give
    // 2 s more on the flag-1 gate and at the start.
    write_route_constants(mem, 0.25f);
    lay_out({0, 0, 0}, {0, 4, 6}, {4, 4, 4, 4, 4, 4, 2, 7});
    run(race_time_model_compute_800924E4);
    EXPECT_EQ(later(1), 10);
    EXPECT_EQ(later(2), 30);
    EXPECT_EQ(first(0), 20);
    EXPECT_EQ(later(0), 22);
    EXPECT_EQ(mem.s16(ph::address + ph::start_time), 32);
}

TEST_F(RaceTimeTest, UnreachableLapGateEndsTheWalk) {
    // Loop start at gate 2, flag-1 gate 1 in the run-in: the circuit never comes back to it.
    lay_out({0, 1, 4, 0}, {0, 2, 4, 6}, {5, 5, 5, 5, 5, 5, 5, 5});
    ::testing::internal::CaptureStderr();
    run(race_time_model_compute_800924E4);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("flag-1 gate 1 is not reached"), std::string::npos) << report;
    EXPECT_EQ(first(0), 2);
}

TEST_F(RouteTest, FilesBreakingALimitAreRefused) {
    auto valid = [] {
        PathSpec path = line_spine(6);
        path.checkpoints = {gate_at({25, 0, 0}, {1, 0, 0}, 400)};
        return path;
    };
    struct Case {
        const char* limit;
        std::function<void(PathSpec&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"gates", [](PathSpec& p) { p.checkpoints.resize(10), p.checkpoint_count = 11; }, "it has 11 gates; a track has 1 to 10"},
        {"no gate", [](PathSpec& p) { p.checkpoints.clear(); }, "it has 0 gates"},
        {"branches", [](PathSpec& p) {
             p.beyond_limits = true;
             p.branches.assign(16, {.points = {{0, 0, 5}, {10, 0, 5}}});
         }, "it has 16 branches; a track has at most 15"},
        {"spine", [](PathSpec& p) { p.spine.resize(1); }, "its spine has 1 points; every path needs at least 2"},
        {"branch", [](PathSpec& p) { p.branches = {{.points = {{0, 0, 5}}}}; }, "branch 0 has 1 points"},
        {"lane", [](PathSpec& p) { p.lanes[3].clear(); }, "lane 3 has 0 points; each of the 4 lanes needs at least 2"},
        {"speed", [](PathSpec& p) { p.lanes[0][1].speed = 0; }, "point 1 of lane 0 has speed 0"},
        // Branches 0 and 1 end near each other's middles: the chain of to links loops.
        {"chain", [](PathSpec& p) {
             p.spine = {{0, 0, -900}, {10, 0, -900}};
             p.branches = {{.points = {{100, 0, 0}, {150, 0, 0}, {200, 0, 0}, {210, 0, 50}}},
                           {.points = {{200, 0, 40}, {210, 0, 52}, {250, 0, 52}, {150, 0, 2}}}};
         }, "the branches left from branch 0 never reach the spine"},
    };
    for (const Case& k : cases) {
        PathSpec path = valid();
        k.change(path);
        EXPECT_EXIT(load(path), ::testing::ExitedWithCode(1),
                    std::string("path file cannot be raced: ") + k.message)
            << k.limit;
    }
    // The valid file loads.
    load(valid());
    EXPECT_EQ(mem.u16(route_network::address), 6u);
}

// --- Route positions -------------------------------------------------------------------------

// A spine of 20 points (loop start crossing 4) with branch 0 leaving it at 5 and rejoining at
// 12, branch 1 leaving branch 0 at its point 1 and joining the spine at 15, and lane 0 of 10
// points whose loop start crossing is 3.
class RoutePositionTest : public RouteTest {
protected:
    void SetUp() override {
        RouteTest::SetUp();
        path = line_spine(20);
        path.checkpoints = {gate_at({}, {1, 0, 0}, 0), gate_at({}, {1, 0, 0}, 0), gate_at({}, {1, 0, 0}, 0)};
        path.loop_start_checkpoint = 1;
        path.checkpoints[1].crossings[0] = 4;
        path.checkpoints[2].crossings[0] = 10;
        path.checkpoints[1].crossings[1] = 3;
        path.checkpoints[2].crossings[1] = 8;
        path.checkpoints[0].crossings[5] = -1;
        path.checkpoints[1].crossings[5] = -1;
        path.checkpoints[2].crossings[5] = 3;
        path.branches = {{.from_path = -1, .from_index = 5, .to_path = -1, .to_index = 12, .points = std::vector<RoutePoint>(6)},
                         {.from_path = 0, .from_index = 1, .to_path = -1, .to_index = 15, .points = std::vector<RoutePoint>(4)}};
        path.lanes[0].assign(10, {0, 0, 0, 10});
        write_route_tables(mem, path);
    }
    PathSpec path;
};

TEST_F(RoutePositionTest, NextAdvanceAndRetreat) {
    struct Next {
        int path, index, next_path, next_index;
    };
    for (const Next& k : std::initializer_list<Next>{{-1, 3, -1, 4}, {-1, 19, -1, 4}, {0, 2, 0, 3}, {0, 5, -1, 12}}) {
        call(route_point_next_8008CCF8).args(uint32_t(k.path), uint32_t(k.index), out, out + 4).run();
        EXPECT_EQ(out_path(), k.next_path);
        EXPECT_EQ(out_index(), k.next_index) << k.path << ", " << k.index;
    }
    // The spine's result path may be left out.
    mem.put_u32(out, 0x55);
    call(route_point_next_8008CCF8).args(uint32_t(-1), 3u, 0u, out + 4).run();
    EXPECT_EQ(mem.u32(out), 0x55u);

    struct Move {
        bool route;
        int path, index, n, to_path, to_index;
    };
    const Move advances[] = {
        {true, 0, 2, 3, 0, 5},
        {true, 0, 2, 6, -1, 14},      // 4 points to the branch's end, 2 more from its join at 12
        {true, 1, 0, 5, -1, 16},
        {true, -1, 18, 3, -1, 5},     // wraps to the loop start crossing 4
        {true, -1, 18, 35, -1, 5 + 16 - 16},  // more than a lap: 53 -> 37 -> 21 -> 5
        {false, 0, 8, 4, 0, 5},       // lane 0: 12 -> 12 + 3 - 10
    };
    for (const Move& k : advances) {
        call(route_position_advance_8008F8B0).args(uint32_t(k.route), uint32_t(k.path), uint32_t(k.index), uint32_t(k.n), out, out + 4).run();
        EXPECT_EQ(out_path(), k.to_path);
        EXPECT_EQ(out_index(), k.to_index) << k.path << ", " << k.index << " + " << k.n;
    }
    const Move retreats[] = {
        {true, 1, 2, 3, 0, 0},        // back to branch 0 point 1, one more
        {true, 0, 1, 4, -1, 18},      // back to the spine at 5, three more: 2 lies in the run-in
        {true, -1, 8, 3, -1, 5},
        {true, -1, 2, 5, -1, 0},      // in the run-in: stops at 0
        {true, -1, 6, 5, -1, 17},     // after the loop start: wraps into the lap
    };
    for (const Move& k : retreats) {
        call(route_position_retreat_8008FC84).args(uint32_t(k.path), uint32_t(k.index), uint32_t(k.n), out, out + 4).run();
        EXPECT_EQ(out_path(), k.to_path);
        EXPECT_EQ(out_index(), k.to_index) << k.path << ", " << k.index << " - " << k.n;
    }
}

TEST_F(RoutePositionTest, PointsToAGate) {
    struct Case {
        bool route;
        int path, index, gate, points;
    };
    const Case cases[] = {
        {true, -1, 7, 2, 3},
        {true, -1, 12, 2, 20 - 12 + 10 - 4},   // behind: round the lap (loop start 4)
        {true, -1, 12, 0, 20 - 12 + 0},        // a gate before the loop start counts from 0
        {true, 0, 1, 2, 2},                    // the branch's own crossing
        {true, 1, 1, 2, 20 - 15 + 10 - 4 + 3}, // no crossing on branch 1: via its join at 15
        {false, 0, 9, 2, 10 - 9 + 8 - 3},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(run(route_points_to_checkpoint_8008FA10, uint32_t(k.route), uint32_t(k.path), uint32_t(k.index), uint32_t(k.gate)).v0_s32(),
                  k.points)
            << k.path << ", " << k.index << " to gate " << k.gate;
    }
}

TEST_F(RoutePositionTest, WalksAndTheirCycleGuard) {
    // Branch 1 back to the spine: its index 2 plus branch 0's from index 1, leaving the spine at 5.
    mem.put_u32(out + 8, 99);
    EXPECT_EQ(call(route_walk_back_8008FEA8).args(1u, 2u, out + 4, out + 8).caller_word(16, 0).run().v0(), 1u);
    EXPECT_EQ(out_index(), 5);
    EXPECT_EQ(mem.u32(out + 8), 3u);

    // Forward from branch 0 point 2 to the spine at 12: 4 steps.
    auto forward = [&](int path, int index, bool stop) {
        return call(route_walk_forward_8008FF70).args(uint32_t(path), uint32_t(index), out, out + 4)
            .caller_word(16, out + 8).caller_word(20, stop).caller_word(24, 0).run().v0();
    };
    EXPECT_EQ(forward(0, 2, false), 1u);
    EXPECT_EQ(out_path(), -1);
    EXPECT_EQ(out_index(), 12);
    EXPECT_EQ(mem.u32(out + 8), 4u);
    // With branch 0 kept (and branch 1 joining the spine), a walk that stops on kept branches
    // ends at once on branch 0.
    mem.put_u8(mem.u32(route_network::address + route_network::branches), 1);
    EXPECT_EQ(forward(0, 2, true), 1u);
    EXPECT_EQ(out_path(), 0);
    EXPECT_EQ(out_index(), 2);
    // A kept branch leaving an unkept one fails the visit.
    mem.put_u8(mem.u32(route_network::address + route_network::branches) + 16, 1);
    mem.put_u8(mem.u32(route_network::address + route_network::branches), 0);
    EXPECT_EQ(run(route_path_visit_8008FD74, 1u, 0u).v0(), 0u);
    // The same path twice in one walk fails; depth 0 always succeeds.
    mem.put_u8(mem.u32(route_network::address + route_network::branches) + 16, 0);
    EXPECT_EQ(run(route_path_visit_8008FD74, 0u, 0u).v0(), 1u);
    EXPECT_EQ(run(route_path_visit_8008FD74, 1u, 1u).v0(), 1u);
    EXPECT_EQ(run(route_path_visit_8008FD74, 0u, 2u).v0(), 0u);
}

TEST_F(RoutePositionTest, LastGatePassedBeforeARoutePosition) {
    struct Case {
        int path, index;
        uint32_t found;
        int gate;
    };
    const Case cases[] = {
        {-1, 2, 1, 0},    // before gate 1's spine crossing (4)
        {-1, 12, 1, 2},   // past gate 2's (10)
        {0, 4, 1, 2},     // branch 0's own crossing of gate 2 (its point 3)
        {0, 1, 1, 1},     // before it: where the branch leaves the spine (5)
        {1, 2, 1, 0},     // equal crossings: the first gate keeps them
    };
    for (const Case& k : cases) {
        mem.put_u32(out, 0x77);
        EXPECT_EQ(run(route_checkpoint_section_find_80091CFC, uint32_t(k.path), uint32_t(k.index), out, 0u).v0(), k.found);
        EXPECT_EQ(out_path(), k.gate) << k.path << ", " << k.index;
    }
    // A branch that leaves itself: the cycle guard ends the search.
    mem.put_u8(mem.u32(route_network::address + route_network::branches) + 1, 0);
    EXPECT_EQ(run(route_checkpoint_section_find_80091CFC, 0u, 1u, out, 0u).v0(), 0u);
}

TEST_F(RoutePositionTest, NearestRoutePointPrefersTheSpineOnTies) {
    // Branch points all lie at the origin, as spine point 0 does.
    const uint32_t query = mem.new_halves({5, 0, 0});
    call(route_point_nearest_80091E54).args(out).reg(reg::t0, out + 4).reg(reg::a3, query).reg(reg::t1, 7).reg(reg::t2, 1).run();
    EXPECT_EQ(out_path(), -1);
    EXPECT_EQ(out_index(), 0);
    const uint32_t beside = mem.new_halves({0, 0, 3});
    call(route_point_nearest_80091E54).args(out).reg(reg::t0, out + 4).reg(reg::a3, beside).reg(reg::t1, 0).reg(reg::t2, 1).run();
    EXPECT_EQ(out_path(), -1) << "branch 0 left out, branch 1's points no nearer than the spine's first";
    mem.put_f32(rg::route_search_start, 1.0f);
    call(route_point_nearest_80091E54).args(out).reg(reg::t0, out + 4).reg(reg::a3, query).reg(reg::t1, 7).reg(reg::t2, 1).run();
    EXPECT_EQ(out_index(), 0) << "none nearer than the start value";
}

TEST_F(RoutePositionTest, NearestPointsKeepTheFirstOfEquals) {
    const uint32_t query = mem.new_halves({25, 0, 0});
    EXPECT_EQ(run(spine_point_nearest_8008F800, query).v0_s32(), 2) << "points 2 and 3 are equally near";
    PathSpec lanes = path;
    lanes.lanes[2] = {{0, 0, 0, 1}, {50, 0, 0, 1}, {30, 0, 0, 1}, {20, 0, 0, 1}};
    write_route_tables(mem, lanes);
    EXPECT_EQ(run(lane_point_nearest_8008FBB8, query, 2u).v0_s32(), 2);
    mem.put_f32(rg::spine_search_start, 10.0f);
    EXPECT_EQ(run(spine_point_nearest_8008F800, query).v0_s32(), 0) << "none nearer than the start value";
}

TEST_F(RouteTest, MatrixToQuaternion) {
    struct Case {
        std::vector<float> m;
        std::vector<float> q;
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {4, 0, 0, 0}},
        {{1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 4, 0, 0}},    // half turn about x
        {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0, 4}},    // about z
        {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 0, 4, 0}},    // about y
        {{0, -1, 0, 1, 0, 0, 0, 0, 1}, {2, 0, 0, 2}},     // quarter turn about z: 4 w (w, 0, 0, z)
    };
    for (const Case& k : cases) {
        const uint32_t m = mem.alloc(36);
        for (uint32_t i = 0; i < 9; ++i) mem.put_f32(m + 4 * i, k.m[i]);
        run(matrix_to_quaternion_8008E73C, m, out);
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(mem.f32(out + 4 * i), k.q[i]) << i;
    }
}

// --- Mapping to the spine ---------------------------------------------------------------------

class MappingTest : public RouteTest {
protected:
    // A 100-point spine whose loop starts at crossing `loop`, and the given branches.
    void route(std::vector<PathBranch> branches, int16_t loop = 0) {
        path = line_spine(100);
        path.checkpoints = {gate_at({}, {1, 0, 0}, 0)};
        path.checkpoints[0].crossings[0] = loop;
        path.branches = std::move(branches);
        write_route_tables(mem, path);
    }
    CallResult to_spine(int branch, int index, bool keep) {
        return call(route_position_to_spine_80090514).args(uint32_t(branch), uint32_t(index), out, out + 4).caller_word(16, keep).run();
    }
    PathSpec path;
};

TEST_F(MappingTest, BranchPointsMapInProportion) {
    route({{.from_index = 20, .to_index = 40, .points = std::vector<RoutePoint>(11)},
           {.from_index = 95, .to_index = 5, .points = std::vector<RoutePoint>(10)},
           {.flag = 1, .from_index = 20, .to_index = 40, .points = std::vector<RoutePoint>(11)}});
    EXPECT_EQ(to_spine(0, 5, false).v0(), 1u);
    EXPECT_EQ(out_path(), -1);
    EXPECT_EQ(out_index(), 29) << "(40 - 20 + 1) x 5 / 11 + 20";
    EXPECT_EQ(to_spine(1, 5, false).v0(), 1u);
    EXPECT_EQ(out_index(), 0) << "(5 + 100 - 95 + 1) x 5 / 10 + 95 = 100 wraps to the loop start";
    EXPECT_EQ(to_spine(2, 5, true).v0(), 1u);
    EXPECT_EQ(out_path(), 2) << "a kept branch stays";
    EXPECT_EQ(out_index(), 5);
    EXPECT_EQ(to_spine(2, 5, false).v0(), 1u);
    EXPECT_EQ(out_index(), 29);
}

TEST_F(MappingTest, ChainsAcrossBranches) {
    // Branch 0 leaves the spine at 10 and its end joins branch 1 at point 2; branch 1 leaves the
    // spine at 30 and joins it at 50 (10 points).
    route({{.from_index = 10, .to_path = 1, .to_index = 2, .points = std::vector<RoutePoint>(5)},
           {.from_index = 30, .to_index = 50, .points = std::vector<RoutePoint>(10)}});
    // Branch 0 point 2: B = 2 points from where the chain leaves the spine (J1 = 10); forward
    // F = 3 on branch 0 and 8 on branch 1 to the arrival (-1, 50) = J2, B2 = 0. J2 - J1 = 40 is
    // the shorter way round (60 the other), so B2 = 40; T = 13 and the arrival moves back
    // 40 - 40 x 2 / 13 = 34 points: spine 16.
    EXPECT_EQ(to_spine(0, 2, false).v0(), 1u);
    EXPECT_EQ(out_path(), -1);
    EXPECT_EQ(out_index(), 16);

    // A branch that rejoins another branch behind where it left fails.
    route({{.from_path = 1, .from_index = 5, .to_path = 1, .to_index = 2, .points = std::vector<RoutePoint>(4)},
           {.from_index = 30, .to_index = 50, .points = std::vector<RoutePoint>(10)}});
    EXPECT_EQ(to_spine(0, 1, false).v0(), 0u);
    // A loop of from links fails on the cycle guard.
    route({{.from_path = 1, .from_index = 1, .to_path = 1, .to_index = 3, .points = std::vector<RoutePoint>(4)},
           {.from_path = 0, .from_index = 1, .to_path = 0, .to_index = 3, .points = std::vector<RoutePoint>(4)}});
    EXPECT_EQ(to_spine(0, 1, false).v0(), 0u);
}

TEST_F(MappingTest, CarPositionStaysInItsSection) {
    // Spine along x (10 apart); branch 0 runs 10 units beside points 50..53 at z = 50.
    route({{.from_index = 49, .to_index = 54, .points = {{500, 0, 50}, {510, 0, 50}, {520, 0, 50}, {530, 0, 50}}}});
    path.checkpoints = {gate_at({}, {1, 0, 0}, 0), gate_at({}, {1, 0, 0}, 0), gate_at({}, {1, 0, 0}, 0)};
    path.checkpoints[1].crossings[0] = 30;
    path.checkpoints[2].crossings[0] = 60;
    path.checkpoints[1].crossings[5] = -1;
    path.checkpoints[2].crossings[5] = -1;
    write_route_tables(mem, path);
    const uint32_t car = car_record::address(0);
    auto find = [&](Vector3 at, int last_gate, int next_gate) {
        mem.record(car).f32(0x670, at[0]).f32(0x674, at[1]).f32(0x678, at[2]).u16(0x7FE, uint16_t(last_gate)).u16(0x800, uint16_t(next_gate));
        call(car_route_position_find_80090570).reg(reg::s0, car).reg(reg::s2, out).reg(reg::s3, out + 4).run();
    };
    find({510, 0, 39}, 1, 2);
    EXPECT_EQ(out_path(), -1) << "39 units from the spine: the branches are not searched";
    EXPECT_EQ(out_index(), 51);
    find({510, 0, 41}, 1, 2);
    EXPECT_EQ(out_path(), -1) << "the branch point is carried to the spine";
    EXPECT_EQ(out_index(), (54 - 49 + 1) * 1 / 4 + 49);
    find({700, 0, 0}, 1, 2);
    EXPECT_EQ(out_index(), 59) << "beyond the next gate: back to the nearest point of the section";
    find({100, 0, 0}, 2, 1);
    EXPECT_EQ(out_index(), 60) << "the section wraps past the spine's end";
    mem.put_u32(0x8010C3E8, 2);
    find({700, 0, 0}, 1, 2);
    EXPECT_EQ(out_index(), 70) << "race mode 2: no restriction";
}

} // namespace
