#include "ozarur/game_context.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace ozarur {
namespace {

TEST(GameContextTest, NewContextIsZeroWithFrZero) {
    GameContext context;
    std::memset(&context, 0xCD, sizeof context);
    reset_context(context);
    for (auto r : context.gpr) EXPECT_EQ(r, 0);
    EXPECT_EQ(context.status, 0u);
    EXPECT_EQ(context.fr_mode, 0);
    // FR = 0: odd f1 is the upper half of fpr[0].
    EXPECT_EQ(context.odd_single_base, &context.fpr[0].u32[1]);
    odd_single(context, 3) = 0x3F800000;
    EXPECT_EQ(context.fpr[2].u32[1], 0x3F800000u);
}

TEST(GameContextTest, StatusWordMovesOddSinglesWithFr) {
    GameContext context;
    reset_context(context);
    write_status_register(context, status_fr_bit);
    EXPECT_EQ(context.fr_mode, 1);
    EXPECT_EQ(context.odd_single_base, &context.fpr[1].u32[0]);
    EXPECT_EQ(context.status, status_fr_bit);
    odd_single(context, 3) = 42;
    EXPECT_EQ(context.fpr[3].u32[0], 42u);
    // Writing the same value again changes nothing.
    write_status_register(context, status_fr_bit);
    EXPECT_EQ(context.odd_single_base, &context.fpr[1].u32[0]);
    write_status_register(context, 0);
    EXPECT_EQ(context.fr_mode, 0);
    EXPECT_EQ(context.odd_single_base, &context.fpr[0].u32[1]);
    EXPECT_EQ(read_status_register(context), 0);
}

TEST(GameContextDeathTest, OtherStatusBitsAreFatalAndNamed) {
    // The message goes to standard output; the child mirrors it to standard error to match it.
    GameContext context;
    reset_context(context);
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(2, 1);
            write_status_register(context, status_fr_bit | 0x80000001u);
        },
        ::testing::ExitedWithCode(1), "Unhandled status register bits changed: 0x80000001");
}

TEST(GameContextTest, ResultsAreSignExtended) {
    GameContext context;
    reset_context(context);
    set_result(context, 0x80000400);
    EXPECT_EQ(uint64_t(context.gpr[reg::v0]), 0xFFFFFFFF80000400ull);
}

TEST(GameContextTest, SavedContextRestoresTheCallersRegisters) {
    GameContext context;
    reset_context(context);
    context.gpr[reg::sp] = int64_t(int32_t(0x80100000));
    context.gpr[reg::ra] = 0x1234;
    context.gpr[reg::s0] = 5;
    int64_t result = 0;
    {
        SavedContext saved(context);
        // A callee that lowers sp, clobbers ra and s0, and returns in v0.
        context.gpr[reg::sp] -= 0x20;
        context.gpr[reg::ra] = 0;
        context.gpr[reg::s0] = 99;
        context.gpr[reg::v0] = 77;
        result = context.gpr[reg::v0];
    }
    EXPECT_EQ(result, 77);
    EXPECT_EQ(context.gpr[reg::sp], int64_t(int32_t(0x80100000)));
    EXPECT_EQ(context.gpr[reg::ra], 0x1234);
    EXPECT_EQ(context.gpr[reg::s0], 5);
    EXPECT_EQ(context.gpr[reg::v0], 0);
}

TEST(GameContextTest, ThreadLocalContextStartsZeroed) {
    GameContext& context = thread_local_context();
    EXPECT_EQ(context.gpr[reg::sp], 0);
    EXPECT_EQ(context.odd_single_base, &context.fpr[0].u32[1]);
}

} // namespace
} // namespace ozarur
