// The call harness against the o32 convention and the game-function rules it checks.
#include <gtest/gtest.h>

#include <bit>
#include <map>

#include "gamecode/testing/game_code_test.hpp"

using namespace gamecode::testing;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t fake_routine = 0x80054454;

class RoutineCallTest : public GameCodeTest {};

// Where each argument word lands: "a0".."a3", "f12"/"f14" (single bits), "d12"/"d14" (double
// bits), "sp+16"... (the caller's stack words).
struct O32Case {
    const char* what;
    std::vector<Arg> args;
    std::map<std::string, uint64_t> expected;
};

uint64_t dbits(double d) { return std::bit_cast<uint64_t>(d); }

TEST_F(RoutineCallTest, ArgumentsFollowO32) {
    const O32Case cases[] = {
        {"six words", {1u, 2u, 3u, 4u, 5u, 6u}, {{"a0", 1}, {"a1", 2}, {"a2", 3}, {"a3", 4}, {"sp+16", 5}, {"sp+20", 6}}},
        {"leading floats", {1.5f, 2.5f, 3.5f}, {{"f12", float_bits(1.5f)}, {"f14", float_bits(2.5f)}, {"a2", float_bits(3.5f)}}},
        {"float then word", {1.5f, 7u}, {{"f12", float_bits(1.5f)}, {"a1", 7}}},
        {"double then word", {2.0, 7u}, {{"d12", dbits(2.0)}, {"a2", 7}}},
        {"float then double", {1.5f, 2.0}, {{"f12", float_bits(1.5f)}, {"d14", dbits(2.0)}}},
        {"word, float, double", {9u, 1.5f, 2.0},
         {{"a0", 9}, {"a1", float_bits(1.5f)}, {"a2", dbits(2.0) >> 32}, {"a3", uint32_t(dbits(2.0))}}},
        {"word then dword", {9u, uint64_t(0x1122334455667788)}, {{"a0", 9}, {"a2", 0x11223344}, {"a3", 0x55667788}}},
        {"double on the stack", {1u, 2u, 3u, 2.0}, {{"a2", 3}, {"sp+16", dbits(2.0) >> 32}, {"sp+20", uint32_t(dbits(2.0))}}},
        {"negative word", {-2}, {{"a0", 0xFFFFFFFE}}},
    };
    FakeRoutine& fake = fakes.at(fake_routine);
    for (const O32Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameCall each = call(fake_routine);
        for (const Arg& a : c.args) each.arg(a);
        each.run();
        const RecordedCall& got = fake.last();
        for (const auto& [where, value] : c.expected) {
            if (where[0] == 'a') {
                EXPECT_EQ(got.a(where[1] - '0'), value) << where;
                EXPECT_EQ(got.registers.gpr[reg::a0 + where[1] - '0'], int64_t(int32_t(value))) << where << " sign-extended";
            } else if (where[0] == 'f') {
                EXPECT_EQ(got.registers.fpr[std::stoi(where.substr(1))].u32[0], value) << where;
            } else if (where[0] == 'd') {
                EXPECT_EQ(got.registers.fpr[std::stoi(where.substr(1))].u64, value) << where;
            } else {
                EXPECT_EQ(got.stack[std::stoi(where.substr(3)) / 4], value) << where;
            }
        }
    }
}

// Takes f12, a1, s2, f20, the caller's fifth argument word and its word at sp + 0; gives
// v0 = a1 + s2 + word5, v1 = the sp + 0 word, f0 = f12 x f20, and writes a1 into the caller's
// sixth argument word.
void mixed_routine(uint8_t* rdram, ozarur::GameContext* ctx) {
    uint32_t sp = uint32_t(ctx->gpr[reg::sp]);
    uint32_t a1 = uint32_t(ctx->gpr[reg::a1]);
    uint32_t s2 = uint32_t(ctx->gpr[reg::s2]);
    ozarur::set_gpr32(*ctx, reg::v0, a1 + s2 + ozarur::game_word(rdram, sp + 16));
    ozarur::set_gpr32(*ctx, reg::v1, ozarur::game_word(rdram, sp));
    ctx->fpr[0].fl = ctx->fpr[12].fl * ctx->fpr[20].fl;
    ozarur::game_word(rdram, sp + 20) = a1;
}

TEST_F(RoutineCallTest, MixedArgumentsAndResults) {
    CallResult r = call(mixed_routine)
                       .args(2.5f, 7u, 1u, 2u, 0x80000000u, 0u)
                       .reg(reg::s2, 5)
                       .freg(20, 4.0f)
                       .caller_word(0, 0xCAFE)
                       .run();
    EXPECT_EQ(r.v0(), 0x8000000Cu);
    EXPECT_EQ(r.after.gpr[reg::v0], int64_t(int32_t(0x8000000C)));
    EXPECT_EQ(r.v1(), 0xCAFEu);
    EXPECT_EQ(r.v0_v1(), 0x8000000C0000CAFEull);
    EXPECT_EQ(r.f0(), 10.0f);
    EXPECT_EQ(r.stack_word(20), 7u);
    EXPECT_EQ(uint32_t(ctx.gpr[reg::sp]), bench_memory::stack_top) << "the caller's frame is released";
}

// Routines that break the game-function convention, each in one way.
void moves_sp(uint8_t*, ozarur::GameContext* ctx) { ozarur::set_gpr32(*ctx, reg::sp, uint32_t(ctx->gpr[reg::sp]) - 8); }
void changes_s3(uint8_t*, ozarur::GameContext* ctx) { ozarur::set_gpr32(*ctx, reg::s3, 1); }
void changes_f22(uint8_t*, ozarur::GameContext* ctx) { ctx->fpr[22].fl = 3.0f; }
void unextended_v0(uint8_t*, ozarur::GameContext* ctx) { ctx->gpr[reg::v0] = 0x80000400; }
void well_behaved(uint8_t*, ozarur::GameContext* ctx) {
    ozarur::set_gpr32(*ctx, reg::v0, 0x80000400);
    ozarur::set_gpr32(*ctx, reg::t4, 9);
}

TEST_F(RoutineCallTest, ConventionBreachesAreReported) {
    struct Case {
        GameFunction* routine;
        const char* problem;
    };
    for (Case c : {Case{moves_sp, "sp is 0x80FEFFE8 after the call, not 0x80FEFFF0"}, Case{changes_s3, "s3 changed"},
                   Case{changes_f22, "f22 changed"}, Case{unextended_v0, "v0 holds a value that is not a sign-extended"},
                   Case{well_behaved, nullptr}}) {
        std::vector<std::string> problems;
        ozarur::reset_context(ctx);
        ozarur::set_gpr32(ctx, reg::sp, bench_memory::stack_top);
        GameCall(rdram, ctx, c.routine).report_to([&](const std::string& p) { problems.push_back(p); }).run();
        if (c.problem == nullptr) {
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.problem;
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        }
    }
    // Saved registers the callers expect to change are not breaches; without a reporter a
    // breach throws.
    ozarur::reset_context(ctx);
    ozarur::set_gpr32(ctx, reg::sp, bench_memory::stack_top);
    EXPECT_NO_THROW(GameCall(rdram, ctx, changes_s3).may_change({reg::s3}).run());
    EXPECT_NO_THROW(GameCall(rdram, ctx, changes_f22).may_change({fpr(22)}).run());
    ozarur::set_gpr32(ctx, reg::s3, 0);
    EXPECT_THROW(GameCall(rdram, ctx, changes_s3).run(), std::logic_error);
}

} // namespace
