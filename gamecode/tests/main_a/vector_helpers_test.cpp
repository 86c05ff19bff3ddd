// The game's random generator, lengths, orientation builds, rotation matrices, arc tangents of
// two arguments and arc sines, on the bench's stand-in constants.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "gamecode/main_a/vector_helpers.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/instance_fixtures.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "main_a/host_trigonometry.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace k = gamecode::vector_helpers;

namespace {

class VectorHelpersTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
    }
    std::vector<float> matrix(uint32_t m) { return mem.floats(m, 9); }
};

void expect_near(const std::vector<float>& actual, const std::vector<double>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
}

TEST_F(VectorHelpersTest, GeneratorStepsTheSharedStateFromZero) {
    EXPECT_EQ(run(game_rand_80059100).v0(), 0u);
    EXPECT_EQ(mem.u32(k::game_rand_state), 12345u);
    uint32_t state = 12345u * 1103515245u + 12345u;
    EXPECT_EQ(run(game_rand_80059100).v0(), (state >> 16) & 0x7FFF);
    EXPECT_EQ(mem.u32(k::game_rand_state), state);

    // A state with the top bit set: the value is taken after an arithmetic shift, then masked.
    mem.put_u32(k::game_rand_state, 0xFFFFFFFF);
    uint32_t next = 0xFFFFFFFFu * 1103515245u + 12345u;
    float r = float(uint32_t(int32_t(next) >> 16) & 0x7FFF);
    EXPECT_EQ(run(game_rand_float_80059130, 3.0f).f0(), r * 3.0f / 32768.0f);
}

TEST_F(VectorHelpersTest, LengthsAreClampedSoAZeroVectorNormalisesToZero) {
    uint32_t v = mem.new_floats({3, 4, 12});
    EXPECT_EQ(run(vector_length_80059248, v).f0(), 13.0f);
    EXPECT_EQ(run(vector3_length_of_args_80059B7C, 3.0f, 4.0f, std::bit_cast<uint32_t>(12.0f)).f0(), 13.0f);
    EXPECT_FLOAT_EQ(run(vector_inverse_length_800591A8, v).f0(), 1.0f / 13);
    run(vector_normalize_800591F8, v, v);
    expect_near(mem.floats(v, 3), {3.0 / 13, 4.0 / 13, 12.0 / 13}, 1e-7);

    uint32_t zero = mem.new_floats({0, 0, 0});
    uint32_t out = mem.new_floats({9, 9, 9});
    run(vector_normalize_800591F8, zero, out);
    EXPECT_EQ(mem.floats(out, 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(run(inverse_sqrt_clamped_80059178, 0.0f).f0(), 1.0f / std::sqrt(engine_math::length_min));
    EXPECT_EQ(run(inverse_sqrt_clamped_80059178, 4.0f).f0(), 0.5f);
}

TEST_F(VectorHelpersTest, OrientationBuildTakesTheFallbackAxisForAVerticalForward) {
    uint32_t m = mem.alloc(36);
    uint32_t up = mem.new_floats({0, 5, 0});
    CallResult r = call(float_matrix_build_80059274).args(up, m).reg(reg::a2, 0).run();
    EXPECT_EQ(r.gpr(reg::a2), up) << "a2 is left holding the forward vector";
    EXPECT_EQ(matrix(m), (std::vector<float>{1, 0, 0, 0, 0, -1, 0, 1, 0}));
    EXPECT_EQ(mem.floats(up, 3), (std::vector<float>{0, 5, 0})) << "the forward vector is not changed";

    // Any other forward: Z is its direction, X lies in the ground plane, Y = Z x X.
    uint32_t forward = mem.new_floats({3, 0, 4});
    run(float_matrix_build_80059274, forward, m);
    expect_near(matrix(m), {0.8, 0, -0.6, 0, 1, 0, 0.6, 0, 0.8}, 1e-7);
}

TEST_F(VectorHelpersTest, AimPlacesTheInstanceAfterBuildingFromItsForwardVector) {
    InstanceTree tree(mem);
    int16_t i = tree.add(3);
    uint32_t t = tree.transform(i);
    call(instance_transform_aim_800593F4)
        .args(uint32_t(i))
        .freg(12, 0).freg(14, 0).freg(16, -2)
        .freg(20, 7).freg(22, 8).freg(24, 9)
        .run();
    EXPECT_EQ(mem.floats(t + 0x24, 3), (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(matrix(t), (std::vector<float>{-1, 0, 0, 0, 1, 0, 0, 0, -1}));
}

TEST_F(VectorHelpersTest, MirroredProductAndScaleKeepTheirOrder) {
    uint32_t m = mem.new_floats({1, 2, 3, 4, 5, 6, 7, 8, 9});
    uint32_t v = mem.new_floats({1, 10, 100});
    uint32_t out = mem.alloc(36);
    run(vector_transform_mirrored_80059AE0, v, out, m);
    EXPECT_EQ(mem.floats(out, 3), (std::vector<float>{(1 - 40) - 700, (50 - 2) + 800, (60 - 3) + 900}));
    run(matrix3_scale_8005A340, m, out, std::bit_cast<uint32_t>(-0.5f));
    EXPECT_EQ(matrix(out), (std::vector<float>{-0.5f, -1, -1.5f, -2, -2.5f, -3, -3.5f, -4, -4.5f}));
}

TEST_F(VectorHelpersTest, AnglesToMatrixIsTheProductOfItsThreeSingleTurns) {
    fake_trigonometry(fakes);
    auto build = [&](float a, float b, float c) {
        uint32_t m = mem.alloc(36);
        run(angles_to_matrix_8005A3B4, m, mem.new_floats({a, b, c}));
        return matrix(m);
    };
    const double sa = std::sin(0.3), ca = std::cos(0.3);
    expect_near(build(0.3f, 0, 0), {1, 0, 0, 0, ca, -sa, 0, sa, ca}, 1e-7);
    // Cosine before sine, angle by angle.
    EXPECT_EQ(fakes.sequence(), (std::vector<uint32_t>{0x800078B0, 0x800076F0, 0x800078B0, 0x800076F0, 0x800078B0, 0x800076F0}));
    EXPECT_EQ(fakes.at(0x800076F0).call(0).f12(), 0.3f);
    EXPECT_EQ(fakes.at(0x800076F0).call(1).f12(), 0.0f);
    // With the three angles the matrix is turn(C) turn(A) turn(B) of the single-angle matrices.
    auto single_c = build(0, 0, -1.1f), single_a = build(0.3f, 0, 0), single_b = build(0, 0.7f, 0);
    std::vector<double> product(9, 0.0), ca_product(9, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int n = 0; n < 3; ++n) ca_product[3 * i + j] += double(single_c[3 * i + n]) * single_a[3 * n + j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int n = 0; n < 3; ++n) product[3 * i + j] += ca_product[3 * i + n] * single_b[3 * n + j];
    expect_near(build(0.3f, 0.7f, -1.1f), product, 1e-6);
}

TEST_F(VectorHelpersTest, RotationAboutZLeavesTheMatrixBitForBitInsideTheDeadBand) {
    uint32_t m = mem.new_floats({1, 2, 3, 4, 5, 6, 7, 8, 9});
    auto before = mem.words(m, 9);
    for (float angle : {0.0f, engine_math::dead_band, -engine_math::dead_band, NAN}) {
        run(matrix_rotate_z_8005ADFC, angle, m);
        EXPECT_EQ(mem.words(m, 9), before) << angle;
    }
    FakeRoutine& sine = fakes.at(0x800076F0).returns_float(1.0f);
    FakeRoutine& cosine = fakes.at(0x800078B0).returns_float(0.0f);
    call(matrix_rotate_z_8005ADFC).args(1.5707964f).reg(reg::a1, m).run();
    EXPECT_EQ(sine.last().f12(), 1.5707964f);
    EXPECT_EQ(fakes.sequence(), (std::vector<uint32_t>{0x800076F0, 0x800078B0}));
    EXPECT_EQ(cosine.count(), 1u);
    EXPECT_EQ(matrix(m), (std::vector<float>{-4, -5, -6, 1, 2, 3, 7, 8, 9}));
}

TEST_F(VectorHelpersTest, ArcTangentOfTwoArgumentsCoversTheCircle) {
    struct Case {
        float y, x;
        double expected;
    };
    const double half_pi = engine_math::half_pi;
    const Case cases[] = {
        {0, 0, 0.0},       {1, 0, half_pi},  {-1, 0, -half_pi},     {1, 1e-9f, half_pi},  // x negligible against y
        {1, 1, M_PI / 4},  {1, -1, 0.75 * M_PI}, {-1, -1, -0.75 * M_PI}, {-1, 1, -M_PI / 4},
        {0, -2, M_PI},     {-0.5f, 3, std::atan2(-0.5, 3)}, {2, -0.1f, std::atan2(2, -0.1)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(run(float_atan2_8005C8E8, c.y, c.x).f0(), c.expected, 3e-7) << c.y << ", " << c.x;
    }
    EXPECT_EQ(run(float_atan2_8005C8E8, 1.0f, 0.0f).f0(), engine_math::half_pi);
}

TEST_F(VectorHelpersTest, ArcSineTakesEachRangeAndNegatesExactly) {
    for (float x : {0.0001f, 0.2f, 0.5f, 0.500001f, 0.8f, 0.99f, 1.0f, 3.0f}) {
        CallResult r = run(arcsine_8005C9FC, x);
        double expected = x >= 1.0f ? engine_math::half_pi : std::asin(double(x));
        EXPECT_NEAR(r.f0(), expected, 3e-7) << x;
        EXPECT_EQ(std::bit_cast<uint32_t>(r.single(12)), std::bit_cast<uint32_t>(r.f0())) << "the result is in f12 too";
        EXPECT_EQ(std::bit_cast<uint32_t>(run(arcsine_8005C9FC, -x).f0()), std::bit_cast<uint32_t>(r.f0()) ^ 0x80000000u);
    }
    EXPECT_EQ(run(arcsine_8005C9FC, 0.0001f).f0(), 0.0001f) << "below the threshold asin(x) is x";
}

TEST_F(VectorHelpersTest, DirectionAnglesWriteOnlyTheWordsAskedFor) {
    uint32_t v = mem.new_floats({0.5f, 0.5f, -0.70710677f});
    uint32_t heading = mem.new_floats({9}), pitch = mem.new_floats({9});
    run(vector_to_angles_8005CB74, v, heading, pitch);
    EXPECT_NEAR(mem.f32(pitch), std::asin(0.5), 3e-7);
    EXPECT_NEAR(mem.f32(heading), std::atan2(0.5, 0.70710677), 3e-7);

    // Its arc sine has constants of its own.
    mem.put_f32(0x800CF50C + 4, 2.0f);
    mem.put_f32(v + 4, 1.0f);
    run(vector_to_angles_8005CB74, v, 0u, pitch);
    EXPECT_EQ(mem.f32(pitch), 2.0f);
    run(vector_to_angles_8005CB74, v, heading, 0u);
    EXPECT_NEAR(mem.f32(heading), std::atan2(0.5, 0.70710677), 3e-7);
    EXPECT_EQ(mem.f32(pitch), 2.0f);
}

} // namespace
