// The builders of the shared race records, read back field by field from the bytes they leave,
// and the collision extensions checked against the program's own reading of them.
#include <gtest/gtest.h>

#include "gamecode/testing/car_build_fixtures.hpp"
#include "gamecode/testing/collision_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/path_fixtures.hpp"
#include "gamecode/testing/race_fixtures.hpp"
#include "vessik/progress/game_natives.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace tc = track_collision;

namespace {

class RaceLayoutsTest : public GameCodeTest {};

TEST_F(RaceLayoutsTest, RecordArraysEndWhereTheGameEndsThem) {
    EXPECT_EQ(car_record::address(7), 0x800F8D34u);
    EXPECT_EQ(car_record::address(8) - 1, 0x800F954Fu);
    EXPECT_EQ(player_record::address(8) - 1, 0x80113F3Fu);
    EXPECT_EQ(car_data_record::records_end, 0x8022B100u);
    EXPECT_EQ(path_checkpoint::address(0), 0x8010BCF4u);
    EXPECT_EQ(car_data_record::gear_ratio(1), 0xD0u);
}

TEST_F(RaceLayoutsTest, CarAndPlayerRecordsCarryTheirCarData) {
    CarDataSpec data;
    data.wheel_mount[3] = {2.5f, -0.5f, -3.75f};
    data.gear_ratio[0] = -2.75f;
    uint32_t car_data = new_car_data(mem, data);
    Matrix3 turned{0, 0, -1, 0, 1, 0, 1, 0, 0};
    Car car = write_car(mem, 5, {.car_data = car_data, .position = {10, 2, -3}, .orientation = turned, .player = true});
    Car drone = write_car(mem, 6);

    EXPECT_EQ(car.record, 0x800F5470u + 2076 * 5);
    EXPECT_EQ(mem.u32(car.record + car_record::car_data), car_data);
    EXPECT_EQ(mem.s16(car.record + car_record::car_index), 5);
    EXPECT_EQ(mem.s16(car.record + car_record::player_index), 5);
    EXPECT_EQ(mem.u8(car.record + car_record::driver_type), 2);
    EXPECT_EQ(mem.floats(car.record + car_record::orientation, 9), std::vector<float>(turned.begin(), turned.end()));
    EXPECT_EQ(mem.floats(car.record + car_record::position, 3), (std::vector<float>{10, 2, -3}));
    EXPECT_FLOAT_EQ(mem.f32(car.record + car_record::inverse_step_time), 60.0f);
    EXPECT_EQ(mem.s32(car.record + car_record::wheel_contact + 12), 8);
    uint32_t wheel3 = car.record + wheel_record::offset_in_car(3);
    EXPECT_EQ(wheel3, car.record + 0x424 + 3 * 92);
    EXPECT_FLOAT_EQ(mem.f32(wheel3 + wheel_record::curve_a), 0.3f);        // 3 mu / C
    EXPECT_FLOAT_EQ(mem.f32(wheel3 + wheel_record::curve_b), 100.0f / 3);  // C^2 / (3 mu)
    EXPECT_FLOAT_EQ(mem.f32(wheel3 + wheel_record::curve_c), 1000.0f / 27);

    EXPECT_EQ(mem.f32(car_data + 0xC8), -2.75f);
    EXPECT_EQ(mem.s16(car_data + 0xE0), 4);
    EXPECT_EQ(mem.floats(car_data + 0x7C + 36, 3), (std::vector<float>{2.5f, -0.5f, -3.75f}));
    EXPECT_EQ(mem.floats(car.player + player_record::wheel_mounts + 36, 3), (std::vector<float>{2.5f, -0.5f, -3.75f}));
    EXPECT_EQ(mem.floats(car.player + player_record::player_position, 3), (std::vector<float>{10, 2, -3}));
    EXPECT_EQ(mem.s8(car.player + player_record::view_index), 5);
    EXPECT_EQ(mem.u32(car.player + player_record::setup_record), 0x800C2140u + 40 * 5);

    // A computer car: no setup record and no view.
    EXPECT_EQ(mem.u8(drone.record + car_record::driver_type), 0);
    EXPECT_EQ(mem.u32(drone.player + player_record::setup_record), 0u);
    EXPECT_LT(mem.s8(drone.player + player_record::view_index), 0);
    EXPECT_NE(drone.car_data, car_data);
}

TEST_F(RaceLayoutsTest, CollisionTablesLandInTheirExactBytes) {
    CollisionSpec spec;
    spec.vertices = {{-2.5f, 0, 0}, {10, 0.03125f, 0}, {10, 0, 10}, {0, 0, 10}, {7.75f, -1, 3}};
    spec.polygons = {
        {.flags = 0x1213, .vertices = {0, 1, 2, 3}, .section = 7},              // one run entry
        {.vertices = {4}},                                                       // one vertex, no run byte
        {.frame = {0, 0, 1, 0.6f, 0.8f, 0, -0.8f, 0.6f, 0}, .vertices = {3, 0}, .section = 0xC123},
    };
    std::vector<uint16_t> cell{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 300};
    spec.nodes = {{.x_min = -64, .x_max = 64, .z_min = -64, .z_max = 64,
                   .quadrants = {{{.polygons = cell}, {}, {}, {.child = 1}}}},
                  {.next_root = 0, .x_min = 0, .x_max = 64, .z_min = -64, .z_max = 0,
                   .quadrants = {{{}, {.polygons = {2}}, {}, {}}}}};
    spec.sections = {{.origin = {1, 2, 3}, .width = 30, .bow_right = 0.5f}, {}};
    CollisionTables t = write_collision(mem, spec);

    EXPECT_EQ(mem.u32(tc::collision_tree_nodes), t.nodes);
    EXPECT_EQ((mem.u32(tc::collision_vertices) - mem.u32(tc::collision_polygons)) / 24, 3u);
    EXPECT_EQ(mem.u16(mem.u32(tc::track_section_header)), 2u);

    // Node 0: quadrant 0 a list, quadrant 3 the child node 1; node 1's list of one polygon.
    EXPECT_EQ(mem.u8(t.nodes + tc::node::quadrant_bits), 0x08);
    EXPECT_EQ(mem.u16(t.nodes + tc::node::quadrant + 6), 1u);
    EXPECT_EQ(mem.s16(t.nodes + tc::node::x_min), -64);
    EXPECT_EQ(mem.s16(t.nodes + 20 + tc::node::next_root), 0);
    uint32_t list = t.cell_lists + mem.u16(t.nodes + tc::node::quadrant);
    EXPECT_EQ(mem.bytes(list, 7), (std::vector<uint8_t>{11, 0xE0, 0x00, 0x20, 0x08, 0x01, 0x2C}));  // runs of 8, 2, 1
    EXPECT_EQ(read_cell_list(mem, list, false), cell);
    EXPECT_EQ(read_cell_list(mem, cell_list_address(mem, t.nodes + 20, 1), false), (std::vector<uint16_t>{2}));
    EXPECT_EQ(cell_list_address(mem, t.nodes, 2), 0u) << "an empty quadrant has offset 0";
    EXPECT_EQ(cell_list_address(mem, t.nodes, 3), 0u) << "a child quadrant has no list";

    // Polygons: flags, vertex count in the shape, 14-bit frames, vertex lists with run bytes.
    uint32_t p2 = t.polygons + 48;
    EXPECT_EQ(mem.u16(t.polygons + tc::polygon::flags), 0x1213u);
    EXPECT_EQ(mem.u16(t.polygons + tc::polygon::shape), 4u);
    EXPECT_EQ(mem.s16(t.polygons + tc::polygon::axis_y + 2), 0x4000);
    EXPECT_EQ(mem.s16(p2 + tc::polygon::axis_y), 9830);  // 0.6 x 16384, rounded
    EXPECT_EQ(mem.s16(p2 + tc::polygon::axis_z), -13107);
    EXPECT_EQ(read_polygon_frame(mem, p2)[2], 1.0f);
    EXPECT_EQ(mem.bytes(t.vertex_lists, 5), (std::vector<uint8_t>{0, 0, 0xC3, 0, 7}));
    uint32_t list2 = t.vertex_lists + mem.u16(p2 + tc::polygon::vertex_list);
    EXPECT_EQ(mem.bytes(list2, 6), (std::vector<uint8_t>{0, 3, 0, 0, 0xC1, 0x23}));
    VertexList v0 = read_vertex_list(mem, t.vertex_lists, 4);
    EXPECT_EQ(v0.indices, (std::vector<uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(v0.section, 7);
    VertexList v1 = read_vertex_list(mem, t.vertex_lists + mem.u16(t.polygons + 24 + tc::polygon::vertex_list), 1);
    EXPECT_EQ(v1.indices, (std::vector<uint16_t>{4}));
    VertexList v2 = read_vertex_list(mem, list2, 2);
    EXPECT_EQ(v2.indices, (std::vector<uint16_t>{3, 0})) << "the section's high byte is no run byte";
    EXPECT_EQ(v2.section, 0xC123);

    // Vertices: whole -3 with fraction 16 is -2.5; 1/32 steps survive.
    EXPECT_EQ(mem.s16(t.vertices + tc::vertex::x), -3);
    EXPECT_EQ(mem.u16(t.vertices + tc::vertex::fractions), 16u << 10);
    EXPECT_EQ(read_vertex(mem, t.vertices), (Vector3{-2.5f, 0, 0}));
    EXPECT_EQ(read_vertex(mem, t.vertices + 8), (Vector3{10, 0.03125f, 0}));
    EXPECT_EQ(read_vertex(mem, t.vertices + 32), (Vector3{7.75f, -1, 3}));

    EXPECT_EQ(mem.floats(t.sections, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(mem.f32(t.sections + tc::section::width), 30.0f);
    EXPECT_EQ(mem.f32(t.sections + tc::section::bow_right), 0.5f);
    EXPECT_EQ(mem.f32(t.sections + 132 + tc::section::right_edge_base), 20.0f);
}

TEST_F(RaceLayoutsTest, ExtendedListOffsetsResolveAsTheProgramReadsThem) {
    struct Case {
        const char* name;
        ExtendedOffsets offsets;
        bool plain_lists;
        uint8_t flags;   // node 0's extension bits, less the high part of the end table
    };
    const Case cases[] = {
        {"plus 64k", ExtendedOffsets::plus_64k, false, 0x80},
        {"end table", ExtendedOffsets::end_table, false, 0xC0},
        {"header table", ExtendedOffsets::header_table, true, 0x60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_game_memory(rdram);
        mem.heap().reset();
        CollisionSpec spec;
        spec.offsets = c.offsets;
        spec.plain_lists = c.plain_lists;
        spec.vertices = {{0, 0, 0}};
        spec.polygons = {{.vertices = {0}}, {.vertices = {0}}};
        spec.nodes = {{.x_min = -8, .x_max = 8, .z_min = -8, .z_max = 8,
                       .quadrants = {{{.polygons = {0}}, {.polygons = {1, 0}, .extended = true}, {}, {.polygons = {1}, .extended = true}}}}};
        CollisionTables t = write_collision(mem, spec);
        EXPECT_EQ(mem.u8(t.nodes + tc::node::extension_flags) & 0xE0, c.flags);
        EXPECT_EQ(mem.u8(t.nodes + tc::node::quadrant_bits), 0xA0);

        for (uint32_t q : {1u, 3u}) {
            uint32_t list = cell_list_address(mem, t.nodes, q);
            EXPECT_EQ(list - t.cell_lists, t.cell_list_offsets[0][q]);
            std::vector<uint16_t> expected = q == 1 ? std::vector<uint16_t>{1, 0} : std::vector<uint16_t>{1};
            EXPECT_EQ(read_cell_list(mem, list, c.plain_lists), expected);
            // The probes' native turns the stored value into the same offset.
            ozarur::reset_context(ctx);
            ozarur::set_gpr32(ctx, reg::v0, t.nodes);
            ozarur::set_gpr32(ctx, reg::t8, q);
            ozarur::set_gpr32(ctx, reg::v1, mem.u16(t.nodes + tc::node::quadrant + 2 * q));
            collision_ext_list_offset_probe(rdram, &ctx);
            EXPECT_EQ(uint32_t(ctx.gpr[reg::v1]), t.cell_list_offsets[0][q]);
        }
        EXPECT_EQ(read_cell_list(mem, cell_list_address(mem, t.nodes, 0), c.plain_lists), (std::vector<uint16_t>{0}));
    }
}

TEST_F(RaceLayoutsTest, TheWriterRefusesWhatTheLayoutCannotHold) {
    auto fails = [&](CollisionSpec spec) { EXPECT_THROW(write_collision(mem, spec), std::invalid_argument); };
    fails({.polygons = {{.vertices = std::vector<uint16_t>(16, 0)}}});
    fails({.polygons = {{.vertices = {0xC000}}}});
    fails({.nodes = {{.quadrants = {{{.polygons = {8192}}, {}, {}, {}}}}}});
    fails({.nodes = {{.quadrants = {{{.polygons = {1}, .extended = true}, {}, {}, {}}}}}});
    fails({.vertices = {{40000, 0, 0}}});
    fails({.extended_track = true, .offsets = ExtendedOffsets::header_table});
}

TEST_F(RaceLayoutsTest, PathFilesKeepTheExactByteLayout) {
    PathSpec path;
    path.start_time = 90;
    path.flag1_checkpoint = 1;
    path.header_unused = 0x1234;
    PathCheckpoint gate{.centre = {1, 2, 3}, .direction = {0, 0, 1}, .reach = 2500, .flags = 1,
                        .first_lap_time = 45, .later_lap_time = 40, .unused = 0xABCD, .spine_length = 812.5f};
    gate.crossings[0] = 3;
    gate.crossings[5] = 1;
    path.checkpoints = {PathCheckpoint{.flags = 4}, gate};
    path.spine = {{0, 0, 0}, {0, 1, 100}, {-5, 2, 200}};
    path.branches = {{.flag = 2, .from_path = -1, .from_index = 1, .to_path = -1, .to_index = 2, .checkpoint = 0,
                      .points = {{10, 0, 100}, {12, 0, 150}}},
                     {.from_path = 0, .to_path = -1, .to_index = 2, .points = {{11, 0, 120}, {11, 0, 130}, {9, 0, 190}}}};
    path.lanes[0] = {{1, 0, 0, 200}, {2, 0, 50, 180}};
    path.lanes[2] = {{3, 0, 0, 90}};
    path.lanes[3] = {{-1, -2, -3, 255}};

    uint32_t file = write_path_file(mem, path);
    EXPECT_EQ(mem.u32(path_file::path_file_address), file);
    EXPECT_EQ(read_path_file(mem, file), path);

    // Fixed offsets of the file.
    EXPECT_EQ(mem.s16(file + path_header::start_time), 90);
    EXPECT_EQ(mem.s16(file + path_header::checkpoint_count), 2);
    uint32_t gate1 = file + path_header::checkpoints + 80;
    EXPECT_EQ(mem.f32(gate1 + path_checkpoint::spine_length), 812.5f);
    EXPECT_EQ(mem.s16(gate1 + path_checkpoint::crossings + 10), 1);
    EXPECT_EQ(mem.u32(file + path_header::checkpoints + 2 * 80), 0u) << "unused checkpoint slots are zero";
    EXPECT_EQ(mem.u16(file + 0x32C), 3u);
    EXPECT_EQ(mem.u8(file + 0x334), 2u);
    EXPECT_EQ(mem.bytes(file + 0x33C, 16),
              (std::vector<uint8_t>{2, 0xFF, 0, 1, 0xFF, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0}));
    uint32_t points = file + 0x33C + 32;
    EXPECT_EQ(mem.bytes(points, 2), (std::vector<uint8_t>{0, 8}));  // 3 spine + 2 + 3 branch points
    EXPECT_EQ(mem.bytes(points + 2 + 12, 6), (std::vector<uint8_t>{0xFF, 0xFB, 0, 2, 0, 200}));
    uint32_t lane0 = points + 2 + 6 * 8;
    EXPECT_EQ(mem.bytes(lane0, 16), (std::vector<uint8_t>{0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 200, 0}));
    EXPECT_EQ(encode_path_file(path).size(), lane0 - file + (8 + 16) + 8 + (8 + 8) + (8 + 8));
}

TEST_F(RaceLayoutsTest, CarBuildRecordsHoldInstancesChoicesAndDecalBuffers) {
    InstanceTree tree(mem);
    CarModelInstances parts = add_car_instances(tree, mem, 0x400, false);
    parts.extra_parts[1] = 99;
    write_car_model_record(mem, 2, parts);
    uint32_t record = 0x8017E440 + 308 * 2;
    EXPECT_EQ(mem.u32(record), uint32_t(parts.root));
    EXPECT_EQ(mem.s16(record + car_model_record::first_upper_instance_half), parts.upper_parts[0]);
    EXPECT_EQ(mem.u32(record + car_model_record::effect), 0xFFFFFFFFu);
    EXPECT_EQ(mem.u32(record + car_model_record::extra_parts + 4), 99u);
    CarModelInstances back = read_car_model_record(mem, 2);
    EXPECT_EQ(back.odd_parts, parts.odd_parts);
    EXPECT_EQ(back.wheels, parts.wheels);
    uint32_t part = instance_record::address(parts.odd_parts[14]);
    EXPECT_EQ(mem.u32(part + instance_record::flags), 0x80u);
    EXPECT_EQ(mem.u32(part + instance_record::transform), car_model_record::identity_transform);
    EXPECT_EQ(mem.s16(instance_record::address(parts.root) + instance_record::first_child), parts.upper_parts[0]);

    write_car_choice(mem, 3, {.car_id = 7, .paint = {1, 2, 3, 4}, .mode = 8});
    EXPECT_EQ(mem.bytes(0x800D9C10 + 27, 9), (std::vector<uint8_t>{0, 7, 1, 2, 3, 4, 0, 0, 8}));

    uint32_t buffer = give_car_texture_set(mem, 3, 4);
    uint32_t set = 0x80190770 + 124 * 3;
    EXPECT_EQ(mem.u32(set + 8), 0x80117498u + 48);
    EXPECT_EQ(mem.u8(0x80117498 + 48), 1);
    EXPECT_EQ(mem.u32(0x80117498 + 52), buffer);
    EXPECT_EQ(mem.u32(set + 0x0C + 4 * 23), buffer + 23 * 2048);
}

} // namespace
