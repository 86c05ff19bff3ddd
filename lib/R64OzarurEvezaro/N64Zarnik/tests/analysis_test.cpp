// Jump-table discovery: how register and stack tracking finds a table, and how its entries are
// read and bounded.
#include "N64Zarnik/analysis.hpp"

#include <gtest/gtest.h>

#include "N64Zarnik/operation_tables.hpp"
#include "support/mips_encoder.hpp"
#include "support/recording_generator.hpp"

namespace N64Zarnik::test {
namespace {

using namespace mips;

constexpr uint32_t base = 0x8000'0000u;
constexpr uint32_t a0 = 4, t0 = 8, t1 = 9, t6 = 14, sp = 29;

struct Pass {
    bool ok;
    std::vector<JumpTable> tables;
    std::string err;
};

// The per-instruction pass alone, over words at consecutive addresses from `base`.
Pass track(const std::vector<uint32_t>& words) {
    Pass pass;
    RegisterState registers[32] = {};
    std::vector<RegisterState> stack;
    testing::internal::CaptureStderr();
    pass.ok = true;
    for (std::size_t i = 0; i < words.size() && pass.ok; i++) {
        pass.ok = analyze_instruction(decode(words[i], base + uint32_t(i) * 4), pass.tables, registers, stack);
    }
    pass.err = testing::internal::GetCapturedStderr();
    return pass;
}

TEST(AnalysisTest, FindsTablesThroughTheWaysCompilersBuildTheAddress) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        uint32_t table;  // 0: no table
    };
    const Case cases[] = {
        {"lui, addu, lw with offset", {lui(a0, 0x8010), addu(a0, a0, t6), lw(a0, 0x1234, a0), jr(a0)}, 0x8010'1234u},
        {"lui, addiu, addu, lw at 0",
         {lui(t0, 0x8010), addiu(t0, t0, 0x1234), addu(t0, t0, t6), lw(t0, 0, t0), jr(t0)}, 0x8010'1234u},
        {"addiu and a lw offset", {lui(t0, 0x8010), addiu(t0, t0, 0x1234), addu(t0, t0, t6), lw(t0, 4, t0), jr(t0)}, 0},
        {"saved on the stack and back",
         {lui(t0, 0x8010), sw(t0, 16, sp), lw(t0, 16, sp), addu(t0, t0, t6), lw(t0, 0x20, t0), jr(t0)}, 0x8010'0020u},
        {"moved by addu from zero", {lui(t0, 0x8010), addu(t1, t0, 0), addu(t1, t1, t6), lw(t1, 0x20, t1), jr(t1)},
         0x8010'0020u},
        {"moved by or from zero", {lui(t0, 0x8010), or_(t1, 0, t0), addu(t1, t1, t6), lw(t1, 0x20, t1), jr(t1)},
         0x8010'0020u},
        {"overwritten before the jump",
         {lui(t0, 0x8010), addu(t0, t0, t6), lw(t0, 0x20, t0), addiu(t0, 0, 1), jr(t0)}, 0},
        {"jr ra", {lui(31, 0x8010), addu(31, 31, t6), lw(31, 0x20, 31), jr(31)}, 0},
    };
    for (const Case& c : cases) {
        Pass pass = track(c.words);
        ASSERT_TRUE(pass.ok) << c.what;
        if (c.table == 0) {
            EXPECT_TRUE(pass.tables.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(pass.tables.size(), 1u) << c.what;
        const JumpTable& t = pass.tables[0];
        EXPECT_EQ(t.vram, c.table) << c.what;
        EXPECT_EQ(t.addend_register, t6) << c.what;
        const uint32_t jr_vram = base + uint32_t(c.words.size() - 1) * 4;
        EXPECT_EQ(t.jr_vram, jr_vram) << c.what;
        EXPECT_EQ(t.lw_vram, jr_vram - 4) << c.what;
        EXPECT_EQ(t.addu_vram, jr_vram - 8) << c.what;
    }
}

TEST(AnalysisTest, StackOffsetsMustBeAlignedAndPositive) {
    Pass misaligned = track({sw(t0, 18, sp)});
    EXPECT_FALSE(misaligned.ok);
    EXPECT_EQ(misaligned.err, "Invalid alignment on offset for sw to stack: 18\n");
    Pass negative = track({lw(t0, -8, sp)});
    EXPECT_FALSE(negative.ok);
    EXPECT_EQ(negative.err, "Negative offset for lw from stack: -8\n");
}

// A function of `code` words followed by `table` words, both in one section at `base`.
TranslationContext with_table(const std::vector<uint32_t>& code, const std::vector<uint32_t>& table) {
    TranslationContext context = one_function_context(base, code);
    for (uint32_t entry : table) {
        for (int shift = 24; shift >= 0; shift -= 8) context.binary.push_back(uint8_t(entry >> shift));
    }
    return context;
}

std::vector<Instruction> decoded(const Function& function) {
    std::vector<Instruction> out;
    for (std::size_t i = 0; i < function.words.size(); i++) {
        out.push_back(decode(__builtin_bswap32(function.words[i]), function.vram + uint32_t(i) * 4));
    }
    return out;
}

TEST(AnalysisTest, TableEntriesEndAtTheNextTableOrOutsideTheFunction) {
    // Two jumps through tables at 0x80000030 and 0x80000038 (code of 12 words = 0x30 bytes).
    std::vector<uint32_t> code = {lui(t0, 0x8000), addu(t0, t0, t6), lw(t0, 0x30, t0), jr(t0), nop,
                                  lui(t1, 0x8000), addu(t1, t1, t6), lw(t1, 0x38, t1), jr(t1), nop,
                                  jr(31), nop};
    TranslationContext context =
        with_table(code, {base + 0x14, base + 0x28, base + 0x28, base + 0x28, base + 0x2C, 0x1234});
    std::vector<JumpTable> tables;
    ASSERT_TRUE(analyze_function(context, context.functions[0], decoded(context.functions[0]), tables));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].entries, (std::vector<uint32_t>{base + 0x14, base + 0x28}));  // up to the second table
    EXPECT_EQ(tables[1].entries, (std::vector<uint32_t>{base + 0x28, base + 0x28, base + 0x2C}));
    EXPECT_EQ(tables[1].rom, 0x38u);
}

TEST(AnalysisTest, TableWithoutEntriesFailsTheAnalysis) {
    std::vector<uint32_t> code = {lui(t0, 0x8000), addu(t0, t0, t6), lw(t0, 0x18, t0), jr(t0), nop, jr(31)};
    for (const std::vector<uint32_t>& table : {std::vector<uint32_t>{0x9000'0000u}, std::vector<uint32_t>{}}) {
        TranslationContext context = with_table(code, table);  // outside the function, or past the binary
        std::vector<JumpTable> tables;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(analyze_function(context, context.functions[0], decoded(context.functions[0]), tables));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Failed to determine size of jump table at 0x80000018 for instruction at 0x8000000C\n");
    }
}

TEST(OperationTablesTest, RowsTheTranslatorReliesOn) {
    const OperationTables& t = operation_tables();
    EXPECT_EQ(t.unary.size(), 35u);
    EXPECT_EQ(t.binary.size(), 92u);
    EXPECT_EQ(t.branch.size(), 20u);
    EXPECT_EQ(t.store.size(), 10u);
    // The unordered comparisons are the ordered ones; c.un is always false.
    EXPECT_EQ(t.binary.at(InstrId::c_ueq_s).type, t.binary.at(InstrId::c_eq_s).type);
    EXPECT_EQ(t.binary.at(InstrId::c_un_d).type, BinaryOpType::False);
    // sra takes its value as signed 64-bit, srl as unsigned 32-bit; sltiu compares unsigned
    // against the sign-extended immediate; negu subtracts rt from rs (the decoder's zero).
    EXPECT_EQ(t.binary.at(InstrId::sra).operands.conversions[0], UnaryOpType::ToS64);
    EXPECT_EQ(t.binary.at(InstrId::srl).operands.conversions[0], UnaryOpType::ToU32);
    EXPECT_EQ(t.binary.at(InstrId::sltiu).operands.conversions[0], UnaryOpType::ToU64);
    EXPECT_EQ(t.binary.at(InstrId::sltiu).operands.operands[1], OperandKind::ImmS16);
    EXPECT_EQ(t.binary.at(InstrId::negu).operands.operands, (std::array{OperandKind::Rs, OperandKind::Rt}));
}

} // namespace
} // namespace N64Zarnik::test
