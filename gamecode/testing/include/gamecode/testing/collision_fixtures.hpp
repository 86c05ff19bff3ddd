#pragma once
// Track collision tables for fixtures, in the exact layout the track loader and the program's
// track converters leave: tree nodes, cell polygon lists packed into runs, 24-byte polygons with
// 14-bit frames, vertex lists with run bytes, vertices in whole units and 1/32 fractions, track
// sections and their header, and node 0's added-track extension bits. The writer sets the seven
// globals; the readers decode the same bytes independently of the game's queries.
//
//   CollisionSpec spec;
//   spec.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
//   spec.polygons = {{.vertices = {0, 1, 2}}};                  // a flat floor, identity frame
//   spec.nodes = {{.x_min = -64, .x_max = 64, .z_min = -64, .z_max = 64,
//                  .quadrants = {{{.polygons = {0}}, {}, {}, {}}}}};
//   CollisionTables tables = write_collision(mem, spec);
#include <array>
#include <cstdint>
#include <vector>

#include "gamecode/main_b/track_collision.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/instance_fixtures.hpp"

namespace gamecode::testing {

struct CollisionQuadrant {
    int16_t child = -1;                 // a child node, or -1 for a cell of polygons
    std::vector<uint16_t> polygons;     // the cell's polygons (none: list offset 0)
    bool extended = false;              // its offset takes the extended form (bit 4 + q)
};

struct CollisionNode {
    int16_t next_root = -1;
    int16_t x_min = 0, x_max = 0, z_min = 0, z_max = 0;
    std::array<CollisionQuadrant, 4> quadrants{};
};

struct CollisionPolygon {
    uint16_t flags = 0;                 // surface type, material, surface value, curved, tube
    uint16_t shape = 0;                 // bits above the vertex count, which the writer fills
    Matrix3 frame = identity_matrix;    // rows axis_x, normal, axis_z
    std::vector<uint16_t> vertices;     // vertex indices, at most 15
    uint16_t section = 0;               // the u16 after the vertex list
};

struct TrackSection {
    Vector3 origin{};
    Matrix3 frame = identity_matrix;
    Vector3 lateral{1, 0, 0};
    Vector3 forward_left{0, 0, 1};
    Vector3 forward_right{0, 0, 1};
    float width = 40, length = 100;
    float start_skew = 0, end_skew = 0;
    float left_edge_base = -20, left_edge_slope = 0;
    float right_edge_base = 20, right_edge_slope = 0;
    float bow_left = 0, bow_right = 0;
};

// Where extended quadrants find their list (the forms of node 0's bits 7 and 6).
enum class ExtendedOffsets {
    none,          // no extended quadrants
    plus_64k,      // bit 7: the lists lie at 0x10000 + v
    end_table,     // bits 7 and 6: u32 entries ending 4 v bytes before the end of the cell lists
    header_table,  // bit 6: u32 entries after the vertex lists, reached from the section header
};

struct CollisionSpec {
    std::vector<CollisionNode> nodes;
    std::vector<CollisionPolygon> polygons;
    std::vector<Vector3> vertices;      // as stored: V0 of a polygon in world units, the others in its frame
    std::vector<TrackSection> sections;
    bool extended_track = false;        // node 0 bit 7 (implied by plus_64k and end_table)
    bool plain_lists = false;           // node 0 bit 5: cell lists of plain u16 indices
    ExtendedOffsets offsets = ExtendedOffsets::none;
};

struct CollisionTables {
    uint32_t nodes, polygons, vertices, vertex_lists, cell_lists, sections, header;
    uint8_t extension_flags;
    // Byte offsets of each node's quadrant lists as the writer placed them (0 for none or a child),
    // and of each polygon's vertex list.
    std::vector<std::array<uint32_t, 4>> cell_list_offsets;
    std::vector<uint32_t> vertex_list_offsets;
};

// Lays the tables out in the fixture heap and points the seven globals at them. Throws
// std::invalid_argument for what the layout cannot hold (a polygon index above 8191, a vertex
// index above 0xBFFF, more than 15 vertices or 255 polygons, a coordinate beyond 16 bits,
// extension forms that contradict each other).
CollisionTables write_collision(GameMemory& mem, const CollisionSpec& spec);

// The stored form of one coordinate: whole units and the 1/32 fraction (rounded to the nearest
// 1/32), and back.
struct PackedCoordinate {
    int16_t whole;
    uint16_t fraction;
};
PackedCoordinate pack_coordinate(float value);

// --- Readers: the bytes decoded as the layout says, for checking what a writer produced ----------

// The polygon indices of a cell list at `address` (runs, or plain u16 entries).
std::vector<uint16_t> read_cell_list(const GameMemory& mem, uint32_t address, bool plain_lists);
// The cell list of quadrant q of the node at `node`, its offset resolved through the extension
// bits of node 0 as the tables in game memory hold them; 0 when the quadrant is empty or a child.
uint32_t cell_list_address(const GameMemory& mem, uint32_t node, uint32_t quadrant);

struct VertexList {
    std::vector<uint16_t> indices;
    uint16_t section;
};
// The n vertex indices and the section index of a vertex list at `address`.
VertexList read_vertex_list(const GameMemory& mem, uint32_t address, uint32_t count);
// The three coordinates of the vertex record at `address`.
Vector3 read_vertex(const GameMemory& mem, uint32_t address);
// The polygon's frame as floats (value / 16384).
Matrix3 read_polygon_frame(const GameMemory& mem, uint32_t polygon);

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

} // namespace gamecode::testing
