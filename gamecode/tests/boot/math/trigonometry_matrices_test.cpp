// Sine, cosine, square root, the rounding-mode setter and the matrix builders.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>

#include "boot/boot_test_support.hpp"
#include "gamecode/boot/library.hpp"
#include "gamecode/testing/math_constants.hpp"

using namespace boot_test;
using ozarur::game_double;
using ozarur::game_float;
using ozarur::game_word;

namespace {

constexpr uint32_t matrix_a = 0x80500000;
constexpr uint32_t matrix_b = 0x80500100;
constexpr uint32_t norm_word = 0x80500200;

// Plain series coefficients and a two-part pi: the game's own values come with its image.
void seed_trig_constants() {
    gamecode::testing::GameMemory mem(rdram());
    gamecode::testing::write_boot_math_constants(mem);
}

uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
float from_bits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

float trig(GameFunction* routine, float x) {
    GameContext ctx = fresh_context();
    ctx.fpr[12].fl = x;
    routine(rdram(), &ctx);
    EXPECT_EQ(game_word(rdram(), 0x80700000), bits(x));  // examined through the caller's save area
    return ctx.fpr[0].fl;
}

float element(uint32_t m, int i, int j) { return game_float(rdram(), m + 16 * i + 4 * j); }

// Calls a builder whose a1.. arguments are floats: a1-a3 as raw bits, the rest on the stack.
void build(GameFunction* routine, uint32_t matrix, std::initializer_list<float> args, uint32_t a1_word = 0,
           bool a1_is_word = false) {
    GameContext ctx = fresh_context(0x80600000);
    ozarur::set_gpr32(ctx, ozarur::reg::a0, matrix);
    int n = 1;
    if (a1_is_word) ozarur::set_gpr32(ctx, ozarur::reg::a0 + n++, a1_word);
    for (float f : args) {
        if (n < 4) {
            ozarur::set_gpr32(ctx, ozarur::reg::a0 + n, bits(f));
        } else {
            game_word(rdram(), 0x80600000 + 4 * n) = bits(f);
        }
        ++n;
    }
    routine(rdram(), &ctx);
    EXPECT_EQ(uint32_t(ctx.gpr[ozarur::reg::sp]), 0x80600000u);
}

} // namespace

TEST(Trigonometry, SineAndCosine) {
    seed_trig_constants();
    for (float x : {0.3f, 1.0f, 1.4999f, 1.5f, 2.0f, 3.0f, -4.0f, 10.0f, 100.0f, 1000.5f, 12345.678f, -77777.0f}) {
        EXPECT_NEAR(trig(sine, x), std::sin(double(x)), 2e-5) << x;
        EXPECT_NEAR(trig(cosine, x), std::cos(double(x)), 2e-5) << x;
        EXPECT_EQ(bits(trig(cosine, -x)), bits(trig(cosine, x))) << x;
    }
    // Below 2^-12 the argument passes through bit-exact.
    for (float x : {0.0f, -0.0f, 1.0e-4f, -2.0e-4f, 1.0e-40f}) {
        EXPECT_EQ(bits(trig(sine, x)), bits(x));
    }
    // Beyond 2^28, infinities and NaN take the game's stored results.
    for (float x : {3.0e8f, -3.0e8f, INFINITY, -INFINITY}) {
        EXPECT_EQ(trig(sine, x), 0.0f);
        EXPECT_EQ(trig(cosine, x), 1.0f);
    }
    EXPECT_EQ(trig(sine, from_bits(0x7FC00001)), 12345.0f);
    EXPECT_EQ(trig(cosine, from_bits(0xFFC00000)), 12345.0f);
}

TEST(Trigonometry, SquareRootAndRoundingMode) {
    GameContext ctx = fresh_context();
    ctx.fpr[12].fl = 2.0f;
    square_root_80011D50(rdram(), &ctx);
    EXPECT_EQ(ctx.fpr[0].fl, std::sqrt(2.0f));
    ctx.fpr[12].fl = -1.0f;
    square_root_80011D50(rdram(), &ctx);
    EXPECT_TRUE(std::isnan(ctx.fpr[0].fl));

    ctx.gpr[ozarur::reg::v0] = 99;
    call(fpu_rounding_mode_set, ctx, {0x01000E01});
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    volatile float third = 1.0f;
    third = third / 3.0f;
    EXPECT_EQ(bits(third), 0x3EAAAAAAu);
    call(fpu_rounding_mode_set, ctx, {2});
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    call(fpu_rounding_mode_set, ctx, {3});
    EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
    call(fpu_rounding_mode_set, ctx, {0x01000E00});
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(v0(ctx), 99u);
}

TEST(Matrices, FloatToFixedAndBack) {
    uint8_t* m = rdram();
    const float values[16] = {1.0f, -0.5f, 32768.0f, NAN, 2.25f, -1.0f, 0.0f, -32768.0f,
                              1.0f / 65536.0f, 100.75f, -3.0f, 0.5f, 40000.0f, -0.0f, 7.0f, 1.5f};
    for (int i = 0; i < 16; ++i) game_float(m, matrix_a + 4 * i) = values[i];
    GameContext ctx = fresh_context();
    // Conversions truncate toward zero whatever the thread's rounding mode.
    std::fesetround(FE_UPWARD);
    call(matrix_float_to_fixed_800081A0, ctx, {matrix_a, matrix_b});
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(game_word(m, matrix_b + 0), 0x0001FFFFu);        // 1.0 and -0.5
    EXPECT_EQ(game_word(m, matrix_b + 32), 0x00008000u);
    EXPECT_EQ(game_word(m, matrix_b + 4), 0x80008000u);        // 32768.0 and NaN: 0x80000000 each
    EXPECT_EQ(game_word(m, matrix_b + 36), 0x00000000u);

    call(matrix_fixed_to_float_80008358, ctx, {matrix_b, matrix_a});
    const float back[16] = {1.0f, -0.5f, -32768.0f, -32768.0f, 2.25f, -1.0f, 0.0f, -32768.0f,
                            1.0f / 65536.0f, 100.75f, -3.0f, 0.5f, -32768.0f, 0.0f, 7.0f, 1.5f};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(game_float(m, matrix_a + 4 * i), back[i]) << i;
}

TEST(Matrices, IdentityOrthoPerspectiveLookAt) {
    seed_trig_constants();
    uint8_t* m = rdram();
    GameContext ctx = fresh_context();
    call(matrix_identity_80008328, ctx, {matrix_b});
    const uint32_t identity_words[16] = {0x00010000, 0, 0x00000001, 0, 0, 0x00010000, 0, 0x00000001,
                                         0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(game_word(m, matrix_b + 4 * i), identity_words[i]) << i;

    build(matrix_ortho_float_80007A20, matrix_a, {0.0f, 320.0f, 0.0f, 240.0f, -1.0f, 1.0f, 2.0f});
    EXPECT_EQ(element(matrix_a, 0, 0), 2.0f * (2.0f / 320.0f));
    EXPECT_EQ(element(matrix_a, 1, 1), 2.0f * (2.0f / 240.0f));
    EXPECT_EQ(element(matrix_a, 2, 2), -2.0f);
    EXPECT_EQ(element(matrix_a, 3, 0), -2.0f);
    EXPECT_EQ(element(matrix_a, 3, 1), -2.0f);
    EXPECT_EQ(element(matrix_a, 3, 3), 2.0f);
    EXPECT_EQ(element(matrix_a, 0, 1), 0.0f);
    build(matrix_ortho_80007B74, matrix_b, {0.0f, 320.0f, 0.0f, 240.0f, -1.0f, 1.0f, 2.0f});
    call(matrix_fixed_to_float_80008358, ctx, {matrix_b, 0x80500300});
    EXPECT_EQ(element(0x80500300, 3, 3), 2.0f);
    EXPECT_NEAR(element(0x80500300, 0, 0), 4.0f / 320.0f, 1.0f / 65536.0f);

    build(matrix_perspective_float_80007BE0, matrix_a, {90.0f, 2.0f, 1.0f, 100.0f, 1.0f}, norm_word, true);
    EXPECT_NEAR(element(matrix_a, 1, 1), 1.0f, 1e-4f);
    EXPECT_NEAR(element(matrix_a, 0, 0), 0.5f, 1e-4f);
    EXPECT_EQ(element(matrix_a, 2, 2), 101.0f / -99.0f);
    EXPECT_EQ(element(matrix_a, 2, 3), -1.0f);
    EXPECT_EQ(element(matrix_a, 3, 2), 200.0f / -99.0f);
    EXPECT_EQ(element(matrix_a, 3, 3), 0.0f);
    EXPECT_EQ(ozarur::game_half(m, norm_word), 1297u);  // 131072 / 101, toward zero
    struct NormCase {
        float near_plane, far_plane;
        uint16_t norm;
    };
    for (NormCase c : {NormCase{1.0f, 1.0f, 0xFFFF}, NormCase{100000.0f, 100000.0f, 1}, NormCase{0.5f, 1.0f, 0xFFFF}}) {
        build(matrix_perspective_float_80007BE0, matrix_a, {60.0f, 1.0f, c.near_plane, c.far_plane, 1.0f}, norm_word,
              true);
        EXPECT_EQ(ozarur::game_half(m, norm_word), c.norm);
    }
    ozarur::game_half(m, norm_word) = 0x1234;
    build(matrix_perspective_80007E10, matrix_b, {90.0f, 1.0f, 1.0f, 100.0f, 1.0f}, 0, true);
    EXPECT_EQ(ozarur::game_half(m, norm_word), 0x1234u);
    EXPECT_EQ(game_word(m, matrix_b + 28) & 0xFFFF, 0u);  // [3][3] = 0

    build(matrix_look_at_float_80007E70, matrix_a, {0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f});
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.0f, -0.0f, -5.0f, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(game_float(m, matrix_a + 4 * i), expected[i]) << i;
    build(matrix_look_at_80008128, matrix_b, {0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f});
    call(matrix_float_to_fixed_800081A0, ctx, {matrix_a, 0x80500300});
    for (int i = 0; i < 16; ++i) EXPECT_EQ(game_word(m, matrix_b + 4 * i), game_word(m, 0x80500300 + 4 * i)) << i;
}
