#pragma once
// The instruction operation tables: most instructions are translated without code of their
// own. Four constant tables, keyed by instruction id, say which generic operation an
// instruction performs, on which operands, and which checks come first. The translator looks an
// id up in the order binary, unary, conditional branch, store and hands the row to the code
// generator, which implements each operation type once.
//
// The tables are built once, before first use (configure_mips_decoder builds them ahead), and
// never change; reading them is thread-safe.
#include <array>
#include <cstdint>
#include <unordered_map>

#include "N64Zarnik/instruction_ids.hpp"

namespace N64Zarnik {

// Where an operand lives. The Fd/Fs/Ft kinds of each FPU group name the fd, fs and ft
// registers; the single and double kinds are the ones checked for NaN.
enum class OperandKind : uint8_t {
    Rd, Rs, Rt,
    Fd, Fs, Ft,                    // single precision
    FdDouble, FsDouble, FtDouble,  // double precision
    FdU32L, FsU32L, FtU32L,        // the low 32 bits as an integer
    FdU32H, FsU32H, FtU32H,        // the high 32 bits (in no row)
    FdU64, FsU64, FtU64,           // all 64 bits as an integer
    ImmU16,                        // the immediate, zero-extended
    ImmS16,                        // the immediate, sign-extended
    Sa,                            // the shift-amount field
    Sa32,                          // the shift-amount field plus 32
    Cop1cs,                        // the FPU condition flag
    Hi, Lo,
    Zero,
};

enum class UnaryOpType : uint8_t {
    None, ToS32, ToU32, ToS64, ToU64, Lui, Mask5, Mask6, ToInt32,
    NegateFloat, NegateDouble, AbsFloat, AbsDouble, SqrtFloat, SqrtDouble,
    ConvertSFromW, ConvertWFromS, ConvertDFromW, ConvertWFromD, ConvertDFromS, ConvertSFromD,
    ConvertDFromL, ConvertLFromD, ConvertSFromL, ConvertLFromS,
    TruncateWFromS, TruncateWFromD, TruncateLFromS, TruncateLFromD,
    RoundWFromS, RoundWFromD, RoundLFromS, RoundLFromD,
    CeilWFromS, CeilWFromD, CeilLFromS, CeilLFromD,
    FloorWFromS, FloorWFromD, FloorLFromS, FloorLFromD,
};

enum class BinaryOpType : uint8_t {
    Add32, Sub32, Add64, Sub64,
    AddFloat, AddDouble, SubFloat, SubDouble, MulFloat, MulDouble, DivFloat, DivDouble,
    And64, Or64, Nor64, Xor64,
    Sll32, Sll64, Srl32, Srl64, Sra32, Sra64,
    Equal, NotEqual, Less, LessEq, Greater, GreaterEq,
    EqualFloat, LessFloat, LessEqFloat, EqualDouble, LessDouble, LessEqDouble,
    LoadDouble, LoadWord, LoadWordUnsigned, LoadHalf, LoadHalfUnsigned, LoadByte, LoadByteUnsigned,
    LoadDoubleLeft, LoadDoubleRight, LoadWordLeft, LoadWordRight,
    True, False,
};

enum class StoreOpType : uint8_t {
    StoreDouble, StoreDoubleLeft, StoreDoubleRight, StoreWord, StoreWordLeft, StoreWordRight,
    StoreHalf, StoreByte, StoreFloatDouble, StoreFloat,
};

struct UnaryOp {
    UnaryOpType operation;
    OperandKind output;
    OperandKind input;
    bool check_float_mode;
    bool check_nan;
};

// Two operands, each with the conversion applied to it first.
struct BinaryOperands {
    std::array<UnaryOpType, 2> conversions;
    std::array<OperandKind, 2> operands;
};

struct BinaryOp {
    BinaryOpType type;
    OperandKind output;
    BinaryOperands operands;
    bool check_float_mode;
    bool check_nan;
};

struct ConditionalBranchOp {
    BinaryOpType comparison;
    BinaryOperands operands;
    bool link;
    bool likely;
};

// The address is always rs plus the sign-extended immediate.
struct StoreOp {
    StoreOpType type;
    OperandKind value_input;
};

struct OperationTables {
    std::unordered_map<InstrId, UnaryOp> unary;
    std::unordered_map<InstrId, BinaryOp> binary;
    std::unordered_map<InstrId, ConditionalBranchOp> branch;
    std::unordered_map<InstrId, StoreOp> store;
};

const OperationTables& operation_tables();

// Kind groups the translator's checks and the generators look at.
bool is_fpu_kind(OperandKind kind);
bool is_float_or_double_kind(OperandKind kind);  // single or double, the NaN-checked kinds
bool is_double_kind(OperandKind kind);
bool is_low_word_fpu_kind(OperandKind kind);     // FdU32L, FsU32L, FtU32L
bool is_gpr_kind(OperandKind kind);              // Rd, Rs, Rt
bool is_immediate_kind(OperandKind kind);        // ImmU16, ImmS16, Sa, Sa32

} // namespace N64Zarnik
