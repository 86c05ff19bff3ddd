// One view drawn: the set-up commands word for word, the polygon list's state changes (depth,
// fog, materials, texture cache, windings, rectangles), vertices out of range or past the
// buffer, and the view's matrix helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_a/views.hpp"
#include "gamecode/main_b/model_drawing.hpp"
#include "gamecode/testing/display_list.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"
#include "gamecode/testing/instance_fixtures.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "vessik/race/game_natives.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace vr = gamecode::view_record;
namespace vd = gamecode::view_drawing;
namespace td = gamecode::tree_drawing;
using Words = std::vector<CommandWords>;

namespace {

constexpr uint32_t texture_load_address = 0x8007825C;

struct Polygon {
    int16_t count = 4;
    uint16_t flags = 1;            // visible in view 0
    int16_t texture = -1;
    int16_t depth = 0;
    float x = 0;                   // vertex k at (x + 16 k, 0, 32)
    uint32_t color = 0x11223344;
};

class ViewDrawTest : public GameCodeTest {
protected:
    uint32_t start = 0, block = 0;
    void SetUp() override {
        GameCodeTest::SetUp();
        vessik::race::reset_game_natives();
        write_math_constants(mem);
        start = mem.alloc(0x1000);
        block = mem.alloc(0x300);
        mem.put_u32(vd::display_list_head, start);
        mem.put_u32(vd::frame_matrix_block, block);
        mem.put_u32(vd::vertex_next, vd::vertex_buffer);
        mem.put_u16(instance_record::root_lists, 0xFFFF);
        mem.put_u16(td::deferred_index, 0xFFFF);
        mem.put_f32(vd::billboard_scale, 1.0f);
        mem.put_u32(vd::palette_mode, 1);
        // Camera 0: identity at (1, 2, 3); view 0: orthographic 320 x 240, fog 990..1000.
        mem.put_floats(camera(), {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3});
        write_view(mem, 0, {.fog_color = 0x10203040});
    }
    void TearDown() override {
        vessik::race::reset_game_natives();
        GameCodeTest::TearDown();
    }
    static uint32_t camera() { return 0x800E79D0; }
    void polygons(const std::vector<Polygon>& list) {
        mem.put_u32(vd::polygon_count, uint32_t(list.size()));
        for (uint32_t n = 0; n < list.size(); ++n) {
            const Polygon& p = list[n];
            uint32_t r = vd::polygons + 88 * n;
            mem.record(r).u16(0, uint16_t(p.count)).u16(2, p.flags).u16(4, uint16_t(p.texture)).u16(6, uint16_t(p.depth));
            for (uint32_t k = 0; k < 4; ++k) {
                mem.record(r + 8 + 20 * k).f32(0, p.x + 16.0f * float(k)).f32(4, 0).f32(8, 32).u32(0x0C, 0x00050006 + k).u32(0x10, p.color);
            }
        }
    }
    Words drawn() {
        Words out;
        for (uint32_t a = start; a < mem.u32(vd::display_list_head); a += 8) out.emplace_back(mem.u32(a), mem.u32(a + 4));
        return out;
    }
    // The commands after the model-view load: the tree, the polygon list and the closing state.
    Words after_setup() {
        Words all = drawn();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].first == 0xDA380003) return Words(all.begin() + long(i) + 1, all.end());
        }
        ADD_FAILURE() << "no model-view load";
        return {};
    }
    void draw() { call(view_draw_8007C624).args(0u, 0u, 0u, camera()).run(); }
};

TEST_F(ViewDrawTest, SetUpCommandsWordForWord) {
    draw();
    Words all = drawn();
    ASSERT_EQ(all.size(), 11u) << "no tree, no polygons";
    EXPECT_EQ(Words(all.begin(), all.begin() + 7),
              (Words{{0xDC080008, block}, {0xE7000000, 0}, {0xED050050, 0x004B0370}, {0xF8000000, 0x10203040},
                     {0xDB080000, (128000 / 10) << 16 | ((500 - 990) * 256 / 10 & 0xFFFF)}, {0xE3000A01, 0x00100000},
                     {0xD9FFFFFF, 0x00010000}}));
    EXPECT_EQ(all[7], (CommandWords{0xE2001D00, 0}));
    EXPECT_EQ(all[8], (CommandWords{0xDA380007, block + 0x80}));
    EXPECT_EQ(all[9], (CommandWords{0xDA380005, block + 0x180}));
    EXPECT_EQ(all[10], (CommandWords{0xDA380003, block + 0x280}));
    // The viewport from its template in quarter pixels; the model-view base flips x in normal play.
    EXPECT_EQ(mem.words(block, 4), (std::vector<uint32_t>{0x028001E0, 0x01FF0000, 0x028001E0, 0x01FF0000}));
    EXPECT_EQ(mem.u32(block + 0x280), 0xFFFF0000u);
    EXPECT_EQ(mem.u32(vd::palette_mode), 1u);

    // Equal fog start and end count as a span of 1.
    mem.put_u16(vr::address(0) + vr::fog_near, 1000);
    mem.put_u32(vd::display_list_head, start);
    draw();
    EXPECT_EQ(drawn()[4], (CommandWords{0xDB080000, 128000u << 16 | ((500 - 1000) * 256 & 0xFFFF)}));
}

TEST_F(ViewDrawTest, PolygonStatesChangeOnlyWhenTheyMust) {
    uint32_t images = write_image_bank(mem, 1, {{"A", 8, 8}, {"B", 8, 8}});
    FakeRoutine& load = fakes.at(texture_load_address);
    const int16_t a = int16_t(1 << 10), b = int16_t(1 << 10 | 1);
    polygons({{3, 1, -1},                       // untextured triangle
              {4, 1, -1},                       // untextured quad: no new modes
              {4, 1, a},                        // textured: load A, modes 3
              {4, 1 | 0x0100, a},               // unfogged: one-cycle, modes again, no load
              {4, 1, a},                        // fog back on: modes again
              {4, 1 | 0x0200, b},               // depth-compare texture B
              {3, 1 | 0x1000, -1},              // double-sided triangle
              {4, 2, -1},                       // view 1 only: skipped
              {4, 1 | 0x8000, -1},              // not drawn
              {0, 1, -1}});                     // free
    draw();
    const uint32_t v = vd::vertex_buffer;
    const uint32_t c = 0x11223344;
    EXPECT_EQ(after_setup(),
              (Words{{0xE7000000, 0}, {0xFA000000, c}, {0xE200001C, 0xC8104A50}, {0xFCFFFFFF, 0xFFFE7638},
                     {0x01003006, v}, {0x05040002, 0},
                     {0xE7000000, 0}, {0xFA000000, c}, {0x01004008, v + 48}, {0x06040002, 0x00000406},
                     {0xE7000000, 0}, {0xFA000000, c}, {0xE200001C, 0xC8104240}, {0xFC1217FF, 0xFFFFFE38},
                     {0x01004008, v + 112}, {0x06040002, 0x00000406},
                     {0xE7000000, 0}, {0xD9FEFFFF, 0}, {0xE7000000, 0}, {0xE3000A01, 0}, {0xE200001C, 0x00504240},
                     {0xFC121824, 0xFF33FFFF}, {0x01004008, v + 176}, {0x06040002, 0x00000406},
                     {0xE7000000, 0}, {0xD9FFFFFF, 0x00010000}, {0xE7000000, 0}, {0xE3000A01, 0x00100000},
                     {0xFA000000, c}, {0xE200001C, 0xC8104240}, {0xFC1217FF, 0xFFFFFE38}, {0x01004008, v + 240},
                     {0x06040002, 0x00000406},
                     {0xE7000000, 0}, {0xFA000000, c}, {0xE200001C, 0xC8104A50}, {0xFC1217FF, 0xFFFFFE38},
                     {0x01004008, v + 304}, {0x06040002, 0x00000406},
                     {0xE7000000, 0}, {0xFA000000, c}, {0xE200001C, 0xC8104A50}, {0xFCFFFFFF, 0xFFFE7638},
                     {0x01003006, v + 368}, {0x06000402, 0x00040002}}));
    ASSERT_EQ(load.count(), 2u);
    EXPECT_EQ(load.call(0).gpr(reg::s1), images + 32 * 0);
    EXPECT_EQ(load.call(1).gpr(reg::s1), images + 32 * 1);
    EXPECT_EQ(load.last().gpr(reg::s5), vd::display_list_head);
    EXPECT_EQ(mem.u32(vd::texture_cache), images + 32);
    // Vertices: camera-relative in the record's units, then the record's eight bytes.
    EXPECT_EQ(mem.words(v, 4), (std::vector<uint32_t>{0xFFF0FFE0, 0xFFF00000, 0x00050006, c}));   // (-16, -32, -16)
    EXPECT_EQ(mem.u32(vd::vertex_next), v + 368 + 48);
}

TEST_F(ViewDrawTest, RectanglesDepthAndVerticesOutOfReach) {
    mem.put_u16(vd::screen_offset_x, 2);
    polygons({{4, 1 | 0x4000, -1, 0, 10}, {4, 1 | 0x4000, -1, 0, 30}, {4, 1 | 0x2000, -1, 7}, {4, 1 | 0x2000, -1, 9},
              {4, 1, -1, 0, 40000}, {4, 1, -1}});
    // A second buffer-sized record that no longer fits the frame's half of the vertex buffer.
    mem.put_u32(vd::vertex_next, vd::vertex_buffer + 51200 - 32);
    draw();
    auto rect = [](float x) {
        // Vertex 0 at (x, 0), vertex 1 at (x + 16, 0), screen offset x 2.
        uint32_t x0 = uint32_t(x) + 2, x1 = uint32_t(x) + 16 + 2;
        return Words{{0xFA000000, 0x11223344}, {0xF6000000 | x1 << 14, x0 << 14}, {0xE7000000, 0}};
    };
    Words expected{{0xE7000000, 0}, {0xE200001C, 0x00504240}, {0xFCFFFFFF, 0xFFFDF6FB}};
    for (CommandWords w : rect(10)) expected.push_back(w);
    expected.push_back({0xE7000000, 0});
    for (CommandWords w : rect(30)) expected.push_back(w);
    // Depth from the primitive once, at the first record's depth; then the rest do not fit.
    for (CommandWords w : Words{{0xE7000000, 0}, {0xE2001D00, 4}, {0xEE000000, 7u << 16}, {0xE7000000, 0}}) expected.push_back(w);
    for (CommandWords w : Words{{0xE7000000, 0}, {0xE2001D00, 0}, {0xE7000000, 0}}) expected.push_back(w);
    Words got = after_setup();
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(Words(got.begin(), got.begin() + long(expected.size())), expected);
    EXPECT_EQ(mem.u32(vd::vertex_next), vd::vertex_buffer + 51200 - 32) << "nothing drawn past the buffer half";
}

TEST_F(ViewDrawTest, MirrorModeAndPlayersChangeWindingBaseAndCameraVertex) {
    polygons({{3, 1, -1}, {4, 1, -1}});
    mem.put_u8(vd::mirror_flag, 1);
    mem.put_u16(vd::human_players, 2);
    mem.put_floats(td::billboard_rotation, {9, 9, 9});
    draw();
    Words got = after_setup();
    EXPECT_EQ(got[5], (CommandWords{0x05020004, 0}));
    EXPECT_EQ(got[9], (CommandWords{0x06020004, 0x00000604}));
    EXPECT_EQ(mem.u32(block + 0x280), 0x00010000u);
    EXPECT_EQ(mem.words(block + 0x40, 2), (std::vector<uint32_t>{0, 0}));

    // One player: the camera-fixed vertex is 480 x the billboard rotation's third column.
    mem.put_u16(vd::human_players, 1);
    mem.put_u32(vd::display_list_head, start);
    draw();
    std::vector<int16_t> vertex;
    for (uint32_t k = 0; k < 3; ++k) vertex.push_back(mem.s16(block + 0x40 + 2 * k));
    std::vector<int16_t> expected;
    for (uint32_t k = 0; k < 3; ++k) expected.push_back(int16_t(480.0f * mem.f32(td::billboard_rotation + 16 * k + 8)));
    EXPECT_EQ(vertex, expected);
    EXPECT_NE(vertex, (std::vector<int16_t>{0, 0, 0}));
}

TEST_F(ViewDrawTest, MatrixHelpers) {
    uint32_t m = mem.new_floats({0.5f, -1, 2, 7, 0.25f, 1, -0.75f, 7, 3, 0, 1, 7, 7, 7, 7, 7});
    uint32_t out = mem.alloc(64);
    run(rotation_matrix_to_fixed_8007BE08, m, out);
    EXPECT_EQ(mem.words(out, 16), (std::vector<uint32_t>{0x0000FFFF, 0x00020000, 0x00000001, 0xFFFF0000, 0x00030000, 0x00010000,
                                                         0, 0x00000001, 0x80000000, 0, 0x40000000, 0x40000000, 0, 0, 0, 0}));
    // Heading only: from the look-at matrix's third column.
    mem.put_f32(vd::yaw_min_length, 0.001f);
    mem.put_floats(vd::look_at_matrix, {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4, 0});
    out = mem.alloc(48);
    run(yaw_matrix_build_8007BF2C, out);
    EXPECT_EQ(mem.floats(out, 12), (std::vector<float>{-0.8f, 0, 0.6f, 0, 0, 1, 0, 0, -0.6f, 0, -0.8f, 0}));
    mem.put_floats(vd::look_at_matrix, {0, 0, 0});
    mem.put_f32(vd::look_at_matrix + 40, 0);
    run(yaw_matrix_build_8007BF2C, out);
    EXPECT_EQ(mem.f32(out), -1.0f);
    EXPECT_EQ(mem.f32(out + 8), 0.0f);
}

} // namespace
