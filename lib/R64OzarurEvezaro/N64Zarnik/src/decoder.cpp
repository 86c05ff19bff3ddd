#include "N64Zarnik/decoder.hpp"

#include <fmt/format.h>

#include <array>

#include "N64Zarnik/operation_tables.hpp"

namespace N64Zarnik {

namespace {

using enum InstrId;

// Primary opcode (bits 31..26). SPECIAL, REGIMM and the coprocessors decode further.
constexpr std::array<InstrId, 64> primary_table = {
    /* 0x00 */ invalid, invalid, j,      jal,     beq,  bne,    blez,    bgtz,
    /* 0x08 */ addi,    addiu,   slti,   sltiu,   andi, ori,    xori,    lui,
    /* 0x10 */ invalid, invalid, invalid, invalid, beql, bnel,   blezl,   bgtzl,
    /* 0x18 */ daddi,   daddiu,  ldl,    ldr,     invalid, invalid, invalid, invalid,
    /* 0x20 */ lb,      lh,      lwl,    lw,      lbu,  lhu,    lwr,     lwu,
    /* 0x28 */ sb,      sh,      swl,    sw,      sdl,  sdr,    swr,     cache,
    /* 0x30 */ ll,      lwc1,    lwc2,   invalid, lld,  ldc1,   ldc2,    ld,
    /* 0x38 */ sc,      swc1,    swc2,   invalid, scd,  sdc1,   sdc2,    sd,
};

// SPECIAL function field (bits 5..0).
constexpr std::array<InstrId, 64> special_table = {
    /* 0x00 */ sll,     invalid, srl,     sra,     sllv,    invalid, srlv,    srav,
    /* 0x08 */ jr,      jalr,    invalid, invalid, syscall, break_,  invalid, sync,
    /* 0x10 */ mfhi,    mthi,    mflo,    mtlo,    dsllv,   invalid, dsrlv,   dsrav,
    /* 0x18 */ mult,    multu,   div,     divu,    dmult,   dmultu,  ddiv,    ddivu,
    /* 0x20 */ add,     addu,    sub,     subu,    and_,    or_,     xor_,    nor,
    /* 0x28 */ invalid, invalid, slt,     sltu,    dadd,    daddu,   dsub,    dsubu,
    /* 0x30 */ tge,     tgeu,    tlt,     tltu,    teq,     invalid, tne,     invalid,
    /* 0x38 */ dsll,    invalid, dsrl,    dsra,    dsll32,  invalid, dsrl32,  dsra32,
};

// REGIMM rt field (bits 20..16).
constexpr std::array<InstrId, 32> regimm_table = {
    /* 0x00 */ bltz,   bgez,   bltzl,   bgezl,   invalid, invalid, invalid, invalid,
    /* 0x08 */ tgei,   tgeiu,  tlti,    tltiu,   teqi,    invalid, tnei,    invalid,
    /* 0x10 */ bltzal, bgezal, bltzall, bgezall, invalid, invalid, invalid, invalid,
    /* 0x18 */ invalid, invalid, invalid, invalid, invalid, invalid, invalid, invalid,
};

// Coprocessor moves by rs field (bits 25..21), rows 0x00..0x07.
constexpr std::array<InstrId, 8> cop0_moves = {mfc0, dmfc0, cfc0, invalid, mtc0, dmtc0, ctc0, invalid};
constexpr std::array<InstrId, 8> cop1_moves = {mfc1, dmfc1, cfc1, invalid, mtc1, dmtc1, ctc1, invalid};
constexpr std::array<InstrId, 8> cop2_moves = {mfc2, dmfc2, cfc2, invalid, mtc2, dmtc2, ctc2, invalid};
// BC0 and BC1 by the low two bits of rt.
constexpr std::array<InstrId, 4> bc0_table = {bc0f, bc0t, bc0fl, bc0tl};
constexpr std::array<InstrId, 4> bc1_table = {bc1f, bc1t, bc1fl, bc1tl};

// COP1 function field for fmt S (0x10) and D (0x11).
constexpr std::array<InstrId, 64> cop1_s_table = {
    /* 0x00 */ add_s,     sub_s,     mul_s,    div_s,     sqrt_s,    abs_s,     mov_s,    neg_s,
    /* 0x08 */ round_l_s, trunc_l_s, ceil_l_s, floor_l_s, round_w_s, trunc_w_s, ceil_w_s, floor_w_s,
    /* 0x10 */ invalid,   invalid,   invalid,  invalid,   invalid,   invalid,   invalid,  invalid,
    /* 0x18 */ invalid,   invalid,   invalid,  invalid,   invalid,   invalid,   invalid,  invalid,
    /* 0x20 */ invalid,   cvt_d_s,   invalid,  invalid,   cvt_w_s,   cvt_l_s,   invalid,  invalid,
    /* 0x28 */ invalid,   invalid,   invalid,  invalid,   invalid,   invalid,   invalid,  invalid,
    /* 0x30 */ c_f_s,     c_un_s,    c_eq_s,   c_ueq_s,   c_olt_s,   c_ult_s,   c_ole_s,  c_ule_s,
    /* 0x38 */ c_sf_s,    c_ngle_s,  c_seq_s,  c_ngl_s,   c_lt_s,    c_nge_s,   c_le_s,   c_ngt_s,
};
constexpr std::array<InstrId, 64> cop1_d_table = {
    /* 0x00 */ add_d,     sub_d,     mul_d,    div_d,     sqrt_d,    abs_d,     mov_d,    neg_d,
    /* 0x08 */ round_l_d, trunc_l_d, ceil_l_d, floor_l_d, round_w_d, trunc_w_d, ceil_w_d, floor_w_d,
    /* 0x10 */ invalid,   invalid,   invalid,  invalid,   invalid,   invalid,   invalid,  invalid,
    /* 0x18 */ invalid,   invalid,   invalid,  invalid,   invalid,   invalid,   invalid,  invalid,
    /* 0x20 */ cvt_s_d,   invalid,   invalid,  invalid,   cvt_w_d,   cvt_l_d,   invalid,  invalid,
    /* 0x28 */ invalid,   invalid,   invalid,  invalid,   invalid,   invalid,   invalid,  invalid,
    /* 0x30 */ c_f_d,     c_un_d,    c_eq_d,   c_ueq_d,   c_olt_d,   c_ult_d,   c_ole_d,  c_ule_d,
    /* 0x38 */ c_sf_d,    c_ngle_d,  c_seq_d,  c_ngl_d,   c_lt_d,    c_nge_d,   c_le_d,   c_ngt_d,
};

InstrId decode_special(uint32_t word) {
    InstrId id = special_table[word & 63];
    // Pseudo-instructions with ids of their own: the zero word and subu from register 0.
    if (id == sll && word == 0) return nop;
    if (id == subu && ((word >> 21) & 31) == 0) return negu;
    return id;
}

InstrId decode_cop0(uint32_t word) {
    uint32_t rs = (word >> 21) & 31;
    if (rs < 8) return cop0_moves[rs];
    if (rs == 0x08) return ((word >> 16) & 31) < 4 ? bc0_table[(word >> 16) & 3] : invalid;
    if (rs >= 0x10) {
        switch (word & 63) {
        case 0x01: return tlbr;
        case 0x02: return tlbwi;
        case 0x06: return tlbwr;
        case 0x08: return tlbp;
        case 0x18: return eret;
        default: return invalid;
        }
    }
    return invalid;
}

InstrId decode_cop1(uint32_t word) {
    uint32_t rs = (word >> 21) & 31;
    uint32_t funct = word & 63;
    if (rs < 8) return cop1_moves[rs];
    switch (rs) {
    case 0x08: return ((word >> 16) & 31) < 4 ? bc1_table[(word >> 16) & 3] : invalid;
    case 0x10: return cop1_s_table[funct];
    case 0x11: return cop1_d_table[funct];
    case 0x14: return funct == 0x20 ? cvt_s_w : funct == 0x21 ? cvt_d_w : invalid;
    case 0x15: return funct == 0x20 ? cvt_s_l : funct == 0x21 ? cvt_d_l : invalid;
    default: return invalid;
    }
}

InstrId decode_id(uint32_t word) {
    uint32_t opcode = word >> 26;
    switch (opcode) {
    case 0x00: return decode_special(word);
    case 0x01: return regimm_table[(word >> 16) & 31];
    case 0x04: return (word & 0x03FF'0000u) == 0 ? b : beq;  // beq zero, zero is b
    case 0x10: return decode_cop0(word);
    case 0x11: return decode_cop1(word);
    case 0x12: return ((word >> 21) & 31) < 8 ? cop2_moves[(word >> 21) & 31] : invalid;
    default: return primary_table[opcode];
    }
}

enum class Format {
    none, shift, shiftv, rs, rd, rs_rt, rd_rs_rt, rd_rt, jalr, syscall, break_code, trap, trap_imm,
    branch0, branch1, branch2, jump, imm_signed, imm_unsigned, lui, memory, memory_fpu, memory_cop2, cache,
    cop0_move, cop1_move, cop1_control, cop2_move, fd_fs_ft, fd_fs, fs_ft,
};

struct IdInfo {
    const char* mnemonic;
    Format format;
};

constexpr IdInfo id_info[] = {
#define N64ZARNIK_INFO(id, text, format) {text, Format::format},
    N64ZARNIK_INSTRUCTIONS(N64ZARNIK_INFO)
#undef N64ZARNIK_INFO
};
static_assert(std::size(id_info) == std::size_t(InstrId::count));

constexpr const char* gpr_names[32] = {
    "zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0",   "s1", "s2", "s3", "s4", "s5", "s6", "s7", "t8", "t9", "k0", "k1", "gp", "sp", "s8", "ra",
};

// Bits an encoding must leave zero. A word with any of them set is reserved: it decodes as
// invalid, so mod code that the processor does not define is never translated.
constexpr uint32_t rs_bits = 31u << 21, rt_bits = 31u << 16, rd_bits = 31u << 11, sa_bits = 31u << 6;
constexpr uint32_t low11_bits = 0x7FF;

uint32_t reserved_bits(InstrId id) {
    switch (id) {
    case add: case addu: case sub: case subu: case and_: case or_: case xor_: case nor: case slt: case sltu:
    case dadd: case daddu: case dsub: case dsubu: case sllv: case srlv: case srav: case dsllv: case dsrlv:
    case dsrav: case negu:
        return sa_bits;
    case sll: case srl: case sra: case dsll: case dsrl: case dsra: case dsll32: case dsrl32: case dsra32:
        return rs_bits;
    case jr: return rt_bits | rd_bits | sa_bits;
    case jalr: return rt_bits | sa_bits;
    case mfhi: case mflo: return rs_bits | rt_bits | sa_bits;
    case mthi: case mtlo: return rt_bits | rd_bits | sa_bits;
    case mult: case multu: case div: case divu: case dmult: case dmultu: case ddiv: case ddivu:
        return rd_bits | sa_bits;
    case sync: return 0x03FF'FFC0u;
    case blez: case bgtz: case blezl: case bgtzl: return rt_bits;
    case lui: return rs_bits;
    case mfc0: case dmfc0: case cfc0: case mtc0: case dmtc0: case ctc0:
    case mfc1: case dmfc1: case cfc1: case mtc1: case dmtc1: case ctc1:
    case mfc2: case dmfc2: case cfc2: case mtc2: case dmtc2: case ctc2:
        return low11_bits;
    case tlbr: case tlbwi: case tlbwr: case tlbp: case eret: return 0x01FF'FFC0u;
    case sqrt_s: case abs_s: case mov_s: case neg_s: case round_l_s: case trunc_l_s: case ceil_l_s:
    case floor_l_s: case round_w_s: case trunc_w_s: case ceil_w_s: case floor_w_s: case cvt_d_s: case cvt_w_s:
    case cvt_l_s: case sqrt_d: case abs_d: case mov_d: case neg_d: case round_l_d: case trunc_l_d:
    case ceil_l_d: case floor_l_d: case round_w_d: case trunc_w_d: case ceil_w_d: case floor_w_d: case cvt_s_d:
    case cvt_w_d: case cvt_l_d: case cvt_s_w: case cvt_d_w: case cvt_s_l: case cvt_d_l:
        return rt_bits;  // ft
    default:
        if (uint16_t(id) >= uint16_t(c_f_s) && uint16_t(id) <= uint16_t(c_ngt_d) &&
            !(uint16_t(id) > uint16_t(c_ngt_s) && uint16_t(id) < uint16_t(c_f_d))) {
            return sa_bits;  // fd
        }
        return 0;
    }
}

} // namespace

Instruction decode(uint32_t word, uint32_t vram) {
    InstrId id = decode_id(word);
    if ((word & reserved_bits(id)) != 0) id = invalid;
    return Instruction{word, vram, id};
}

const char* mnemonic(InstrId id) {
    auto index = std::size_t(id);
    return index < std::size(id_info) ? id_info[index].mnemonic : "invalid";
}

const char* gpr_name(uint32_t n) { return gpr_names[n & 31]; }

void configure_mips_decoder() { operation_tables(); }

bool Instruction::is_branch() const {
    switch (id) {
    case b: case beq: case bne: case blez: case bgtz: case beql: case bnel: case blezl: case bgtzl:
    case bltz: case bgez: case bltzl: case bgezl: case bltzal: case bgezal: case bltzall: case bgezall:
    case bc0f: case bc0t: case bc0fl: case bc0tl: case bc1f: case bc1t: case bc1fl: case bc1tl:
        return true;
    default:
        return false;
    }
}

uint32_t Instruction::branch_target() const {
    if (is_jump()) {
        return ((vram + 4) & 0xF000'0000u) | ((word & 0x03FF'FFFFu) << 2);
    }
    if (is_branch()) {
        return vram + 4 + uint32_t(int32_t(int16_t(imm16())) * 4);
    }
    return 0;
}

bool Instruction::modifies_rt() const {
    switch (id) {
    case addi: case addiu: case slti: case sltiu: case andi: case ori: case xori: case lui: case daddi: case daddiu:
    case lb: case lh: case lwl: case lw: case lbu: case lhu: case lwr: case lwu: case ld: case ldl: case ldr:
    case ll: case lld: case sc: case scd:
    case mfc0: case dmfc0: case cfc0: case mfc1: case dmfc1: case cfc1: case mfc2: case dmfc2: case cfc2:
        return true;
    default:
        return false;
    }
}

bool Instruction::modifies_rd() const {
    switch (id) {
    case sll: case srl: case sra: case sllv: case srlv: case srav: case jalr: case mfhi: case mflo:
    case dsllv: case dsrlv: case dsrav: case add: case addu: case sub: case subu: case and_: case or_: case xor_:
    case nor: case slt: case sltu: case dadd: case daddu: case dsub: case dsubu: case dsll: case dsrl: case dsra:
    case dsll32: case dsrl32: case dsra32: case negu:
        return true;
    default:
        return false;
    }
}

std::string Instruction::disassemble(std::string_view target_text) const {
    const IdInfo& info = id_info[std::size_t(id)];
    if (id == invalid) {
        return fmt::format(".word\t0x{:x}", word);
    }
    auto target = [&] {
        return target_text.empty() ? fmt::format("0x{:x}", branch_target()) : std::string(target_text);
    };
    const char* rs_ = gpr_names[rs()];
    const char* rt_ = gpr_names[rt()];
    const char* rd_ = gpr_names[rd()];
    int32_t simm = int16_t(imm16());
    std::string operands;
    switch (info.format) {
    case Format::none: return info.mnemonic;
    case Format::shift: operands = fmt::format("{},{},0x{:x}", rd_, rt_, sa()); break;
    case Format::shiftv: operands = fmt::format("{},{},{}", rd_, rt_, rs_); break;
    case Format::rs: operands = rs_; break;
    case Format::rd: operands = rd_; break;
    case Format::rs_rt: operands = fmt::format("{},{}", rs_, rt_); break;
    case Format::rd_rs_rt: operands = fmt::format("{},{},{}", rd_, rs_, rt_); break;
    case Format::rd_rt: operands = fmt::format("{},{}", rd_, rt_); break;
    case Format::jalr: operands = rd() == 31 ? std::string(rs_) : fmt::format("{},{}", rd_, rs_); break;
    case Format::syscall: {
        uint32_t code = (word >> 6) & 0xFFFFF;
        if (code == 0) return info.mnemonic;
        operands = fmt::format("0x{:x}", code);
        break;
    }
    case Format::break_code: {
        uint32_t high = (word >> 16) & 0x3FF, low = (word >> 6) & 0x3FF;
        if (high == 0 && low == 0) return info.mnemonic;
        operands = low == 0 ? fmt::format("0x{:x}", high) : fmt::format("0x{:x},0x{:x}", high, low);
        break;
    }
    case Format::trap: {
        uint32_t code = (word >> 6) & 0x3FF;
        operands = code == 0 ? fmt::format("{},{}", rs_, rt_) : fmt::format("{},{},0x{:x}", rs_, rt_, code);
        break;
    }
    case Format::trap_imm: operands = fmt::format("{},{}", rs_, simm); break;
    case Format::branch0: operands = target(); break;
    case Format::branch1: operands = fmt::format("{},{}", rs_, target()); break;
    case Format::branch2: operands = fmt::format("{},{},{}", rs_, rt_, target()); break;
    case Format::jump: operands = target(); break;
    case Format::imm_signed: operands = fmt::format("{},{},{}", rt_, rs_, simm); break;
    case Format::imm_unsigned: operands = fmt::format("{},{},0x{:x}", rt_, rs_, imm16()); break;
    case Format::lui: operands = fmt::format("{},0x{:x}", rt_, imm16()); break;
    case Format::memory: operands = fmt::format("{},{}({})", rt_, simm, rs_); break;
    case Format::memory_fpu: operands = fmt::format("$f{},{}({})", ft(), simm, rs_); break;
    case Format::memory_cop2: operands = fmt::format("${},{}({})", rt(), simm, rs_); break;
    case Format::cache: operands = fmt::format("0x{:x},{}({})", rt(), simm, rs_); break;
    case Format::cop0_move: operands = fmt::format("{},${}", rt_, rd()); break;
    case Format::cop1_move: operands = fmt::format("{},$f{}", rt_, fs()); break;
    case Format::cop1_control: {
        // The GNU names of the implementation and control/status registers.
        uint32_t control = fpu_control_register();
        std::string name = control == 0 ? "c1_fir" : control == 31 ? "c1_fcsr" : fmt::format("${}", control);
        operands = fmt::format("{},{}", rt_, name);
        break;
    }
    case Format::cop2_move: operands = fmt::format("{},${}", rt_, rd()); break;
    case Format::fd_fs_ft: operands = fmt::format("$f{},$f{},$f{}", fd(), fs(), ft()); break;
    case Format::fd_fs: operands = fmt::format("$f{},$f{}", fd(), fs()); break;
    case Format::fs_ft: operands = fmt::format("$f{},$f{}", fs(), ft()); break;
    }
    return fmt::format("{}\t{}", info.mnemonic, operands);
}

} // namespace N64Zarnik
