// The instance tree's draw: fixed-point matrices against a host reference, identity and range
// rules, billboards, culled sub-lists kept or dropped, children, deferred instances and pops.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_a/views.hpp"
#include "gamecode/main_b/model_drawing.hpp"
#include "gamecode/main_b/texture_load_commands.hpp"
#include "gamecode/testing/display_list.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"
#include "gamecode/testing/instance_fixtures.hpp"
#include "vessik/race/game_natives.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace md = gamecode::model_drawing;
namespace td = gamecode::tree_drawing;
namespace ir = gamecode::instance_record;
using Words = std::vector<CommandWords>;

namespace {

class TreeDrawingTest : public GameCodeTest {
protected:
    uint32_t pointer_at = 0, start = 0, pool = 0, sub = 0;
    void SetUp() override {
        GameCodeTest::SetUp();
        vessik::race::reset_game_natives();
        pointer_at = mem.alloc(8);
        start = mem.alloc(0x400);
        pool = mem.alloc(64 * 16);
        sub = mem.alloc(0x200);
        mem.put_u32(pointer_at, start);
        mem.put_u32(td::matrix_pool, pool);
        mem.put_u32(td::sub_list_pointer, sub);
        mem.put_u32(lights::light_count, uint32_t(-1));
        mem.put_u32(texture_load_commands::tlut_mode, 1);
        mem.put_u16(td::deferred_index, 0xFFFF);
        mem.put_floats(md::camera_table + md::camera_position, {1, 2, 3});   // camera of view 0
    }
    void TearDown() override {
        vessik::race::reset_game_natives();
        GameCodeTest::TearDown();
    }
    std::vector<uint16_t> halves(uint32_t at, uint32_t n) {
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < n; ++i) out.push_back(mem.u16(at + 2 * i));
        return out;
    }
    Words between(uint32_t from, uint32_t to) {
        Words out;
        for (uint32_t a = from; a < to; a += 8) out.emplace_back(mem.u32(a), mem.u32(a + 4));
        return out;
    }
    CallResult draw(int16_t first, uint32_t view = 0, uint32_t push = 0) {
        return call(track_draw_8007B518).args(pointer_at, ir::address(first), view, 0u, push, 0u, 0u, 0u).run();
    }
};

TEST_F(TreeDrawingTest, MatricesAreTheFixedPointFormsWithinRange) {
    const float m[9] = {0.5f, -0.25f, 0.125f, 1.5f, -1, 0.75f, 0.3f, 0.6f, -0.9f};
    struct Case {
        float position[3];
        int32_t depth;
        uint32_t v0;
        float t[3];   // the translation written
    };
    const Case cases[] = {
        {{11, 22, 33}, 0, 1, {10, 20, 30}},   // camera-relative at the top
        {{11, 22, 33}, 2, 1, {11, 22, 33}},
        {{2048, 0, 0}, 1, 0, {}},
        {{2049, 2, 3}, 0, 0, {}},             // 2048 from the camera
        {{2048.5f, 2, 3}, 0, 1, {2047.5f, 0, 0}},
        {{0, -2047.5f, 0}, 1, 1, {0, -2047.5f, 0}},
        {{0, -2048, 0}, 1, 0, {}},
        {{0, 0, -2048}, 1, 0, {}},
    };
    for (const Case& c : cases) {
        uint32_t transform = new_transform(mem, {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]},
                                           {c.position[0], c.position[1], c.position[2]});
        uint32_t out = mem.alloc(64);
        EXPECT_EQ(run(instance_matrix_build_8007B00C, 0u, transform, out, uint32_t(c.depth)).v0(), c.v0) << c.position[0];
        EXPECT_EQ(halves(out, 32), c.v0 != 0 ? fixed_matrix(m, 3, false, c.t) : std::vector<uint16_t>(32, 0)) << c.position[0];
    }
    // Billboards take the transposed 3 x 3 part of a 4 x 4 float matrix and a separate position.
    const float f[16] = {1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 0.5f, 9, 9, 9, 9, 9};
    uint32_t rotation = mem.alloc(64);
    for (uint32_t i = 0; i < 16; ++i) mem.put_f32(rotation + 4 * i, f[i]);
    uint32_t out = mem.alloc(64);
    EXPECT_EQ(run(billboard_matrix_build_8007B290, 0u, rotation, mem.new_floats({5, 5, 5}), out, 0u).v0(), 1u);
    EXPECT_EQ(halves(out, 32), fixed_matrix(f, 4, true, {4, 3, 2}));
}

TEST_F(TreeDrawingTest, ChainWithChildrenBillboardsSubListsAndDeferredInstances) {
    write_node_bank(mem, 0, {{{0, 0, 0, 0xA0}}, {{0, 0, 0, 0xB0}}, {{0, 0, 0, 0xC0}}, {{0, 0, 0, 0}}, {{0, 0, 0, 0xE0}}, {{0, 0, 0, 0xF0}}});
    mem.put_u32(td::frame_matrix_block, 0x80F50000);
    const float bill[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (uint32_t i = 0; i < 16; ++i) mem.put_f32(td::billboard_rotation + 4 * i, bill[i]);

    InstanceTree tree(mem);
    int16_t a = tree.add(0, 0, new_transform(mem, identity_matrix, {11, 2, 3}));
    int16_t b = tree.add_child(a, 1, 0, new_transform(mem));                                // identity: no matrix
    int16_t c = tree.add(2, td::billboard | td::camera_vertex, new_transform(mem, identity_matrix, {1, 2, 13}));
    mem.put_f32(ir::address(c) + ir::scale, 2.0f);
    int16_t d = tree.add(3, td::box_a, new_transform(mem, identity_matrix, {1, 2, 33}));    // draws nothing
    int16_t e = tree.add(4, td::deferred, new_transform(mem, identity_matrix, {1, 2, 43}));
    int16_t f = tree.add(5, 0, new_transform(mem, identity_matrix, {3000, 0, 0}));          // out of range
    tree.add_child(f, 5);
    int16_t h = tree.add(5, 0, new_transform(mem, identity_matrix, {1, 2, 8}));
    for (int16_t i : {a, c, d, e, f, h}) tree.add_root(0, i);
    (void)b;

    CallResult r = draw(a);
    EXPECT_EQ(r.v0(), 4u);
    EXPECT_EQ(between(start, mem.u32(pointer_at)),
              (Words{{0xDA380000, pool}, {0xDE000000, 0xA0}, {0xDE000000, 0xB0}, {0xD8380002, 64},
                     {0x01001012, 0x80F50040}, {0xDA380000, pool + 64}, {0xDE000000, 0xC0}, {0xD8380002, 64},
                     {0xDA380000, pool + 128}, {0xD8380002, 64},
                     {0xDA380001, pool + 192}, {0xDE000000, 0xF0}}));
    EXPECT_EQ(mem.u32(td::sub_list_pointer), sub) << "the empty sub-list is taken back";
    EXPECT_EQ(mem.s16(td::deferred_index), e);
    EXPECT_EQ(mem.u32(td::matrix_pool), pool + 256);
    EXPECT_EQ(halves(pool, 32), fixed_matrix(identity_matrix.data(), 3, false, {10, 0, 0}));
    float scaled[16];
    for (int i = 0; i < 16; ++i) scaled[i] = (i % 4 < 3 && i < 12) ? bill[i] * 2 : bill[i];
    EXPECT_EQ(halves(pool + 64, 32), fixed_matrix(scaled, 4, true, {0, 0, 10}));

    // The deferred pass draws the stored instance, then only deferred successors.
    mem.put_u16(td::deferred_pass, 1);
    uint32_t second = mem.u32(pointer_at);
    EXPECT_EQ(draw(e).v0(), 1u);
    EXPECT_EQ(between(second, mem.u32(pointer_at)),
              (Words{{0xDA380000, pool + 256}, {0xDE000000, 0xE0}, {0xD8380002, 64}}));
}

TEST_F(TreeDrawingTest, BoxCulledInstancesBeyondTheirDistanceDrawOnlyTheirChildren) {
    write_node_bank(mem, 0, {{{0, 0, 0, 0xA0}}, {{0, 0, 0, 0xB0}}});
    mem.put_f32(td::lod_distance_far, 100);
    // Box vertices 8..15 reach 160 (10 world units) in x and z: a radius of about 14.1.
    for (uint32_t k = 0; k < 8; ++k) {
        mem.put_halves(td::box_vertices + 16 * (8 + k), {uint16_t(k == 7 ? 160 : 0), 0, uint16_t(k == 0 ? 160 : 0)});
    }
    const uint32_t own_box = 8u << 22 | 7u << 19;   // eight vertices from vertex 8
    for (float z : {110.0f, 200.0f}) {
        mem.put_u32(pointer_at, start);
        mem.put_u32(td::matrix_pool, pool);
        mem.put_u32(td::sub_list_pointer, sub);
        mem.put_u32(ir::instance_count, 0);
        mem.put_u32(td::state_cache, 7);
        InstanceTree tree(mem);
        int16_t p = tree.add(0, own_box | td::no_matrix, new_transform(mem, identity_matrix, {1, 2, 3 + z}));
        tree.add_child(p, 1, 0, new_transform(mem, identity_matrix, {1, 2, 3}));
        tree.add_root(0, p);
        CallResult r = draw(p);
        if (z == 110.0f) {
            // 110 - 14.1 is within 100: the instance opens a sub-list with its own box.
            EXPECT_EQ(r.v0(), 2u);
            EXPECT_EQ(between(start, mem.u32(pointer_at)), (Words{{0xDE000000, sub}}));
            EXPECT_EQ(between(sub, mem.u32(td::sub_list_pointer)),
                      (Words{{0x01008010, td::box_vertices + 128}, {0x03000000, 14}, {0xDE000000, 0xA0},
                             {0xDA380001, pool}, {0xDE000000, 0xB0}, {0xDF000000, 0}}));
            EXPECT_EQ(mem.u32(td::state_cache), 0u);
        } else {
            EXPECT_EQ(r.v0(), 1u);
            EXPECT_EQ(between(start, mem.u32(pointer_at)), (Words{{0xDA380001, pool}, {0xDE000000, 0xB0}}));
            EXPECT_EQ(mem.u32(td::sub_list_pointer), sub);
            EXPECT_EQ(mem.u32(td::state_cache), 7u);
        }
    }
}

} // namespace
