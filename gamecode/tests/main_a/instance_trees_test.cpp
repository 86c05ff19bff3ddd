// The mark walks over instance trees with the four-player hook's masks, the callers' shortcuts
// with their register inputs, and the one-field writers of the instance record.
#include <gtest/gtest.h>

#include "gamecode/main_a/instance_trees.hpp"
#include "gamecode/testing/car_build_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/instance_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace ir = gamecode::instance_record;

namespace {

// root 0 -> children 1, 2 (1 -> child 3); a sibling root 4 after 0; a lone instance 5.
class InstanceTreesTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        InstanceTree tree(mem);
        root = tree.add(10);
        a = tree.add_child(root, 11);
        b = tree.add_child(root, 12);
        a_child = tree.add_child(a, 13);
        sibling = tree.add(14);
        lone = tree.add(15);
        mem.put_u16(ir::address(root) + ir::next_sibling, uint16_t(sibling));
    }
    uint32_t flags(int16_t i) { return mem.u32(ir::address(i) + ir::flags); }
    std::vector<uint32_t> all_flags() {
        std::vector<uint32_t> out;
        for (int16_t i = 0; i < 6; ++i) out.push_back(flags(i));
        return out;
    }
    void set_all(uint32_t value) {
        for (int16_t i = 0; i < 6; ++i) mem.put_u32(ir::address(i) + ir::flags, value);
    }
    void hide(int16_t i, int32_t mode, uint32_t mask) { run(instance_tree_hide_80058D1C, int32_t(i), mode, mask); }
    void show(int16_t i, int32_t mode, uint32_t mask) { run(instance_tree_show_80058ED4, int32_t(i), mode, mask); }

    int16_t root, a, b, a_child, sibling, lone;
};

TEST_F(InstanceTreesTest, HideModesReachOneInstanceASubtreeOrAChain) {
    struct Case {
        int32_t mode;
        uint32_t mask;
        std::vector<uint32_t> expected;   // instances 0..5
    };
    const uint32_t all = 0x20B00;   // mask 3 after the hook: views 0, 1, 3 and 2 (bit 17)
    const Case cases[] = {
        {0, 3, {0x400, 0, 0, 0, 0, 0}},                  // 0x400 only, whatever the mask
        {1, 3, {all, 0, 0, 0, 0, 0}},
        {1, 4, {0x20000, 0, 0, 0, 0, 0}},                // view 2 is bit 17, never bit 10
        {1, 1, {0x100, 0, 0, 0, 0, 0}},
        {2, 3, {all, all, all, all, 0, 0}},              // the subtree, not the sibling root
        {3, 2, {0x200, 0x200, 0x200, 0x200, 0x200, 0}},  // the chain of roots with every subtree
        {4, 3, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        set_all(0);
        hide(root, c.mode, c.mask);
        EXPECT_EQ(all_flags(), c.expected) << "mode " << c.mode << " mask " << c.mask;
    }
    set_all(0);
    hide(lone, 2, 3);
    EXPECT_EQ(all_flags(), (std::vector<uint32_t>{0, 0, 0, 0, 0, all})) << "no children: itself only";
    hide(-1, 1, 3);
    EXPECT_EQ(all_flags(), (std::vector<uint32_t>{0, 0, 0, 0, 0, all}));
}

TEST_F(InstanceTreesTest, ShowModesClearTheMarksAndTheAllViewsBit) {
    struct Case {
        int32_t mode;
        uint32_t mask;
        std::vector<uint32_t> expected;
    };
    const uint32_t f = 0xFFFFFFFF;
    const Case cases[] = {
        {0, 0, {f & ~0x400u, f, f, f, f, f}},
        {0, 3, {f & ~0x20F00u, f, f, f, f, f}},
        {0, 4, {f & ~0x20400u, f, f, f, f, f}},
        {1, 3, {f & ~0x20F00u, f & ~0x20F00u, f & ~0x20F00u, f & ~0x20F00u, f, f}},
        {2, 1, {f & ~0x500u, f & ~0x500u, f & ~0x500u, f & ~0x500u, f & ~0x500u, f}},
        {3, 3, {f, f, f, f, f, f}},
    };
    for (const Case& c : cases) {
        set_all(f);
        show(root, c.mode, c.mask);
        EXPECT_EQ(all_flags(), c.expected) << "mode " << c.mode << " mask " << c.mask;
    }
    mem.put_u32(ir::table - ir::size, f);
    show(-1, 0, 3);
    EXPECT_EQ(mem.u32(ir::table - ir::size), f) << "nothing before the table is touched";
}

TEST_F(InstanceTreesTest, MarkShortcutsTakeTheFlagInS0AndTheRecordInA3OrT0) {
    uint32_t record = mem.new_words({0, 0, uint32_t(a)});
    // Flag 0x100 has a zero low byte: it hides. s0 comes back as the flag's low byte.
    CallResult r = call(instance_mark_all_views_800590AC).reg(reg::s0, 0x100).reg(reg::a3, record).may_change({reg::s0}).run();
    EXPECT_EQ(r.v0(), 0u);
    EXPECT_EQ(r.gpr(reg::s0), 0u);
    EXPECT_EQ(flags(a), 0x20B00u);
    EXPECT_EQ(flags(a_child), 0u) << "mode 1 marks one instance";

    r = call(instance_mark_all_views_800590AC).reg(reg::s0, 0xFFFFFF01).reg(reg::a3, record).may_change({reg::s0}).run();
    EXPECT_EQ(r.v0(), 1u);
    EXPECT_EQ(r.gpr(reg::s0), 1u);
    EXPECT_EQ(flags(a), 0u);

    // One view: 1 << (a3 & 31), after the hook.
    struct Case {
        int32_t view;
        uint32_t hidden;
    };
    for (Case c : {Case{0, 0x100}, Case{1, 0x200}, Case{2, 0x20000}, Case{3, 0x800}, Case{34, 0x20000}, Case{-1, 0x20B00}}) {
        mem.put_u32(ir::address(a), 0);
        r = call(instance_mark_view_8005A528).reg(reg::s0, 0).reg(reg::a3, uint32_t(c.view)).reg(reg::t0, record).may_change({reg::s0}).run();
        EXPECT_EQ(flags(a), c.hidden) << "view " << c.view;
        EXPECT_EQ(r.v0(), 0u);
        r = call(instance_mark_view_8005A528).reg(reg::s0, 7).reg(reg::a3, uint32_t(c.view)).reg(reg::t0, record).may_change({reg::s0}).run();
        EXPECT_EQ(flags(a), 0u) << "view " << c.view;
        EXPECT_EQ(r.gpr(reg::s0), 7u);
    }
}

TEST_F(InstanceTreesTest, FieldWritersChangeOneFieldAndFillTheCallersSlots) {
    uint32_t r = ir::address(b);
    auto before = mem.words(r, 14);
    auto changed = [&](std::vector<std::pair<uint32_t, uint32_t>> fields) {
        auto expected = before;
        for (auto [offset, value] : fields) expected[offset / 4] = value;
        EXPECT_EQ(mem.words(r, 14), expected);
        before = mem.words(r, 14);
    };

    CallResult c = run(instance_lod_image_set_8005A4C0, int32_t(b), 0xAAu, 2);
    changed({{0x1C, 0xAA}});
    EXPECT_EQ(c.stack_word(0), uint32_t(b));
    run(instance_lod_image_set_8005A4C0, int32_t(b), 0xBBu, -1);
    changed({{0x14, 0xBB}, {0x18, 0xBB}, {0x1C, 0xBB}, {0x20, 0xBB}});

    c = run(instance_model_set_8005ADD0, int32_t(b), 0x1234);
    changed({{0x0C, 0x1234FFFF}});   // model in the upper half, first_child -1 below
    EXPECT_EQ(c.stack_word(4), 0x1234u);
    run(instance_word_2c_set_8005B950, int32_t(b), 0x80123450u);
    changed({{0x2C, 0x80123450}});
    c = call(instance_tile_rect_set_8005C8BC).args(int32_t(b), 0x80200000u).reg(reg::a2, 0x55).run();
    changed({{0x28, 0x80200000}});
    EXPECT_EQ(c.stack_word(8), 0x55u);
    uint32_t colour = mem.new_words({0x11223344});
    run(instance_env_color_set_8005CD28, int32_t(b), colour);
    changed({{0x34, 0x11223344}});
    run(instance_prim_color_set_8005CDC8, int32_t(b), colour);
    changed({{0x30, 0x11223344}});

    // The transform: position and matrix, each only when given.
    uint32_t t = mem.u32(r + ir::transform);
    auto transform_before = mem.words(t, 12);
    run(instance_transform_set_8005A2D8, int32_t(b), 0u, 0u);
    EXPECT_EQ(mem.words(t, 12), transform_before);
    run(instance_transform_set_8005A2D8, int32_t(b), mem.new_floats({1, 2, 3}), 0u);
    EXPECT_EQ(mem.floats(t + 0x24, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(mem.floats(t, 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    run(instance_transform_set_8005A2D8, int32_t(b), 0u, mem.new_floats({9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(mem.floats(t, 12), (std::vector<float>{9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 2, 3}));
    c = run(instance_transform_get_800593CC, int32_t(b));
    EXPECT_EQ(c.v0(), t);
    EXPECT_EQ(c.stack_word(0), uint32_t(b));
}

TEST_F(InstanceTreesTest, CarColoursGoToTheTwoInstancesOfTheCarModelRecord) {
    CarModelInstances parts;
    parts.root = a;
    parts.upper_parts[0] = lone;
    parts.upper_parts[1] = b;
    write_car_model_record(mem, 6, parts);
    uint32_t colour = mem.new_words({0xA0B0C0D0});
    run(car_model_env_color_set_8005CD54, 6, colour);
    run(car_model_prim_color_set_8005CDF4, 6, mem.new_words({0x01020304}));
    for (int16_t i : {a, lone}) {
        EXPECT_EQ(mem.u32(ir::address(i) + ir::env_color), 0xA0B0C0D0u);
        EXPECT_EQ(mem.u32(ir::address(i) + ir::prim_color), 0x01020304u);
    }
    EXPECT_EQ(mem.u32(ir::address(b) + ir::env_color), 0u);
}

} // namespace
