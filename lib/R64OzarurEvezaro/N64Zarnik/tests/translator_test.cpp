// The generator operations the translator asks for, in order, for the cases where the order is
// the whole point: delay slots, likely branches, calls and their return paths, tail calls,
// relocations, jump tables and the failures with their messages.
#include "N64Zarnik/translator.hpp"

#include <gtest/gtest.h>

#include "support/mips_encoder.hpp"
#include "support/recording_generator.hpp"

namespace N64Zarnik::test {
namespace {

using namespace mips;
using Calls = std::vector<std::string>;

constexpr uint32_t base = 0x8000'0000u;
constexpr uint32_t a0 = 4, a1 = 5, v0 = 2, v1 = 3, t0 = 8, t6 = 14, ra = 31;

struct Translated {
    bool ok;
    Calls calls;
    std::string out, err;
};

Translated translate(const TranslationContext& context, std::size_t index = 0,
                     std::vector<std::vector<uint32_t>>* statics = nullptr) {
    RecordingGenerator generator;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool ok = translate_function(generator, context, index, statics, true);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return {ok, generator.calls, out, err};
}

// A second function in the context's first section.
void add_function(TranslationContext& context, uint32_t vram, std::vector<uint32_t> words, uint16_t section = 0) {
    Function function;
    function.vram = vram;
    for (uint32_t word : words) function.words.push_back(__builtin_bswap32(word));
    function.section_index = section;
    context.functions_by_vram[vram].push_back(context.functions.size());
    context.functions.push_back(function);
    Section& s = context.sections[section];
    s.size = std::max<uint32_t>(s.size, vram + uint32_t(words.size()) * 4 - s.vram);
}

const std::string addiu_v0 = "binary 0 rd=0 rs=0 rt=2 reloc=0";  // addiu v0, zero, 1
const std::string addiu_v1 = "binary 0 rd=0 rs=0 rt=3 reloc=0";  // addiu v1, zero, 2

TEST(TranslatorTest, JumpToItselfPausesTheThread) {
    Translated t = translate(one_function_context(base, {j(base), nop}));
    ASSERT_TRUE(t.ok);
    // No delay slot and no goto: the label is the jump's target like any other.
    EXPECT_EQ(t.calls, (Calls{"begin f 0", "label L_80000000", "pause_self", "end"}));
}

TEST(TranslatorTest, CallRunsItsDelaySlotFirstAndSkipsTheInlineCopyOnReturn) {
    TranslationContext context = one_function_context(base, {jal(base + 0x100), addiu(v0, 0, 1), jr(ra), nop});
    add_function(context, base + 0x100, {jr(ra), nop});
    Translated t = translate(context);
    ASSERT_TRUE(t.ok) << t.err;
    EXPECT_EQ(t.calls, (Calls{"begin f 0", addiu_v0, "call_function 1", "goto after_0", addiu_v0, "label after_0",
                              "return", "end"}));
}

TEST(TranslatorTest, LikelyBranchCarriesItsDelaySlotAndSkipsTheInlineCopy) {
    Translated t = translate(one_function_context(base, {beql(a0, a1, 2), addiu(v0, 0, 1), addiu(v1, 0, 2), jr(ra), nop}));
    ASSERT_TRUE(t.ok) << t.err;
    EXPECT_EQ(t.calls, (Calls{"begin f 0", "branch_begin 22", addiu_v0, "goto L_8000000C", "branch_end", "goto skip_0",
                              addiu_v0, "label skip_0", addiu_v1, "label L_8000000C", "return", "end"}));
}

TEST(TranslatorTest, ReturnAsTheLastWordHasNoDelaySlot) {
    Translated t = translate(one_function_context(base, {jr(ra)}));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.calls, (Calls{"begin f 0", "return", "end"}));
}

TEST(TranslatorTest, FailuresAndTheirMessages) {
    struct Case {
        uint32_t word;
        std::string message;
    };
    const Case cases[] = {
        {cop_move(0, 0x00, t0, 13), "Unhandled cop0 register in mfc0: 13\n"},
        {cop_move(0, 0x04, t0, 9), "Unhandled cop0 register in mtc0: 9\n"},
        {cop_move(1, 0x02, t0, 5), "Invalid FP control register for cfc1: 5\n"},
        {cop_move(1, 0x06, t0, 0), "Invalid FP control register for ctc1: 0\n"},
        {jalr(5, t0), "Invalid return address reg for jalr: f5\n"},
        {fpu(0x10, 0x09, 0, 2), "Unhandled instruction: trunc.l.s\n"},
        {r_type(0x34, a0, a1, 0), "Unhandled instruction: teq\n"},
        {r_type(0x0F, 0, 0, 0), "Unhandled instruction: sync\n"},
        {j(base + 0x40), "Unhandled branch in f at 0x80000000 to 0x80000040\n"},
        {jal(base + 0x40), "No function found for jal target: 0x80000040\n"},
    };
    for (const Case& c : cases) {
        Translated t = translate(one_function_context(base, {c.word, nop, jr(ra), nop}));
        EXPECT_FALSE(t.ok) << c.message;
        EXPECT_EQ(t.err, c.message + "Error in zarnikiling f, clearing output file\n");
    }
    // The jump register read after the delay slot would be the slot's: such code is refused.
    const std::pair<uint32_t, std::string> jumps[] = {
        {jalr(ra, t0), "Delay slot of jalr at 0x80000000 in f writes the jump register t0\n"},
        {jr(t0), "Delay slot of jr at 0x80000000 in f writes the jump register t0\n"},
    };
    for (const auto& [word, message] : jumps) {
        Translated t = translate(one_function_context(base, {word, addiu(t0, t0, 4), jr(ra), nop}));
        EXPECT_FALSE(t.ok) << message;
        EXPECT_EQ(t.err, message + "Error in zarnikiling f, clearing output file\n");
    }
}

TEST(TranslatorTest, CallsInTheCallersSectionAtNoFunctionAreNamed) {
    TranslationContext context = one_function_context(base, {jal(base + 0x20), nop, jr(ra), nop});
    context.sections[0].size = 0x100;
    std::vector<std::vector<uint32_t>> statics(1);
    Translated t = translate(context, 0, &statics);
    ASSERT_TRUE(t.ok) << t.err;
    EXPECT_NE(std::find(t.calls.begin(), t.calls.end(), "call_named static_0_80000020"), t.calls.end());
    EXPECT_EQ(statics[0], std::vector<uint32_t>{base + 0x20});
}

TEST(TranslatorTest, TailCallBackwardsKeepsTheLoopLabelAtTheFirstInstruction) {
    TranslationContext context = one_function_context(base, {jr(ra), nop});
    add_function(context, base + 0x100, {addiu(a0, a0, -1), bne(a0, 0, -2), nop, j(base), nop});
    Translated t = translate(context, 1);
    ASSERT_TRUE(t.ok) << t.err;
    EXPECT_EQ(t.calls[1], "label L_80000100");
    EXPECT_EQ(t.out, "[Info] Tail call in  to 0x80000000\n");
    auto call = std::find(t.calls.begin(), t.calls.end(), "call_function 0");
    ASSERT_NE(call, t.calls.end());
    EXPECT_EQ(*(call + 1), "return");
}

TEST(TranslatorTest, CandidatesInTwoFixedSectionsFallBackToTheLookup) {
    TranslationContext context = one_function_context(base, {jal(0x8000'2000u), nop, jr(ra), nop});
    for (int i = 0; i < 2; i++) {
        Section fixed;
        fixed.vram = 0x8000'2000u;
        fixed.relocatable = false;
        context.sections.push_back(fixed);
        add_function(context, 0x8000'2000u, {jr(ra), nop}, uint16_t(1 + i));
    }
    Translated t = translate(context);
    ASSERT_TRUE(t.ok) << t.err;
    EXPECT_NE(std::find(t.calls.begin(), t.calls.end(), "call_lookup 80002000"), t.calls.end());
    EXPECT_EQ(t.err, "[Info] Ambiguous jal target 0x80002000 in function f, falling back to function lookup\n");
}

TEST(TranslatorTest, RelocationsReachTheGeneratorAndDelaySlotsFindTheirOwn) {
    // lui (HI16 of this section), jal (an import) with addiu (LO16) in its delay slot, then a
    // call relocated to an event.
    TranslationContext context = one_function_context(
        base, {lui(a0, 0), jal(0), addiu(a0, a0, 0), jal(0), nop, jr(ra), nop});
    context.import_symbols.resize(2);
    context.event_symbols.resize(4);
    context.sections[0].relocations = {
        {base + 0, 0x40, 0, 0, reloc::mips_hi16, false},
        {base + 4, 0, 1, import_section, reloc::mips_26, true},
        {base + 8, 0x40, 0, 0, reloc::mips_lo16, false},
        {base + 12, 0, 3, event_section, reloc::mips_26, true},
    };
    Translated t = translate(context);
    ASSERT_TRUE(t.ok) << t.err;
    const std::string addiu_lo = "binary 0 rd=0 rs=4 rt=4 reloc=6";
    EXPECT_EQ(t.calls, (Calls{"begin f 0", "unary 5 reloc=5", addiu_lo, "call_reference FFFD 1 0", "goto after_0",
                              addiu_lo, "label after_0", "trigger_event 3", "goto after_1", "label after_1", "return",
                              "end"}));
}

TEST(TranslatorTest, JumpTableBecomesASwitch) {
    // sll t6, a0, 2; lui t0, 0x8000; addu t0, t0, t6; lw t0, 0x24(t0); jr t0; nop;
    // three cases; the table at 0x80000024.
    std::vector<uint32_t> words = {sll(t6, a0, 2), lui(t0, 0x8000), addu(t0, t0, t6), lw(t0, 0x24, t0), jr(t0), nop,
                                   addiu(v0, 0, 1), jr(ra), nop};
    TranslationContext context = one_function_context(base, words);
    for (uint32_t entry : {base + 0x18, base + 0x1C, base + 0x18, 0u}) {
        for (int shift = 24; shift >= 0; shift -= 8) context.binary.push_back(uint8_t(entry >> shift));
    }
    Translated t = translate(context);
    ASSERT_TRUE(t.ok) << t.err;
    EXPECT_EQ(t.calls, (Calls{"begin f 0", "binary 16 rd=14 rs=0 rt=4 reloc=0", "unary 5 reloc=0",
                              "table_addend 80000024 14", "binary 0 rd=8 rs=8 rt=14 reloc=0",
                              "binary 0 rd=0 rs=8 rt=8 reloc=0",  // the entry's load became an addiu
                              "switch_begin 80000024 8", "case 0 L_80000018", "case 1 L_8000001C",
                              "case 2 L_80000018", "switch_error 80000010 80000024", "switch_end",
                              "label L_80000018", addiu_v0, "label L_8000001C", "return", "end"}));
}

TEST(TranslatorTest, FloatChecksComeBeforeTheirOperations) {
    struct Case {
        uint32_t word;
        Calls checks;
    };
    const Case cases[] = {
        {fpu(0x10, 0x00, 0, 2, 4), {"check_float_mode 0", "check_float_mode 2", "check_float_mode 4", "check_nan 2 false",
                                    "check_nan 4 false"}},                      // add.s
        {fpu(0x11, 0x20, 0, 2), {"check_float_mode 0", "check_float_mode 2", "check_nan 2 true"}},  // cvt.s.d
        {i_type(0x35, a0, 2, 0), {"check_float_mode 2"}},  // ldc1 asks, lwc1 does not
        {i_type(0x31, a0, 2, 0), {}},
        {i_type(0x3D, a0, 2, 0), {"check_float_mode 2"}},  // sdc1 asks, swc1 does not
        {i_type(0x39, a0, 2, 0), {}},
    };
    for (const Case& c : cases) {
        Translated t = translate(one_function_context(base, {c.word}));
        ASSERT_TRUE(t.ok) << t.err;
        Calls body(t.calls.begin() + 1, t.calls.end() - 2);
        EXPECT_EQ(body, c.checks) << decode(c.word, base).disassemble();
    }
}

} // namespace
} // namespace N64Zarnik::test
