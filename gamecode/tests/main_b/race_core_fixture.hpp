#pragma once
// The race core's test fixture (cleared memory with the math and race constants in place) and
// small collision scenes: rectangular floors with their own frames, one-cell roots, and the
// calls of the probe with its outputs in fixture memory.
#include <cstdint>
#include <vector>

#include "gamecode/main_b/collision_queries.hpp"
#include "gamecode/testing/collision_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "gamecode/testing/race_fixtures.hpp"
#include "gamecode/testing/race_constants.hpp"

namespace gamecode::testing {

// A rectangle [x0, x1] x [z0, z1] at height y, in the world's own frame (its outline runs the
// way the point test wants it). Returns its polygon index.
inline uint16_t add_floor(CollisionSpec& spec, float y, float x0, float x1, float z0, float z1, uint16_t flags = 0,
                          uint16_t section = 0) {
    const uint16_t first = uint16_t(spec.vertices.size());
    spec.vertices.push_back({x0, y, z0});
    spec.vertices.push_back({x1 - x0, 0, 0});
    spec.vertices.push_back({x1 - x0, 0, z1 - z0});
    spec.vertices.push_back({0, 0, z1 - z0});
    spec.polygons.push_back({.flags = flags, .vertices = {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)},
                             .section = section});
    return uint16_t(spec.polygons.size() - 1);
}

// A root over [x0, x1) x [z0, z1) whose four quadrants all hold `polygons`.
inline CollisionNode one_cell(std::vector<uint16_t> polygons, int16_t x0 = -256, int16_t x1 = 256, int16_t z0 = -256,
                              int16_t z1 = 256, int16_t next_root = -1) {
    CollisionNode node{.next_root = next_root, .x_min = x0, .x_max = x1, .z_min = z0, .z_max = z1};
    for (auto& q : node.quadrants) {
        q.polygons = polygons;
    }
    return node;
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
    uint32_t polygon_address(uint16_t index) const {
        return mem.u32(track_collision::collision_polygons) + track_collision::polygon::size * index;
    }
};

} // namespace gamecode::testing
