// The model instance tree and the scene's pools: root lists and child chains as nodes come and
// go, free records reused, removal with successors and children, box vertices, model names and
// callbacks, the transform pool and its overflow, the scene reset and the checkpoint.
#include <gtest/gtest.h>

#include <vector>

#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_a/views.hpp"
#include "gamecode/main_b/instance_tree.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/instance_fixtures.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "zarnik/game_heap.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace ir = gamecode::instance_record;
namespace it = gamecode::instance_tree;
namespace vr = gamecode::view_record;

namespace {

class InstanceTreeTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
        run(scene_reset_8007FAB4);
    }
    int32_t add(int16_t model, uint32_t mask, int32_t parent, uint32_t flags = 0) {
        return call(model_instance_add_8007F6DC).args(uint32_t(model), 0x80F10000u, mask, uint32_t(parent), flags).run().v0_s32();
    }
    // The chain from a root list's head (or a first child) along one link.
    std::vector<int32_t> chain(int32_t node, int link) {
        std::vector<int32_t> out;
        while (node >= 0 && out.size() < 16) {
            out.push_back(node);
            node = mem.s16(ir::address(node) + ir::next_sibling + 2 * uint32_t(link));
        }
        return out;
    }
    std::vector<int32_t> root(int link) { return chain(mem.s16(ir::root_lists + 2 * uint32_t(link)), link); }
    std::vector<int32_t> children(int32_t node, int link = 0) { return chain(mem.s16(ir::address(node) + ir::first_child), link); }
    int32_t count() { return mem.s32(ir::instance_count); }
    using List = std::vector<int32_t>;
};

TEST_F(InstanceTreeTest, RootListsAndChildChainsAsNodesComeAndGo) {
    EXPECT_EQ(add(1, 3, -1), 0);
    EXPECT_EQ(add(2, 3, -1), 1);
    EXPECT_EQ(add(3, 3, -1), 2);
    EXPECT_EQ(add(4, 2, -1), 3);   // list 1 only
    EXPECT_EQ(root(0), (List{0, 1, 2}));
    EXPECT_EQ(root(1), (List{0, 1, 2, 3}));
    run(model_instance_remove_8007F4D4, 1u);
    EXPECT_EQ(root(0), (List{0, 2}));
    EXPECT_EQ(root(1), (List{0, 2, 3}));
    EXPECT_EQ(mem.u16(ir::address(1) + ir::model), 0xFFFFu);
    EXPECT_EQ(count(), 4);

    // Children: appended through both links; the free record 1 is reused first.
    EXPECT_EQ(add(5, 3, 0), 1);
    EXPECT_EQ(add(6, 0, 0), 4);
    EXPECT_EQ(add(7, 0, 0), 5);
    EXPECT_EQ(children(0, 0), (List{1, 4, 5}));
    EXPECT_EQ(children(0, 1), (List{1, 4, 5}));
    EXPECT_EQ(root(0), (List{0, 2})) << "a child is on no root list";
    EXPECT_EQ(mem.u32(ir::address(4) + ir::scale), 0x3F800000u);

    // Removing a first child promotes its successor; removing the last record lowers the count.
    run(model_instance_remove_8007F4D4, 1u);
    EXPECT_EQ(children(0), (List{4, 5}));
    run(model_instance_remove_8007F4D4, 5u);
    EXPECT_EQ(children(0), (List{4}));
    EXPECT_EQ(count(), 5);
    run(model_instance_remove_8007F4D4, 5u);   // twice: still free, nothing relinked
    EXPECT_EQ(children(0), (List{4}));

    EXPECT_EQ(add(-1, 3, -1), -1);
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(mem.s32(ir::instance_count_peak), 6);
}

TEST_F(InstanceTreeTest, RemovalWithSuccessorsAndChildrenClearsWholeBranches) {
    int32_t a = add(1, 1, -1), b = add(2, 1, -1), c = add(3, 1, -1);
    int32_t a_child = add(4, 0, a), b_child = add(5, 0, b), grandchild = add(6, 0, b_child);
    run(instance_remove_ex_8007F268, uint32_t(b), 0x101u, 0x100u);   // flags are bytes: children only
    EXPECT_EQ(root(0), (List{a, c}));
    for (int32_t gone : {b, b_child, grandchild}) {
        EXPECT_EQ(mem.u16(ir::address(gone) + ir::model), 0xFFFFu) << gone;
    }
    EXPECT_EQ(count(), b_child) << "the last records shrink the count one removal at a time";

    run(instance_remove_ex_8007F268, uint32_t(a), 1u, 1u);
    EXPECT_EQ(mem.s16(ir::root_lists), -1);
    for (int32_t gone : {a, c, a_child}) {
        EXPECT_EQ(mem.u16(ir::address(gone) + ir::model), 0xFFFFu) << gone;
    }
}

TEST_F(InstanceTreeTest, FlagsHookBoxVerticesAndAccessors) {
    int32_t n = call(transform_instance_add_800802C0).args(0x80F20000u, uint32_t(-1), 0x1u).run().v0_s32();
    EXPECT_EQ(mem.u32(ir::address(n) + ir::flags), 0x20B01u) << "both game views gain views 2 and 3";
    EXPECT_EQ(mem.u32(ir::address(n) + ir::transform), 0x80F20000u);

    mem.put_u32(it::box_vertex_count, 8);
    run(instance_bounds_set_8007FC80, mem.new_floats({0, 0, 0}), mem.new_floats({1.5f, -2.5f, 3}), uint32_t(n));
    EXPECT_EQ(mem.u32(ir::address(n) + ir::flags), 0x20B01u | 8u << 22 | 0x380000u);
    EXPECT_EQ(mem.s32(it::box_vertex_count), 16);
    EXPECT_EQ(mem.s32(it::box_vertex_peak), 16);
    for (uint32_t k = 0; k < 8; ++k) {
        uint32_t v = it::box_vertices + 16 * (8 + k);
        EXPECT_EQ(mem.s16(v), k & 4 ? 24 : 0) << k;
        EXPECT_EQ(mem.s16(v + 2), k & 2 ? -40 : 0) << k;
        EXPECT_EQ(mem.s16(v + 4), k & 1 ? 48 : 0) << k;
    }

    run(instance_word24_set_8007F118, uint32_t(n), 0xABCDu);
    EXPECT_EQ(mem.u32(ir::address(n) + 0x24), 0xABCDu);
    EXPECT_EQ(run(instance_word30_address_8007F170, uint32_t(n)).v0(), ir::address(n) + 0x30);
    EXPECT_EQ(run(instance_word34_address_8007F144, uint32_t(n)).v0(), ir::address(n) + 0x34);

    uint32_t m = mem.new_floats({1, 2, 3, 4, 5, 6, 7, 8, 9}), out = mem.alloc(36);
    run(matrix3_scale_rows_80080C1C, m, out, 2.0f, -1.0f, 0.5f);
    EXPECT_EQ(mem.floats(out, 9), (std::vector<float>{2, 4, 6, -4, -5, -6, 3.5f, 4, 4.5f}));
}

TEST_F(InstanceTreeTest, ModelNamesValuesAndCallbacks) {
    write_model_names(mem, 0, {{"ROCK", 1.5f, 0}, {"TREE", 2.5f, 2}});
    write_model_names(mem, 1, {{"BUS", 7.0f, 1}});
    FakeRoutine& first = fakes.at(0x80F30000);
    FakeRoutine& second = fakes.at(0x80F30010);
    mem.put_u32(it::callback_table, mem.new_words({0x80F30000, 0x80F30010}));
    mem.put_u32(it::callback_count, 2);

    int32_t tree = call(model_instance_create_8008035C).args(1u, 0x80F10000u, uint32_t(-1), 0u).run().v0_s32();
    ASSERT_EQ(second.count(), 1u);
    EXPECT_EQ(second.last().a(0), 1u);
    EXPECT_EQ(second.last().a(1), uint32_t(tree));
    EXPECT_EQ(second.last().a(2), uint32_t(tree));
    int32_t bus = call(model_instance_create_in_lists_80080308).args(0x400u, 0x80F10000u, 2u, uint32_t(-1), 0x300u).run().v0_s32();
    EXPECT_EQ(first.count(), 1u);
    EXPECT_EQ(root(1), (List{tree, bus}));
    EXPECT_EQ(root(0), (List{tree}));
    EXPECT_EQ(mem.u32(ir::address(bus) + ir::flags), 0x20B00u);

    run(model_callback_call_8007FF44, 1u);
    EXPECT_EQ(second.last().a(0), 0xFFFFFFFFu);
    EXPECT_EQ(second.last().a(2), 1u);
    run(model_callback_call_8007FF44, 2u);   // beyond the table
    run(model_callback_run_8007FFA0, 0u, 9u); // ROCK has none
    EXPECT_EQ(second.count(), 2u);
    EXPECT_EQ(first.count(), 1u);

    // Names: the first live record whose model name matches; free records are skipped.
    add(0, 1, -1);
    int32_t rock = count() - 1;
    EXPECT_EQ(run(model_instance_find_by_name_8007F84C, mem.new_text("BUS")).v0_s32(), bus);
    EXPECT_EQ(run(model_instance_find_by_name_8007F84C, mem.new_text("ROCK")).v0_s32(), rock);
    run(model_instance_remove_8007F4D4, uint32_t(tree));
    EXPECT_EQ(run(model_instance_find_by_name_8007F84C, mem.new_text("TREE")).v0_s32(), -1);

    struct Value {
        uint32_t model;
        float value;
    };
    for (const Value& v : {Value{1, 2.5f}, Value{0x400, 7.0f}, Value{2, 0.0f}, Value{0x800, 0.0f}}) {
        EXPECT_EQ(run(model_entry_value_get_80080030, v.model).f0(), v.value) << v.model;
    }
}

TEST_F(InstanceTreeTest, WorldPositionSumsTheParentsTransforms) {
    uint32_t t0 = new_transform(mem, identity_matrix, {1, 2, 3}), t1 = new_transform(mem, identity_matrix, {10, 20, 30});
    uint32_t t2 = new_transform(mem, identity_matrix, {100, 200, 300});
    int32_t a = call(model_instance_add_8007F6DC).args(0u, t0, 1u, uint32_t(-1), 0u).run().v0_s32();
    int32_t b = call(model_instance_add_8007F6DC).args(0u, t1, 0u, uint32_t(a), 0u).run().v0_s32();
    int32_t c = call(model_instance_add_8007F6DC).args(0u, t2, 0u, uint32_t(b), 0u).run().v0_s32();
    uint32_t out = mem.alloc(12);
    run(instance_world_position_800800A4, out, uint32_t(c));
    EXPECT_EQ(mem.floats(out, 3), (std::vector<float>{111, 222, 333}));
}

class ScenePoolsTest : public InstanceTreeTest {
protected:
    void SetUp() override {
        InstanceTreeTest::SetUp();
        mem.put_floats(it::transform_template, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    }
};

TEST_F(ScenePoolsTest, ResetEmptiesThePoolsAndSetsUpTwoViews) {
    mem.put_halves(vr::screen_margin_x, {16, 8});
    for (uint32_t address : {ir::instance_count, it::box_vertex_count, it::hud_widget_count, it::transform_counter, it::polygon_count}) {
        mem.put_u32(address, 9);
    }
    mem.put_u32(lights::light_count, 1);
    run(scene_reset_entry_8007FB30);
    for (uint32_t address : {ir::instance_count, it::box_vertex_count, it::hud_widget_count, it::transform_counter, it::polygon_count}) {
        EXPECT_EQ(mem.u32(address), 0u) << std::hex << address;
    }
    EXPECT_EQ(mem.s32(lights::light_count), -1);
    EXPECT_EQ(mem.words(it::root_heads, 2), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(mem.f32(it::scene_scale), 1.0f);
    EXPECT_EQ(mem.u8(vr::view_count), 1u);
    EXPECT_EQ(mem.words(vr::screen_rect_full, 2), (std::vector<uint32_t>{0x00100008, 0x013000E8}));
    EXPECT_EQ(mem.u32(vr::address(0) + vr::scissor), vr::screen_rect_full);
    EXPECT_EQ(mem.u32(vr::address(1) + vr::viewport), vr::viewport_bottom);
    EXPECT_EQ(mem.f32(vr::address(1) + vr::center_y), 180.0f);

    EXPECT_EQ(add(1, 3, -1), 0);
    EXPECT_EQ(run(transform_alloc_8007F91C).v0(), it::transform_pool + 48);
    EXPECT_EQ(mem.floats(it::transform_pool + 48, 12), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(ScenePoolsTest, CheckpointCutsBackWhatWasAddedAfterIt) {
    for (int k = 0; k < 3; ++k) add(int16_t(k), 2, -1);
    run(transform_alloc_8007F91C);
    run(scene_checkpoint_save_8007FBD8);
    EXPECT_EQ(mem.s32(it::saved_list1_tail), 2);
    add(7, 2, -1);
    add(8, 2, -1);
    run(transform_alloc_8007F91C);
    mem.put_u32(lights::light_count, 0);
    run(scene_checkpoint_restore_8007FB50);
    EXPECT_EQ(root(1), (List{0, 1, 2}));
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(mem.s32(it::transform_counter), 1);
    EXPECT_EQ(mem.s32(lights::light_count), -1);
    EXPECT_EQ(add(9, 2, -1), 3) << "records past the restored count are reused";

    // An empty list 1 at the save changes no link on restore.
    run(scene_reset_8007FAB4);
    add(1, 1, -1);
    run(scene_checkpoint_save_8007FBD8);
    EXPECT_EQ(mem.s32(it::saved_list1_tail), -1);
    std::vector<uint32_t> before = mem.words(ir::table, 14 * 4);
    run(scene_checkpoint_restore_8007FB50);
    EXPECT_EQ(mem.words(ir::table, 14 * 4), before);
}

TEST_F(ScenePoolsTest, TransformsPastTheGamesPoolComeFromOneOverflowBlock) {
    ASSERT_TRUE(zarnik::init_heap(rdram, 0x81000000));
    mem.put_u32(it::hud_widget_count, 0x5A5A);
    mem.put_u32(it::transform_counter, 798);
    EXPECT_EQ(run(transform_alloc_8007F91C).v0(), it::transform_pool + 48 * 799);
    uint32_t first = run(transform_alloc_8007F91C).v0();
    uint32_t second = run(transform_alloc_8007F91C).v0();
    EXPECT_GE(first, 0x81000000u);
    EXPECT_EQ(second, first + 48);
    EXPECT_EQ(mem.f32(second), 1.0f);
    EXPECT_EQ(mem.u32(it::hud_widget_count), 0x5A5Au);
    EXPECT_EQ(mem.s32(it::transform_peak), 801);

    // A reset starts from record 1 again; the block is kept for the next overflow.
    run(scene_reset_8007FAB4);
    mem.put_u32(it::transform_counter, 799);
    EXPECT_EQ(run(transform_alloc_8007F91C).v0(), first);
}

} // namespace
