// The engine layer's routines together on one synthetic memory: a three-level instance tree
// hidden and shown for the split-screen views, an orientation built from a vertical forward
// vector (the fallback axis), turned by three angles with the boot segment's own sine and cosine,
// and applied to a point.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_a/instance_trees.hpp"
#include "gamecode/main_a/matrix_rotations.hpp"
#include "gamecode/main_a/vector_arithmetic.hpp"
#include "gamecode/main_a/vector_helpers.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/instance_fixtures.hpp"
#include "gamecode/testing/math_constants.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace ir = gamecode::instance_record;

namespace {

class EngineLayerEndToEndTest : public GameCodeTest {};

TEST_F(EngineLayerEndToEndTest, TreeMarksAndAnAimedTurnedOrientation) {
    write_math_constants(mem);
    InstanceTree tree(mem);
    int16_t body = tree.add(1, 0x6018);
    int16_t wheel = tree.add_child(body, 2, 0x80);
    int16_t panel = tree.add_child(body, 3);
    int16_t sprite = tree.add_child(wheel, 4, 0x1);
    tree.add_root(0, body);
    auto flags = [&](int16_t i) { return mem.u32(ir::address(i) + ir::flags); };

    // Both views of a two-player race hide the car: views 0, 1, 3 and 2 (bit 17) after the hook.
    run(instance_tree_hide_80058D1C, int32_t(body), 3, 3u);
    EXPECT_EQ(flags(body), 0x6018u | 0x20B00);
    EXPECT_EQ(flags(wheel), 0x80u | 0x20B00);
    EXPECT_EQ(flags(panel), 0x20B00u);
    EXPECT_EQ(flags(sprite), 0x1u | 0x20B00);

    // View 2 (mask 4) shows the wheel's subtree again: bit 17 and the all-views bit go.
    run(instance_tree_show_80058ED4, int32_t(wheel), 1, 4u);
    EXPECT_EQ(flags(wheel), 0x80u | 0xB00);
    EXPECT_EQ(flags(sprite), 0x1u | 0xB00);
    EXPECT_EQ(flags(panel), 0x20B00u);

    // A caller's record names the body: view 2 hides it (already so), then all views show it.
    uint32_t record = mem.new_words({0, 0, uint32_t(body)});
    call(instance_mark_view_8005A528).reg(reg::s0, 0).reg(reg::a3, 2).reg(reg::t0, record).may_change({reg::s0}).run();
    EXPECT_EQ(flags(body), 0x6018u | 0x20B00);
    CallResult shown = call(instance_mark_all_views_800590AC).reg(reg::s0, 0x301).reg(reg::a3, record).may_change({reg::s0}).run();
    EXPECT_EQ(shown.gpr(reg::s0), 1u);
    EXPECT_EQ(flags(body), 0x6018u);
    EXPECT_EQ(flags(panel), 0x20B00u) << "mode 0 shows the body alone";

    // The sprite faces straight down: the x axis comes from the fallback axis.
    call(instance_transform_aim_800593F4).args(int32_t(sprite)).freg(12, 0).freg(14, -3).freg(16, 0)
        .freg(20, 5).freg(22, 6).freg(24, 7).run();
    uint32_t t = tree.transform(sprite);
    EXPECT_EQ(mem.floats(t, 12), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, -1, 0, 5, 6, 7}));

    // Turned by (x, y, z) angles, then a point carried through the matrix's rows.
    const double ax = 0.2, ay = 0.5, az = -0.3;
    run(rotation_from_angles_8005EBCC, mem.new_floats({float(ax), float(ay), float(az)}), t);
    uint32_t point = mem.new_floats({1.5f, -2.0f, 4.0f});
    uint32_t out = mem.alloc(12);
    run(vector_products_80054454, point, out, t);

    // Reference in double: turn = Rz Rx Ry (rows mixed from the left), applied to the aimed rows.
    auto turn_x = [](double a) { return std::array<double, 9>{1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)}; };
    auto turn_y = [](double a) { return std::array<double, 9>{std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)}; };
    auto turn_z = [](double a) { return std::array<double, 9>{std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1}; };
    auto mul = [](const std::array<double, 9>& a, const std::array<double, 9>& b) {
        std::array<double, 9> c{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int n = 0; n < 3; ++n) c[3 * i + j] += a[3 * i + n] * b[3 * n + j];
        return c;
    };
    std::array<double, 9> m = mul(turn_z(az), mul(turn_x(ax), mul(turn_y(ay), {1, 0, 0, 0, 0, 1, 0, -1, 0})));
    const double p[3] = {1.5, -2.0, 4.0};
    for (int k = 0; k < 3; ++k) {
        double expected = m[3 * k] * p[0] + m[3 * k + 1] * p[1] + m[3 * k + 2] * p[2];
        EXPECT_NEAR(mem.f32(out + 4 * k), expected, 1e-4) << "component " << k;
    }
    EXPECT_EQ(mem.floats(t + 0x24, 3), (std::vector<float>{5, 6, 7})) << "turning leaves the position";
}

} // namespace
