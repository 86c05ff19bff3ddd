// Matrix-times-vector products, the game's tangent and its arc tangents, on the stand-in
// coefficients of the bench (a Padé tangent and arc tangent).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "gamecode/main_a/vector_arithmetic.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/math_constants.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace k = gamecode::vector_arithmetic;

namespace {

class VectorArithmeticTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
    }
    float f0_of(GameFunction* routine, float x) { return run(routine, x).f0(); }
};

TEST_F(VectorArithmeticTest, ProductsSumEachRowAndReadTheVectorAgainPerComponent) {
    uint32_t m = mem.new_floats({1, 2, 3, 4, 5, 6, 7, 8, 9});
    uint32_t v = mem.new_floats({1, -1, 2});
    uint32_t out = mem.alloc(12);
    run(vector_products_80054454, v, out, m);
    EXPECT_EQ(mem.floats(out, 3), (std::vector<float>{5, 11, 17}));

    // Kept: with the output over v, row 1 sees the new x (5) and row 2 also the new y.
    run(vector_products_80054454, v, v, m);
    EXPECT_EQ(mem.floats(v, 3), (std::vector<float>{5, 4 * 5 + 5 * -1 + 6 * 2, 7 * 5 + 8 * 27 + 9 * 2}));

    // Each component is (m0 x + m1 y) + m2 z in single precision: 1e8 + 1 - 1e8 is 0, not 1.
    uint32_t rounding = mem.new_floats({1e8f, 1, -1e8f, 0, 0, 0, 0, 0, 0});
    run(vector_products_80054454, mem.new_floats({1, 1, 1}), out, rounding);
    EXPECT_EQ(mem.f32(out), 0.0f);
}

TEST_F(VectorArithmeticTest, TangentFollowsTheReductionAndTheOddMultipleBranch) {
    struct Case {
        float x;
        double tolerance;   // relative
    };
    const Case cases[] = {
        {0.5f, 1e-6}, {-0.5f, 1e-6}, {1.0f, 1e-6}, {2.5f, 1e-6}, {-3.0f, 1e-5}, {10.0f, 1e-5},
        {0.7853982f, 1e-6},   // fractional part of x (2/pi) at 0.5: rounds away from zero, odd branch
        {1.5707f, 1e-3},      // just below pi/2: large and positive
        {1.5709f, 1e-3},      // just above: large and negative
        {-1.5707f, 1e-3},
        {1000.0f, 1e-3},
    };
    for (const Case& c : cases) {
        float t = f0_of(float_tan_80054700, c.x);
        EXPECT_NEAR(t, std::tan(double(c.x)), c.tolerance * std::fabs(std::tan(double(c.x)))) << c.x;
    }
    EXPECT_GT(f0_of(float_tan_80054700, 1.5707f), 1000.0f);
    EXPECT_LT(f0_of(float_tan_80054700, 1.5709f), -1000.0f);
    // Below the small threshold the reduced argument is its own tangent.
    EXPECT_EQ(f0_of(float_tan_80054700, 1e-4f), 1e-4f);
    // Kept: beyond the limit the tangent is exactly +0.0, whatever the sign.
    for (float x : {32768.5f, -40000.0f, INFINITY}) {
        EXPECT_EQ(std::bit_cast<uint32_t>(f0_of(float_tan_80054700, x)), 0u) << x;
    }
    EXPECT_NE(f0_of(float_tan_80054700, 32768.0f), 0.0f) << "the limit itself is accepted";
}

TEST_F(VectorArithmeticTest, ArcTangentKeepsSignedZerosAndNegatesExactly) {
    for (float x : {0.01f, 0.3f, 0.41f, 1.0f, 2.0f, 2.5f, 50.0f, 1e6f}) {
        float a = f0_of(float_atan_80054A08, x);
        EXPECT_NEAR(a, std::atan(double(x)), 2e-7) << x;
        EXPECT_EQ(std::bit_cast<uint32_t>(f0_of(float_atan_80054A08, -x)), std::bit_cast<uint32_t>(a) ^ 0x80000000u) << x;
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(f0_of(float_atan_80054A08, 0.0f)), 0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(f0_of(float_atan_80054A08, -0.0f)), 0x80000000u);
}

TEST_F(VectorArithmeticTest, RangeReductionTakesTheMiddleBranchAtBothThresholds) {
    // Offsets that give each branch away: the middle adds 10, the upper subtracts from 20.
    mem.put_f32(k::atan_half_pi, 20.0f);
    mem.put_f32(k::atan_quarter_pi, 10.0f);
    const float lower = engine_math::atan_lower, upper = engine_math::atan_upper;
    struct Case {
        float x;
        double expected;
    };
    const Case cases[] = {
        {std::nextafter(lower, 0.0f), std::atan(double(std::nextafter(lower, 0.0f)))},
        {lower, 10 + std::atan((double(lower) - 1) / (double(lower) + 1))},
        {1.0f, 10.0},
        {upper, 10 + std::atan((double(upper) - 1) / (double(upper) + 1))},
        {std::nextafter(upper, 10.0f), 20 - std::atan(1 / double(std::nextafter(upper, 10.0f)))},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(f0_of(atan_nonnegative_80054968, c.x), c.expected, 2e-6) << c.x;
    }
}

} // namespace
