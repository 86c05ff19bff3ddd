// Turns about the local x and y axes, their dead bands, and three angles applied y, x, z.
#include <gtest/gtest.h>

#include <cmath>

#include "gamecode/main_a/matrix_rotations.hpp"
#include "gamecode/main_a/vector_helpers.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "main_a/host_trigonometry.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;

namespace {

class MatrixRotationsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        write_math_constants(mem);
        fake_trigonometry(fakes);
    }
    uint32_t identity() { return mem.new_floats({1, 0, 0, 0, 1, 0, 0, 0, 1}); }
    void turn(GameFunction* routine, float angle, uint32_t m) { call(routine).args(angle).reg(reg::a1, m).run(); }
};

void expect_near(const std::vector<float>& actual, const std::vector<float>& expected) {
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "element " << i;
    }
}

TEST_F(MatrixRotationsTest, QuarterTurnsMoveTheRowsAboutTheirAxis) {
    uint32_t m = identity();
    turn(matrix_rotate_y_8005EB24, float(M_PI / 2), m);
    expect_near(mem.floats(m, 9), {0, 0, 1, 0, 1, 0, -1, 0, 0});
    m = identity();
    turn(matrix_rotate_x_8005EA7C, float(M_PI / 2), m);
    expect_near(mem.floats(m, 9), {1, 0, 0, 0, 0, -1, 0, 1, 0});
    // Each column's pair is formed from the old pair: a general matrix turns as a whole.
    uint32_t g = mem.new_floats({1, 2, 3, 4, 5, 6, 7, 8, 9});
    turn(matrix_rotate_x_8005EA7C, float(M_PI / 2), g);
    expect_near(mem.floats(g, 9), {1, 2, 3, -7, -8, -9, 4, 5, 6});
}

TEST_F(MatrixRotationsTest, DeadBandsAndNaNLeaveEveryBit) {
    uint32_t m = mem.new_floats({0.1f, -0.0f, 3e-38f, 1, 2, 3, 4, 5, 6});
    auto before = mem.words(m, 9);
    for (GameFunction* routine : {matrix_rotate_x_8005EA7C, matrix_rotate_y_8005EB24}) {
        for (float angle : {0.0f, engine_math::dead_band, -engine_math::dead_band, NAN, -NAN}) {
            turn(routine, angle, m);
            EXPECT_EQ(mem.words(m, 9), before) << angle;
        }
    }
    EXPECT_EQ(fakes.sequence().size(), 0u) << "no sine is taken inside the band";
    turn(matrix_rotate_y_8005EB24, std::nextafter(engine_math::dead_band, 1.0f), m);
    EXPECT_NE(mem.words(m, 9), before);
}

TEST_F(MatrixRotationsTest, AnglesTurnYThenXThenZLikeTheAnglesMatrix) {
    uint32_t angles = mem.new_floats({0.3f, 0.7f, -1.1f});
    uint32_t m = identity();
    run(rotation_from_angles_8005EBCC, angles, m);
    uint32_t reference = mem.alloc(36);
    run(angles_to_matrix_8005A3B4, reference, angles);
    expect_near(mem.floats(m, 9), mem.floats(reference, 9));
    EXPECT_EQ(fakes.at(sine_address).call(0).f12(), 0.7f) << "the y angle first";
    EXPECT_EQ(fakes.at(sine_address).call(1).f12(), 0.3f);
    EXPECT_EQ(fakes.at(sine_address).call(2).f12(), -1.1f);

    // Zero angles lie in all three bands: the matrix stays as it was.
    uint32_t g = mem.new_floats({1, 2, 3, 4, 5, 6, 7, 8, 9});
    auto before = mem.words(g, 9);
    run(rotation_from_angles_8005EBCC, mem.new_floats({0, 0, 0}), g);
    EXPECT_EQ(mem.words(g, 9), before);
}

} // namespace
