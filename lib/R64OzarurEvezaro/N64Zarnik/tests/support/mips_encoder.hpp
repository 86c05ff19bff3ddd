#pragma once
// MIPS instruction words for tests that build their code in place: by format, and a few named
// instructions that tests use often. Registers are numbers; offsets of branches count words.
#include <cstdint>

namespace N64Zarnik::test::mips {

constexpr uint32_t r_type(uint32_t funct, uint32_t rs, uint32_t rt, uint32_t rd, uint32_t sa = 0) {
    return (rs << 21) | (rt << 16) | (rd << 11) | (sa << 6) | funct;
}
constexpr uint32_t i_type(uint32_t opcode, uint32_t rs, uint32_t rt, uint32_t imm) {
    return (opcode << 26) | (rs << 21) | (rt << 16) | (imm & 0xFFFF);
}
constexpr uint32_t j_type(uint32_t opcode, uint32_t target) { return (opcode << 26) | ((target >> 2) & 0x03FF'FFFF); }
// FPU register arithmetic: fmt 0x10 single, 0x11 double, 0x14 word, 0x15 long.
constexpr uint32_t fpu(uint32_t fmt, uint32_t funct, uint32_t fd, uint32_t fs, uint32_t ft = 0) {
    return (0x11u << 26) | (fmt << 21) | (ft << 16) | (fs << 11) | (fd << 6) | funct;
}
constexpr uint32_t cop_move(uint32_t cop, uint32_t op, uint32_t rt, uint32_t rd) {
    return ((0x10u + cop) << 26) | (op << 21) | (rt << 16) | (rd << 11);
}

constexpr uint32_t nop = 0;
constexpr uint32_t addu(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x21, rs, rt, rd); }
constexpr uint32_t or_(uint32_t rd, uint32_t rs, uint32_t rt) { return r_type(0x25, rs, rt, rd); }
constexpr uint32_t sll(uint32_t rd, uint32_t rt, uint32_t sa) { return r_type(0x00, 0, rt, rd, sa); }
constexpr uint32_t jr(uint32_t rs) { return r_type(0x08, rs, 0, 0); }
constexpr uint32_t jalr(uint32_t rd, uint32_t rs) { return r_type(0x09, rs, 0, rd); }
constexpr uint32_t addiu(uint32_t rt, uint32_t rs, int32_t imm) { return i_type(0x09, rs, rt, uint32_t(imm)); }
constexpr uint32_t lui(uint32_t rt, uint32_t imm) { return i_type(0x0F, 0, rt, imm); }
constexpr uint32_t lw(uint32_t rt, int32_t offset, uint32_t base) { return i_type(0x23, base, rt, uint32_t(offset)); }
constexpr uint32_t sw(uint32_t rt, int32_t offset, uint32_t base) { return i_type(0x2B, base, rt, uint32_t(offset)); }
constexpr uint32_t beq(uint32_t rs, uint32_t rt, int32_t offset) { return i_type(0x04, rs, rt, uint32_t(offset)); }
constexpr uint32_t bne(uint32_t rs, uint32_t rt, int32_t offset) { return i_type(0x05, rs, rt, uint32_t(offset)); }
constexpr uint32_t beql(uint32_t rs, uint32_t rt, int32_t offset) { return i_type(0x14, rs, rt, uint32_t(offset)); }
constexpr uint32_t j(uint32_t target) { return j_type(0x02, target); }
constexpr uint32_t jal(uint32_t target) { return j_type(0x03, target); }

} // namespace N64Zarnik::test::mips
