// Known answers of the reference interpreter where the R4300 is easy to get wrong or where the
// translator's design chooses a result: the byte order of game memory, the unaligned loads,
// division without traps, the rounding functions and modes, the FPU register modes and the
// unordered comparisons. The translated code is compared against this interpreter elsewhere.
#include "support/mips_interpreter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/mod_fixture.hpp"

namespace N64Zarnik::test {
namespace {

constexpr uint32_t data_address = 0x8010'0000u;
constexpr uint32_t stack_top = 0x8080'0000u;

uint32_t float_bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

class InterpreterTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(memory_.get(), nullptr);
        mod_.load(memory_.get());
        ozarur::reset_context(context_);
        context_.gpr[29] = int32_t(stack_top);
    }

    MipsInterpreter::Stop run(const std::string& function) {
        MipsInterpreter interpreter(memory_.get(), context_);
        interpreter.rounding_mode = rounding_mode_;
        MipsInterpreter::Stop stop = interpreter.call(mod_.vram(function));
        hi_ = int64_t(interpreter.hi);
        lo_ = int64_t(interpreter.lo);
        condition_ = interpreter.condition;
        return stop;
    }

    uint32_t& word(uint32_t address) { return ozarur::game_word(memory_.get(), address); }

    GameMemory memory_;
    ModFixture mod_{"instructions"};
    ozarur::GameContext context_{};
    uint32_t rounding_mode_ = 0;
    int64_t hi_ = 0, lo_ = 0;
    bool condition_ = false;
};

struct KnownAnswer {
    const char* what;
    const char* function;
    std::function<void(InterpreterTest&, ozarur::GameContext&, uint8_t*)> set_up;
    std::function<void(const ozarur::GameContext&, int64_t hi, int64_t lo, bool condition, uint8_t*)> check;
};

TEST_F(InterpreterTest, KnownAnswers) {
    auto at_data = [](InterpreterTest&, ozarur::GameContext& c, uint8_t* m) {
        c.gpr[4] = int32_t(data_address);
        ozarur::game_word(m, data_address) = 0x11A2'3344u;
        ozarur::game_word(m, data_address + 4) = 0x5566'7788u;
    };
    const KnownAnswer cases[] = {
        {"lb at an aligned address reads the host word's top byte", "op_lb_0", at_data,
         [](const auto& c, auto, auto, auto, auto) { EXPECT_EQ(c.gpr[2], 0x11); }},
        {"lh at +2 reads the host word's low half", "op_lh_2", at_data,
         [](const auto& c, auto, auto, auto, auto) { EXPECT_EQ(c.gpr[2], 0x3344); }},
        {"lwl at +1 keeps the low byte and sign-extends", "op_lwl_1",
         [&](InterpreterTest& t, ozarur::GameContext& c, uint8_t* m) {
             at_data(t, c, m);
             c.gpr[5] = int32_t(0xAABB'CCDDu);
         },
         [](const auto& c, auto, auto, auto, auto) { EXPECT_EQ(c.gpr[2], int32_t(0xA233'44DDu)); }},
        {"lwr at +1 keeps the upper word and the top bytes", "op_lwr_1",
         [&](InterpreterTest& t, ozarur::GameContext& c, uint8_t* m) {
             at_data(t, c, m);
             c.gpr[5] = int64_t(0x0123'4567'AABB'CCDDull);
         },
         [](const auto& c, auto, auto, auto, auto) { EXPECT_EQ(uint64_t(c.gpr[2]), 0x0123'4567'AABB'11A2ull); }},
        {"swr at +2 writes the low three bytes ending there", "op_swr_2",
         [&](InterpreterTest& t, ozarur::GameContext& c, uint8_t* m) {
             at_data(t, c, m);
             c.gpr[5] = 0x0A0B'0C0D;
         },
         [](const auto&, auto, auto, auto, uint8_t* m) { EXPECT_EQ(ozarur::game_word(m, data_address), 0x0B0C'0D44u); }},
        {"div by zero of -7", "op_div",
         [](InterpreterTest&, ozarur::GameContext& c, uint8_t*) {
             c.gpr[4] = -7;
             c.gpr[5] = 0;
         },
         [](const auto&, int64_t hi, int64_t lo, auto, auto) {
             EXPECT_EQ(lo, 1);
             EXPECT_EQ(hi, -7);
         }},
        {"divu by zero", "op_divu",
         [](InterpreterTest&, ozarur::GameContext& c, uint8_t*) {
             c.gpr[4] = 12;
             c.gpr[5] = 0;
         },
         [](const auto&, int64_t hi, int64_t lo, auto, auto) {
             EXPECT_EQ(lo, -1);
             EXPECT_EQ(hi, 12);
         }},
        {"ddiv of the lowest value by -1", "op_ddiv",
         [](InterpreterTest&, ozarur::GameContext& c, uint8_t*) {
             c.gpr[4] = INT64_MIN;
             c.gpr[5] = -1;
         },
         [](const auto&, int64_t hi, int64_t lo, auto, auto) {
             EXPECT_EQ(lo, INT64_MIN);
             EXPECT_EQ(hi, 0);
         }},
        {"div of the lowest word by -1", "op_div",
         [](InterpreterTest&, ozarur::GameContext& c, uint8_t*) {
             c.gpr[4] = INT32_MIN;
             c.gpr[5] = -1;
         },
         [](const auto&, int64_t hi, int64_t lo, auto, auto) {
             EXPECT_EQ(lo, INT32_MIN);
             EXPECT_EQ(hi, 0);
         }},
        {"ctc1 5 reads back 1; cvt.w.s of 2.5 rounds to even", "op_ctc1_cfc1",
         [](InterpreterTest&, ozarur::GameContext& c, uint8_t*) {
             c.gpr[4] = 5;
             c.fpr[2].u32[0] = float_bits(2.5f);
         },
         [](const auto& c, auto, auto, auto, auto) {
             EXPECT_EQ(c.gpr[2], 1);
             EXPECT_EQ(c.fpr[0].s32[0], 2);  // toward zero in mode 1
         }},
        {"cvt.w.s of 2.5 to nearest", "op_cvt.w.s",
         [](InterpreterTest&, ozarur::GameContext& c, uint8_t*) { c.fpr[2].u32[0] = float_bits(2.5f); },
         [](const auto& c, auto, auto, auto, auto) { EXPECT_EQ(c.fpr[0].s32[0], 2); }},
        {"round.w.s of 2.5 away from zero", "op_round.w.s",
         [](InterpreterTest&, ozarur::GameContext& c, uint8_t*) { c.fpr[2].u32[0] = float_bits(2.5f); },
         [](const auto& c, auto, auto, auto, auto) { EXPECT_EQ(c.fpr[0].s32[0], 3); }},
        {"lwc1 into an even register leaves the odd half (FR = 0)", "op_lwc1_even_0",
         [&](InterpreterTest& t, ozarur::GameContext& c, uint8_t* m) {
             at_data(t, c, m);
             c.fpr[2].u32[1] = 0xDEAD'BEEFu;
         },
         [](const auto& c, auto, auto, auto, auto) {
             EXPECT_EQ(c.fpr[2].u32[0], 0x11A2'3344u);
             EXPECT_EQ(c.fpr[2].u32[1], 0xDEAD'BEEFu);
         }},
        {"lwc1 into an odd register fills the even register's upper half (FR = 0)", "op_lwc1_odd_0", at_data,
         [](const auto& c, auto, auto, auto, auto) { EXPECT_EQ(c.fpr[2].u32[1], 0x11A2'3344u); }},
        {"c.ueq.s of NaN is false", "op_c_ueq_s",
         [](InterpreterTest&, ozarur::GameContext& c, uint8_t*) {
             c.fpr[2].u32[0] = 0x7FC0'0000u;
             c.fpr[4].u32[0] = 0x7FC0'0000u;
         },
         [](const auto&, auto, auto, bool condition, auto) { EXPECT_FALSE(condition); }},
        {"c.ult.d of ordered 1 < 2", "op_c_ult_d",
         [](InterpreterTest&, ozarur::GameContext& c, uint8_t*) {
             c.fpr[2].d = 1.0;
             c.fpr[4].d = 2.0;
         },
         [](const auto&, auto, auto, bool condition, auto) { EXPECT_TRUE(condition); }},
        {"sra shifts the whole 64-bit register", "op_sra_1",
         [](InterpreterTest&, ozarur::GameContext& c, uint8_t*) { c.gpr[5] = int64_t(0x0000'0001'8000'0000ull); },
         [](const auto& c, auto, auto, auto, auto) { EXPECT_EQ(c.gpr[2], int32_t(0xC000'0000u)); }},
        {"beql not taken skips its delay slot", "op_beql",
         [](InterpreterTest&, ozarur::GameContext& c, uint8_t*) {
             c.gpr[4] = 1;
             c.gpr[5] = 2;
             c.gpr[3] = 0;
         },
         [](const auto& c, auto, auto, auto, auto) {
             EXPECT_EQ(c.gpr[2], 7);
             EXPECT_EQ(c.gpr[3], 0);
         }},
        {"a call returns past its delay slot", "op_jal", nullptr,
         [](const auto& c, auto, auto, auto, auto) { EXPECT_EQ(c.gpr[2], 11); }},
    };
    for (const KnownAnswer& k : cases) {
        SetUp();
        if (k.set_up) k.set_up(*this, context_, memory_.get());
        EXPECT_EQ(run(k.function), MipsInterpreter::Stop::returned) << k.what;
        k.check(context_, hi_, lo_, condition_, memory_.get());
        if (HasFailure()) {
            ADD_FAILURE() << "in: " << k.what;
            return;
        }
    }
}

} // namespace
} // namespace N64Zarnik::test
