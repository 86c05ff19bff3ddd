#pragma once
// Path files for fixtures of the route code, in the exact byte layout the model bank loader
// hands over and the program's track converters write: the 812-byte path header with its ten
// checkpoint slots, the route network header, the branch records, the route point total, the
// spine and branch points, and the four drone lanes with their points.
//
//   PathSpec path;
//   path.checkpoints = {{.centre = {0, 0, 0}, .direction = {0, 0, 1}, .reach = 400, .flags = 1}};
//   path.spine = {{0, 0, 0}, {0, 0, 100}, {0, 0, 200}};
//   uint32_t file = write_path_file(mem, path);   // also sets path_file_address
//   EXPECT_EQ(read_path_file(mem, file), path);
#include <array>
#include <cstdint>
#include <vector>

#include "gamecode/main_c/path_file.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/instance_fixtures.hpp"

namespace gamecode::testing {

struct PathCheckpoint {
    Vector3 centre{};
    Vector3 direction{0, 0, 1};
    int32_t reach = 0;
    int16_t flags = 0;
    int16_t first_lap_time = 0;
    int16_t later_lap_time = 0;
    std::array<int16_t, 20> crossings = filled(-1);  // spine, lanes 0..3, branches 0..14
    uint16_t unused = 0;                            // the two bytes at +0x4A
    float spine_length = 0;

    static constexpr std::array<int16_t, 20> filled(int16_t v) {
        std::array<int16_t, 20> a{};
        a.fill(v);
        return a;
    }
    bool operator==(const PathCheckpoint&) const = default;
};

struct RoutePoint {
    int16_t x = 0, y = 0, z = 0;
    bool operator==(const RoutePoint&) const = default;
};

struct PathBranch {
    uint8_t flag = 0;
    int8_t from_path = -1;
    uint16_t from_index = 0;
    int8_t to_path = -1;
    uint16_t to_index = 0;
    int8_t checkpoint = -1;
    std::vector<RoutePoint> points;
    bool operator==(const PathBranch&) const = default;
};

struct LanePoint {
    int16_t x = 0, y = 0, z = 0;
    uint8_t speed = 0;
    bool operator==(const LanePoint&) const = default;
};

struct PathSpec {
    int16_t start_time = 0;
    int16_t loop_start_checkpoint = 0;
    int16_t flag1_checkpoint = 0;
    int16_t flag2_checkpoint = 0;
    int16_t header_unused = 0;          // the header word at +0x0A
    std::vector<PathCheckpoint> checkpoints;   // 1..10; the rest of the ten slots are zero
    std::vector<RoutePoint> spine;
    std::vector<PathBranch> branches;          // at most 15
    std::array<std::vector<LanePoint>, 4> lanes;
    // Files that break the route limits: the gate count written in place of the number of
    // checkpoints (-1: that number), and more than 15 branches allowed.
    int16_t checkpoint_count = -1;
    bool beyond_limits = false;
    bool operator==(const PathSpec&) const = default;
};

// The file's bytes. The address words inside it (spine points, branch records, branch points,
// lane points) are written 0: the route loader computes them.
std::vector<uint8_t> encode_path_file(const PathSpec& spec);
// Writes the file into the fixture heap, sets `path_file_address` to it and returns it.
uint32_t write_path_file(GameMemory& mem, const PathSpec& spec);
// The loaded route records as the route set-up leaves them: the file written (as above), its
// path header copied to 0x8010BCE8 and route network to 0x80111940, and every address word
// filled (spine points, branch records and their points, the four drone lanes at 0x80110020).
// Returns the file's address.
uint32_t write_route_tables(GameMemory& mem, const PathSpec& spec);
// The route code's game data: every nearest-point search's start value (1e30, farther than any
// point) and the lane speed factor of the race times.
void write_route_constants(GameMemory& mem, float lane_speed_factor = 1.0f);
// Decodes a path file in game memory (the checkpoint count says how many slots to read).
PathSpec read_path_file(const GameMemory& mem, uint32_t address);

} // namespace gamecode::testing
