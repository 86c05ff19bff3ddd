#include "N64Zarnik/operation_tables.hpp"

namespace N64Zarnik {

namespace {

using enum InstrId;
using K = OperandKind;
using U = UnaryOpType;
using B = BinaryOpType;
using S = StoreOpType;

constexpr BinaryOperands plain(K a, K b) { return {{U::None, U::None}, {a, b}}; }
constexpr BinaryOperands converted(U ca, K a, U cb, K b) { return {{ca, cb}, {a, b}}; }

OperationTables build_tables() {
    OperationTables t;

    // Unary rows (35).
    t.unary = {
        {lui, {U::Lui, K::Rt, K::ImmU16, false, false}},
        {mthi, {U::None, K::Hi, K::Rs, false, false}},
        {mtlo, {U::None, K::Lo, K::Rs, false, false}},
        {mfhi, {U::None, K::Rd, K::Hi, false, false}},
        {mflo, {U::None, K::Rd, K::Lo, false, false}},
        {mtc1, {U::None, K::FsU32L, K::Rt, false, false}},
        {mfc1, {U::ToInt32, K::Rt, K::FsU32L, false, false}},
        {dmtc1, {U::None, K::FsU64, K::Rt, false, false}},
        {dmfc1, {U::None, K::Rt, K::FsU64, false, false}},
        {mov_s, {U::None, K::Fd, K::Fs, true, false}},
        {mov_d, {U::None, K::FdDouble, K::FsDouble, true, false}},
        {neg_s, {U::NegateFloat, K::Fd, K::Fs, true, true}},
        {abs_s, {U::AbsFloat, K::Fd, K::Fs, true, true}},
        {sqrt_s, {U::SqrtFloat, K::Fd, K::Fs, true, true}},
        {neg_d, {U::NegateDouble, K::FdDouble, K::FsDouble, true, true}},
        {abs_d, {U::AbsDouble, K::FdDouble, K::FsDouble, true, true}},
        {sqrt_d, {U::SqrtDouble, K::FdDouble, K::FsDouble, true, true}},
        {cvt_s_w, {U::ConvertSFromW, K::Fd, K::FsU32L, true, false}},
        {cvt_w_s, {U::ConvertWFromS, K::FdU32L, K::Fs, true, false}},
        {cvt_d_w, {U::ConvertDFromW, K::FdDouble, K::FsU32L, true, false}},
        {cvt_w_d, {U::ConvertWFromD, K::FdU32L, K::FsDouble, true, false}},
        {cvt_d_s, {U::ConvertDFromS, K::FdDouble, K::Fs, true, true}},
        {cvt_s_d, {U::ConvertSFromD, K::Fd, K::FsDouble, true, true}},
        {cvt_d_l, {U::ConvertDFromL, K::FdDouble, K::FsU64, true, false}},
        {cvt_l_d, {U::ConvertLFromD, K::FdU64, K::FsDouble, true, true}},
        {cvt_s_l, {U::ConvertSFromL, K::Fd, K::FsU64, true, false}},
        {cvt_l_s, {U::ConvertLFromS, K::FdU64, K::Fs, true, true}},
        {trunc_w_s, {U::TruncateWFromS, K::FdU32L, K::Fs, true, false}},
        {round_w_s, {U::RoundWFromS, K::FdU32L, K::Fs, true, false}},
        {ceil_w_s, {U::CeilWFromS, K::FdU32L, K::Fs, true, false}},
        {floor_w_s, {U::FloorWFromS, K::FdU32L, K::Fs, true, false}},
        {trunc_w_d, {U::TruncateWFromD, K::FdU32L, K::FsDouble, true, false}},
        {round_w_d, {U::RoundWFromD, K::FdU32L, K::FsDouble, true, false}},
        {ceil_w_d, {U::CeilWFromD, K::FdU32L, K::FsDouble, true, false}},
        {floor_w_d, {U::FloorWFromD, K::FdU32L, K::FsDouble, true, false}},
    };

    // Binary rows (92).
    auto rd_rs_rt = plain(K::Rs, K::Rt);
    auto rt_rs_imm = plain(K::Rs, K::ImmS16);
    auto rt_rs_immu = plain(K::Rs, K::ImmU16);
    auto singles = plain(K::Fs, K::Ft);
    auto doubles = plain(K::FsDouble, K::FtDouble);
    auto memory = plain(K::Rs, K::ImmS16);
    t.binary = {
        {addu, {B::Add32, K::Rd, rd_rs_rt, false, false}},
        {add, {B::Add32, K::Rd, rd_rs_rt, false, false}},
        // negu is subu with rs = 0; the decoder gives rs as register 0.
        {negu, {B::Sub32, K::Rd, rd_rs_rt, false, false}},
        {subu, {B::Sub32, K::Rd, rd_rs_rt, false, false}},
        {sub, {B::Sub32, K::Rd, rd_rs_rt, false, false}},
        {daddu, {B::Add64, K::Rd, rd_rs_rt, false, false}},
        {dadd, {B::Add64, K::Rd, rd_rs_rt, false, false}},
        {dsubu, {B::Sub64, K::Rd, rd_rs_rt, false, false}},
        {dsub, {B::Sub64, K::Rd, rd_rs_rt, false, false}},
        {addi, {B::Add32, K::Rt, rt_rs_imm, false, false}},
        {addiu, {B::Add32, K::Rt, rt_rs_imm, false, false}},
        {daddi, {B::Add64, K::Rt, rt_rs_imm, false, false}},
        {daddiu, {B::Add64, K::Rt, rt_rs_imm, false, false}},
        {and_, {B::And64, K::Rd, rd_rs_rt, false, false}},
        {or_, {B::Or64, K::Rd, rd_rs_rt, false, false}},
        {nor, {B::Nor64, K::Rd, rd_rs_rt, false, false}},
        {xor_, {B::Xor64, K::Rd, rd_rs_rt, false, false}},
        {andi, {B::And64, K::Rt, rt_rs_immu, false, false}},
        {ori, {B::Or64, K::Rt, rt_rs_immu, false, false}},
        {xori, {B::Xor64, K::Rt, rt_rs_immu, false, false}},
        {sllv, {B::Sll32, K::Rd, converted(U::None, K::Rt, U::Mask5, K::Rs), false, false}},
        {dsllv, {B::Sll64, K::Rd, converted(U::None, K::Rt, U::Mask6, K::Rs), false, false}},
        {srlv, {B::Srl32, K::Rd, converted(U::ToU32, K::Rt, U::Mask5, K::Rs), false, false}},
        {dsrlv, {B::Srl64, K::Rd, converted(U::ToU64, K::Rt, U::Mask6, K::Rs), false, false}},
        {srav, {B::Sra32, K::Rd, converted(U::ToS64, K::Rt, U::Mask5, K::Rs), false, false}},
        {dsrav, {B::Sra64, K::Rd, converted(U::ToS64, K::Rt, U::Mask6, K::Rs), false, false}},
        {sll, {B::Sll32, K::Rd, plain(K::Rt, K::Sa), false, false}},
        {dsll, {B::Sll64, K::Rd, plain(K::Rt, K::Sa), false, false}},
        {dsll32, {B::Sll64, K::Rd, plain(K::Rt, K::Sa32), false, false}},
        {srl, {B::Srl32, K::Rd, converted(U::ToU32, K::Rt, U::None, K::Sa), false, false}},
        {dsrl, {B::Srl64, K::Rd, converted(U::ToU64, K::Rt, U::None, K::Sa), false, false}},
        {dsrl32, {B::Srl64, K::Rd, converted(U::ToU64, K::Rt, U::None, K::Sa32), false, false}},
        {sra, {B::Sra32, K::Rd, converted(U::ToS64, K::Rt, U::None, K::Sa), false, false}},
        {dsra, {B::Sra64, K::Rd, converted(U::ToS64, K::Rt, U::None, K::Sa), false, false}},
        {dsra32, {B::Sra64, K::Rd, converted(U::ToS64, K::Rt, U::None, K::Sa32), false, false}},
        {slt, {B::Less, K::Rd, converted(U::ToS64, K::Rs, U::ToS64, K::Rt), false, false}},
        {sltu, {B::Less, K::Rd, converted(U::ToU64, K::Rs, U::ToU64, K::Rt), false, false}},
        {slti, {B::Less, K::Rt, converted(U::ToS64, K::Rs, U::None, K::ImmS16), false, false}},
        {sltiu, {B::Less, K::Rt, converted(U::ToU64, K::Rs, U::None, K::ImmS16), false, false}},
        {add_s, {B::AddFloat, K::Fd, singles, true, true}},
        {sub_s, {B::SubFloat, K::Fd, singles, true, true}},
        {mul_s, {B::MulFloat, K::Fd, singles, true, true}},
        {div_s, {B::DivFloat, K::Fd, singles, true, true}},
        {add_d, {B::AddDouble, K::FdDouble, doubles, true, true}},
        {sub_d, {B::SubDouble, K::FdDouble, doubles, true, true}},
        {mul_d, {B::MulDouble, K::FdDouble, doubles, true, true}},
        {div_d, {B::DivDouble, K::FdDouble, doubles, true, true}},
        // The unordered comparisons share the ordered ones' operation, and every condition that
        // is false for ordered operands is False.
        {c_f_s, {B::False, K::Cop1cs, singles, true, false}},
        {c_sf_s, {B::False, K::Cop1cs, singles, true, false}},
        {c_un_s, {B::False, K::Cop1cs, singles, true, false}},
        {c_ngle_s, {B::False, K::Cop1cs, singles, true, false}},
        {c_eq_s, {B::EqualFloat, K::Cop1cs, singles, true, false}},
        {c_seq_s, {B::EqualFloat, K::Cop1cs, singles, true, false}},
        {c_ueq_s, {B::EqualFloat, K::Cop1cs, singles, true, false}},
        {c_ngl_s, {B::EqualFloat, K::Cop1cs, singles, true, false}},
        {c_olt_s, {B::LessFloat, K::Cop1cs, singles, true, false}},
        {c_lt_s, {B::LessFloat, K::Cop1cs, singles, true, false}},
        {c_ult_s, {B::LessFloat, K::Cop1cs, singles, true, false}},
        {c_nge_s, {B::LessFloat, K::Cop1cs, singles, true, false}},
        {c_ole_s, {B::LessEqFloat, K::Cop1cs, singles, true, false}},
        {c_le_s, {B::LessEqFloat, K::Cop1cs, singles, true, false}},
        {c_ule_s, {B::LessEqFloat, K::Cop1cs, singles, true, false}},
        {c_ngt_s, {B::LessEqFloat, K::Cop1cs, singles, true, false}},
        {c_f_d, {B::False, K::Cop1cs, doubles, true, false}},
        {c_sf_d, {B::False, K::Cop1cs, doubles, true, false}},
        {c_un_d, {B::False, K::Cop1cs, doubles, true, false}},
        {c_ngle_d, {B::False, K::Cop1cs, doubles, true, false}},
        {c_eq_d, {B::EqualDouble, K::Cop1cs, doubles, true, false}},
        {c_seq_d, {B::EqualDouble, K::Cop1cs, doubles, true, false}},
        {c_ueq_d, {B::EqualDouble, K::Cop1cs, doubles, true, false}},
        {c_ngl_d, {B::EqualDouble, K::Cop1cs, doubles, true, false}},
        {c_olt_d, {B::LessDouble, K::Cop1cs, doubles, true, false}},
        {c_lt_d, {B::LessDouble, K::Cop1cs, doubles, true, false}},
        {c_ult_d, {B::LessDouble, K::Cop1cs, doubles, true, false}},
        {c_nge_d, {B::LessDouble, K::Cop1cs, doubles, true, false}},
        {c_ole_d, {B::LessEqDouble, K::Cop1cs, doubles, true, false}},
        {c_le_d, {B::LessEqDouble, K::Cop1cs, doubles, true, false}},
        {c_ule_d, {B::LessEqDouble, K::Cop1cs, doubles, true, false}},
        {c_ngt_d, {B::LessEqDouble, K::Cop1cs, doubles, true, false}},
        {ld, {B::LoadDouble, K::Rt, memory, false, false}},
        {lw, {B::LoadWord, K::Rt, memory, false, false}},
        {lwu, {B::LoadWordUnsigned, K::Rt, memory, false, false}},
        {lh, {B::LoadHalf, K::Rt, memory, false, false}},
        {lhu, {B::LoadHalfUnsigned, K::Rt, memory, false, false}},
        {lb, {B::LoadByte, K::Rt, memory, false, false}},
        {lbu, {B::LoadByteUnsigned, K::Rt, memory, false, false}},
        {ldl, {B::LoadDoubleLeft, K::Rt, memory, false, false}},
        {ldr, {B::LoadDoubleRight, K::Rt, memory, false, false}},
        {lwl, {B::LoadWordLeft, K::Rt, memory, false, false}},
        {lwr, {B::LoadWordRight, K::Rt, memory, false, false}},
        {lwc1, {B::LoadWord, K::FtU32L, memory, false, false}},
        {ldc1, {B::LoadDouble, K::FtU64, memory, true, false}},
    };

    // Conditional-branch rows (20); operand 1 is taken as signed in the rows against Zero.
    auto equal = plain(K::Rs, K::Rt);
    auto signed_zero = converted(U::ToS64, K::Rs, U::None, K::Zero);
    auto condition = plain(K::Cop1cs, K::Zero);
    t.branch = {
        {beq, {B::Equal, equal, false, false}},           {beql, {B::Equal, equal, false, true}},
        {bne, {B::NotEqual, equal, false, false}},        {bnel, {B::NotEqual, equal, false, true}},
        {bgez, {B::GreaterEq, signed_zero, false, false}}, {bgezl, {B::GreaterEq, signed_zero, false, true}},
        {bgtz, {B::Greater, signed_zero, false, false}},  {bgtzl, {B::Greater, signed_zero, false, true}},
        {blez, {B::LessEq, signed_zero, false, false}},   {blezl, {B::LessEq, signed_zero, false, true}},
        {bltz, {B::Less, signed_zero, false, false}},     {bltzl, {B::Less, signed_zero, false, true}},
        {bgezal, {B::GreaterEq, signed_zero, true, false}}, {bgezall, {B::GreaterEq, signed_zero, true, true}},
        {bltzal, {B::Less, signed_zero, true, false}},    {bltzall, {B::Less, signed_zero, true, true}},
        {bc1f, {B::Equal, condition, false, false}},      {bc1fl, {B::Equal, condition, false, true}},
        {bc1t, {B::NotEqual, condition, false, false}},   {bc1tl, {B::NotEqual, condition, false, true}},
    };

    // Store rows (10).
    t.store = {
        {sd, {S::StoreDouble, K::Rt}},     {sdl, {S::StoreDoubleLeft, K::Rt}}, {sdr, {S::StoreDoubleRight, K::Rt}},
        {sw, {S::StoreWord, K::Rt}},       {swl, {S::StoreWordLeft, K::Rt}},   {swr, {S::StoreWordRight, K::Rt}},
        {sh, {S::StoreHalf, K::Rt}},       {sb, {S::StoreByte, K::Rt}},        {sdc1, {S::StoreFloatDouble, K::FtU64}},
        {swc1, {S::StoreFloat, K::FtU32L}},
    };
    return t;
}

} // namespace

const OperationTables& operation_tables() {
    static const OperationTables tables = build_tables();
    return tables;
}

bool is_fpu_kind(OperandKind kind) { return kind >= K::Fd && kind <= K::FtU64; }
bool is_float_or_double_kind(OperandKind kind) { return kind >= K::Fd && kind <= K::FtDouble; }
bool is_double_kind(OperandKind kind) { return kind >= K::FdDouble && kind <= K::FtDouble; }
bool is_low_word_fpu_kind(OperandKind kind) { return kind >= K::FdU32L && kind <= K::FtU32L; }
bool is_gpr_kind(OperandKind kind) { return kind <= K::Rt; }
bool is_immediate_kind(OperandKind kind) { return kind >= K::ImmU16 && kind <= K::Sa32; }

} // namespace N64Zarnik
