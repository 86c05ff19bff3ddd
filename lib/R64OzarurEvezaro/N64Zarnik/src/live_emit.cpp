// Live instruction emission: the table-driven operations (binary, unary, store), conditional
// blocks, multiply and divide, and the status and control registers, as x86-64 code.
//
// Scratch registers: rax and rcx hold the operands, rdx and r8-r10 the rest; r10 holds a
// relocated low half; r11 points at an odd single register. Memory is reached at
// memory_base + the address's low 32 bits sign-extended.
#include "N64Zarnik/live_generator.hpp"

#include <type_traits>
#include <unordered_map>

#include "host_math.hpp"
#include "live_state.hpp"

namespace N64Zarnik {

namespace {

using K = OperandKind;
using B = BinaryOpType;
using U = UnaryOpType;
using S = StoreOpType;

constexpr uint8_t reloc_hi16 = reloc::mips_hi16;
constexpr uint8_t reloc_lo16 = reloc::mips_lo16;

bool is_high_word_kind(K kind) { return kind >= K::FdU32H && kind <= K::FtU32H; }
bool is_single_kind(K kind) { return kind >= K::Fd && kind <= K::Ft; }

// The register an operand kind names.
uint32_t register_number(K kind, const InstructionContext& c) {
    switch (kind) {
    case K::Rd: return c.rd;
    case K::Rs: return c.rs;
    case K::Rt: return c.rt;
    default: break;
    }
    switch ((uint8_t(kind) - uint8_t(K::Fd)) % 3) {
    case 0: return c.fd;
    case 1: return c.fs;
    default: return c.ft;
    }
}

// The immediate an immediate kind stands for.
int64_t immediate(K kind, const InstructionContext& c) {
    switch (kind) {
    case K::ImmU16: return c.imm16;
    case K::ImmS16: return int16_t(c.imm16);
    case K::Sa: return c.sa;
    case K::Sa32: return c.sa + 32;
    default: return 0;
    }
}

class Emitter {
public:
    Emitter(x86::Assembler& as, const InstructionContext& c, const LiveTranslationSetup& setup)
        : as_(as), c_(c), setup_(setup) {}

    // The 32-bit word of FPU register n: even registers at the start of their slot, odd ones
    // through the record's odd-register pointer (loaded into r11).
    x86::Mem fpu_word(uint32_t n) {
        if ((n & 1) == 0) return x86::dword_ptr(context_reg, fpr_offset(n));
        as_.mov(x86::r11, x86::qword_ptr(context_reg, odd_single_pointer_offset));
        return x86::dword_ptr(x86::r11, int32_t((n - 1) * 8));
    }

    // The memory an FPU or general register kind lives in, at the kind's width.
    x86::Mem slot(K kind) {
        uint32_t n = register_number(kind, c_);
        if (is_gpr_kind(kind)) return x86::qword_ptr(context_reg, gpr_offset(n));
        if (is_low_word_fpu_kind(kind)) return fpu_word(n);
        if (is_single_kind(kind)) return x86::dword_ptr(context_reg, fpr_offset(n));
        return x86::qword_ptr(context_reg, fpr_offset(n));
    }

    // An operand's value into a 64-bit register (single and low-word kinds zero-extended).
    void load(K kind, const x86::Gp& dst) {
        if (is_gpr_kind(kind)) {
            uint32_t n = register_number(kind, c_);
            if (n == 0) {
                as_.xor_(dst.r32(), dst.r32());
            } else {
                as_.mov(dst, x86::qword_ptr(context_reg, gpr_offset(n)));
            }
        } else if (is_immediate_kind(kind)) {
            as_.mov(dst, immediate(kind, c_));
        } else if (kind == K::Cop1cs) {
            as_.mov(dst, condition_reg);
        } else if (kind == K::Hi) {
            as_.mov(dst, hi_reg);
        } else if (kind == K::Lo) {
            as_.mov(dst, lo_reg);
        } else if (kind == K::Zero) {
            as_.xor_(dst.r32(), dst.r32());
        } else if (is_low_word_fpu_kind(kind) || is_single_kind(kind)) {
            as_.mov(dst.r32(), slot(kind));
        } else {
            as_.mov(dst, slot(kind));
        }
    }

    // A 64-bit register into an output (the low 32 bits for single and low-word kinds).
    void store(K kind, const x86::Gp& src) {
        if (is_gpr_kind(kind)) {
            uint32_t n = register_number(kind, c_);
            if (n != 0) as_.mov(x86::qword_ptr(context_reg, gpr_offset(n)), src);
        } else if (kind == K::Cop1cs) {
            as_.mov(condition_reg, src);
        } else if (kind == K::Hi) {
            as_.mov(hi_reg, src);
        } else if (kind == K::Lo) {
            as_.mov(lo_reg, src);
        } else if (is_low_word_fpu_kind(kind) || is_single_kind(kind)) {
            as_.mov(slot(kind), src.r32());
        } else {
            as_.mov(slot(kind), src);
        }
    }

    // The relocated value (a section's run-time load address plus the target offset) into
    // the 32-bit register `dst`.
    void relocated_value(const x86::Gp& dst) {
        const int32_t* table =
            c_.reloc_tag_as_reference ? setup_.reference_section_addresses : setup_.mod_section_addresses;
        as_.mov(x86::r9, reinterpret_cast<uint64_t>(table + c_.reloc_section_index));
        as_.mov(dst.r32(), x86::dword_ptr(x86::r9));
        if (c_.reloc_target_section_offset != 0) as_.add(dst.r32(), int32_t(c_.reloc_target_section_offset));
    }

    // The game address rs + offset in rax: its low 32 bits, sign-extended, XOR `flip`.
    void address(K base, const x86::Gp* offset_reg, int64_t offset, uint32_t flip) {
        load(base, x86::rax);
        if (offset_reg != nullptr) {
            as_.add(x86::rax, *offset_reg);
        } else if (offset != 0) {
            as_.add(x86::rax, offset);
        }
        if (flip != 0) as_.xor_(x86::eax, flip);
        as_.movsxd(x86::rax, x86::eax);
    }
    x86::Mem memory(uint32_t size) { return x86::ptr(memory_base, x86::rax, 0, 0, size); }

    void call(const void* function) {
        as_.mov(x86::rax, reinterpret_cast<uint64_t>(function));
        as_.call(x86::rax);
    }

    x86::Assembler& as_;
    const InstructionContext& c_;
    const LiveTranslationSetup& setup_;
};

// Merge load (lwl, lwr, ldl, ldr), with the address in rax; d is the output register's slot.
void merge_load(Emitter& e, K output, bool left, bool wide) {
    x86::Assembler& as = e.as_;
    const int32_t mask = wide ? 7 : 3;
    as.mov(x86::rcx, x86::rax);
    as.and_(x86::rcx, mask);
    as.and_(x86::rax, ~mask);
    if (wide) {
        as.mov(x86::rax, e.memory(8));
        as.rol(x86::rax, 32);
    } else {
        as.movsxd(x86::rax, e.memory(4));
    }
    if (!left) {
        as.neg(x86::rcx);
        as.add(x86::rcx, mask);
    }
    as.shl(x86::rcx, 3);
    if (wide) {
        as.mov(x86::rdx, -1);
        left ? as.shl(x86::rdx, x86::cl) : as.shr(x86::rdx, x86::cl);
    } else {
        as.mov(x86::edx, 0xFFFF'FFFFu);
        left ? as.shl(x86::edx, x86::cl) : as.shr(x86::edx, x86::cl);
        as.movsxd(x86::rdx, x86::edx);
    }
    left ? as.shl(x86::rax, x86::cl) : as.shr(x86::rax, x86::cl);
    if (left && !wide) as.movsxd(x86::rax, x86::eax);
    as.and_(x86::rax, x86::rdx);
    as.not_(x86::rdx);
    e.load(output, x86::r8);
    as.and_(x86::rdx, x86::r8);
    as.or_(x86::rdx, x86::rax);
    e.store(output, x86::rdx);
}

// Merge store (swl, swr, sdl, sdr), with the address in rax and the value in r10.
void merge_store(Emitter& e, bool left, bool wide) {
    x86::Assembler& as = e.as_;
    const int32_t mask = wide ? 7 : 3;
    as.mov(x86::rcx, x86::rax);
    as.and_(x86::rcx, mask);
    as.and_(x86::rax, ~mask);
    if (wide) {
        as.mov(x86::rdx, e.memory(8));
        as.rol(x86::rdx, 32);
    } else {
        as.movsxd(x86::rdx, e.memory(4));
    }
    if (!left) {
        as.neg(x86::rcx);
        as.add(x86::rcx, mask);
    }
    as.shl(x86::rcx, 3);
    as.mov(x86::r8, x86::r10);
    left ? as.shr(x86::r8, x86::cl) : as.shl(x86::r8, x86::cl);
    if (wide) {
        as.mov(x86::r9, -1);
        left ? as.shr(x86::r9, x86::cl) : as.shl(x86::r9, x86::cl);
    } else {
        as.mov(x86::r9d, 0xFFFF'FFFFu);
        left ? as.shr(x86::r9d, x86::cl) : as.shl(x86::r9d, x86::cl);
    }
    as.and_(x86::r8, x86::r9);
    as.not_(x86::r9);
    as.and_(x86::rdx, x86::r9);
    as.or_(x86::rdx, x86::r8);
    if (wide) {
        as.rol(x86::rdx, 32);
        as.mov(e.memory(8), x86::rdx);
    } else {
        as.mov(e.memory(4), x86::edx);
    }
}

bool is_load(B type) { return type >= B::LoadDouble && type <= B::LoadWordRight; }

} // namespace

void LiveGenerator::emit_binary_op(const BinaryOp& op, const InstructionContext& c) {
    x86::Assembler& as = *state_->as;
    Emitter e(as, c, setup_);
    const K out = op.output;
    const K a = op.operands.operands[0], b = op.operands.operands[1];
    if (is_gpr_kind(out) && register_number(out, c) == 0) return;
    if (is_low_word_fpu_kind(a) || is_low_word_fpu_kind(b) || (is_low_word_fpu_kind(out) && op.type != B::LoadWord)) {
        return fail();
    }
    if (is_high_word_kind(a) || is_high_word_kind(b) || is_high_word_kind(out)) return fail();
    // A relocated low half replaces the immediate (in r10).
    bool relocated = false;
    if (c.reloc_type != reloc::none) {
        if (c.reloc_type != reloc_lo16 || !is_immediate_kind(b) ||
            !(op.type == B::Add32 || op.type == B::Add64 || is_load(op.type))) {
            return fail();
        }
        e.relocated_value(x86::r10);
        as.movsx(x86::r10, x86::r10w);
        relocated = true;
    }
    const U ca = op.operands.conversions[0], cb = op.operands.conversions[1];
    if (!(ca == U::None || ca == U::ToU32 || ca == U::ToS64 || ca == U::ToU64) ||
        !(cb == U::None || cb == U::ToS64 || cb == U::ToU64 || cb == U::Mask5 || cb == U::Mask6)) {
        return fail();
    }
    const bool is_signed = ca == U::ToS64;

    // Operand 1 into rcx (or an immediate), operand 0 into rax.
    auto operand_b = [&]() -> asmjit::Operand {
        if (relocated) return x86::r10;
        if (is_immediate_kind(b)) return asmjit::imm(immediate(b, c));
        e.load(b, x86::rcx);
        return x86::rcx;
    };
    auto shift = [&](auto&& emit_shift) {
        asmjit::Operand count = operand_b();
        if (count.isImm()) {
            emit_shift(count.as<asmjit::Imm>());
        } else {
            if (count.as<x86::Gp>() != x86::rcx) as.mov(x86::rcx, count.as<x86::Gp>());
            emit_shift(x86::cl);
        }
    };
    auto arithmetic64 = [&](asmjit::InstId id) {
        asmjit::Operand rhs = operand_b();
        e.load(a, x86::rax);
        as.emit(id, x86::rax, rhs);
        e.store(out, x86::rax);
    };

    switch (op.type) {
    case B::Add32:
    case B::Sub32: {
        asmjit::Operand rhs = operand_b();
        e.load(a, x86::rax);
        if (rhs.isImm()) {
            as.emit(op.type == B::Add32 ? x86::Inst::kIdAdd : x86::Inst::kIdSub, x86::eax, rhs);
        } else {
            as.emit(op.type == B::Add32 ? x86::Inst::kIdAdd : x86::Inst::kIdSub, x86::eax, rhs.as<x86::Gp>().r32());
        }
        as.movsxd(x86::rax, x86::eax);
        e.store(out, x86::rax);
        return;
    }
    case B::Add64: return arithmetic64(x86::Inst::kIdAdd);
    case B::Sub64: return arithmetic64(x86::Inst::kIdSub);
    case B::And64: return arithmetic64(x86::Inst::kIdAnd);
    case B::Or64: return arithmetic64(x86::Inst::kIdOr);
    case B::Xor64: return arithmetic64(x86::Inst::kIdXor);
    case B::Nor64:
        arithmetic64(x86::Inst::kIdOr);
        as.not_(x86::rax);
        e.store(out, x86::rax);
        return;
    case B::Sll32:
    case B::Srl32:
        e.load(a, x86::rax);
        shift([&](const auto& count) {
            op.type == B::Sll32 ? as.shl(x86::eax, count) : as.shr(x86::eax, count);
        });
        as.movsxd(x86::rax, x86::eax);
        e.store(out, x86::rax);
        return;
    case B::Sra32:
        e.load(a, x86::rax);
        shift([&](const auto& count) {
            if constexpr (std::is_same_v<std::decay_t<decltype(count)>, asmjit::Imm>) {
                as.sar(x86::rax, asmjit::imm(count.value() & 31));
            } else {
                as.and_(x86::ecx, 31);
                as.sar(x86::rax, count);
            }
        });
        as.movsxd(x86::rax, x86::eax);
        e.store(out, x86::rax);
        return;
    case B::Sll64:
    case B::Srl64:
    case B::Sra64:
        e.load(a, x86::rax);
        shift([&](const auto& count) {
            if (op.type == B::Sll64) {
                as.shl(x86::rax, count);
            } else if (op.type == B::Srl64) {
                as.shr(x86::rax, count);
            } else {
                as.sar(x86::rax, count);
            }
        });
        e.store(out, x86::rax);
        return;
    case B::Equal:
    case B::NotEqual:
    case B::Less:
    case B::LessEq:
    case B::Greater:
    case B::GreaterEq: {
        asmjit::Operand rhs = operand_b();
        e.load(a, x86::rax);
        as.emit(x86::Inst::kIdCmp, x86::rax, rhs);
        switch (op.type) {
        case B::Equal: as.sete(x86::al); break;
        case B::NotEqual: as.setne(x86::al); break;
        case B::Less: is_signed ? as.setl(x86::al) : as.setb(x86::al); break;
        case B::LessEq: is_signed ? as.setle(x86::al) : as.setbe(x86::al); break;
        case B::Greater: is_signed ? as.setg(x86::al) : as.seta(x86::al); break;
        default: is_signed ? as.setge(x86::al) : as.setae(x86::al); break;
        }
        as.movzx(x86::eax, x86::al);
        e.store(out, x86::rax);
        return;
    }
    case B::AddFloat: case B::SubFloat: case B::MulFloat: case B::DivFloat: {
        static const asmjit::InstId ids[] = {x86::Inst::kIdAddss, x86::Inst::kIdSubss, x86::Inst::kIdMulss,
                                             x86::Inst::kIdDivss};
        int i = op.type == B::AddFloat ? 0 : op.type == B::SubFloat ? 1 : op.type == B::MulFloat ? 2 : 3;
        as.movss(x86::xmm0, e.slot(a));
        as.emit(ids[i], x86::xmm0, e.slot(b));
        as.movss(e.slot(out), x86::xmm0);
        return;
    }
    case B::AddDouble: case B::SubDouble: case B::MulDouble: case B::DivDouble: {
        static const asmjit::InstId ids[] = {x86::Inst::kIdAddsd, x86::Inst::kIdSubsd, x86::Inst::kIdMulsd,
                                             x86::Inst::kIdDivsd};
        int i = op.type == B::AddDouble ? 0 : op.type == B::SubDouble ? 1 : op.type == B::MulDouble ? 2 : 3;
        as.movsd(x86::xmm0, e.slot(a));
        as.emit(ids[i], x86::xmm0, e.slot(b));
        as.movsd(e.slot(out), x86::xmm0);
        return;
    }
    case B::EqualFloat: case B::EqualDouble: {
        bool dbl = op.type == B::EqualDouble;
        dbl ? as.movsd(x86::xmm0, e.slot(a)) : as.movss(x86::xmm0, e.slot(a));
        dbl ? as.ucomisd(x86::xmm0, e.slot(b)) : as.ucomiss(x86::xmm0, e.slot(b));
        as.sete(x86::al);
        as.setnp(x86::cl);  // an unordered comparison is never equal
        as.and_(x86::al, x86::cl);
        as.movzx(x86::eax, x86::al);
        e.store(out, x86::rax);
        return;
    }
    case B::LessFloat: case B::LessEqFloat: case B::LessDouble: case B::LessEqDouble: {
        // b > a and b >= a are false for unordered operands (the carry flag is set then).
        bool dbl = op.type == B::LessDouble || op.type == B::LessEqDouble;
        dbl ? as.movsd(x86::xmm0, e.slot(b)) : as.movss(x86::xmm0, e.slot(b));
        dbl ? as.ucomisd(x86::xmm0, e.slot(a)) : as.ucomiss(x86::xmm0, e.slot(a));
        (op.type == B::LessFloat || op.type == B::LessDouble) ? as.seta(x86::al) : as.setae(x86::al);
        as.movzx(x86::eax, x86::al);
        e.store(out, x86::rax);
        return;
    }
    case B::False:
        as.xor_(x86::eax, x86::eax);
        e.store(out, x86::rax);
        return;
    case B::True: return fail();
    default: break;
    }

    // Loads: address = a + b.
    const x86::Gp* offset_reg = relocated ? &x86::r10 : nullptr;
    const int64_t offset = relocated ? 0 : immediate(b, c);
    if (!relocated && !is_immediate_kind(b)) return fail();
    switch (op.type) {
    case B::LoadDouble:
        e.address(a, offset_reg, offset, 0);
        as.mov(x86::rax, e.memory(8));
        as.rol(x86::rax, 32);
        e.store(out, x86::rax);
        return;
    case B::LoadWord:
        e.address(a, offset_reg, offset, 0);
        if (is_low_word_fpu_kind(out)) {
            as.mov(x86::ecx, e.memory(4));
            e.store(out, x86::rcx);
        } else {
            as.movsxd(x86::rax, e.memory(4));
            e.store(out, x86::rax);
        }
        return;
    case B::LoadWordUnsigned:
        e.address(a, offset_reg, offset, 0);
        as.mov(x86::eax, e.memory(4));
        e.store(out, x86::rax);
        return;
    case B::LoadHalf:
    case B::LoadHalfUnsigned:
        e.address(a, offset_reg, offset, 2);
        op.type == B::LoadHalf ? as.movsx(x86::rax, e.memory(2)) : as.movzx(x86::eax, e.memory(2));
        e.store(out, x86::rax);
        return;
    case B::LoadByte:
    case B::LoadByteUnsigned:
        e.address(a, offset_reg, offset, 3);
        op.type == B::LoadByte ? as.movsx(x86::rax, e.memory(1)) : as.movzx(x86::eax, e.memory(1));
        e.store(out, x86::rax);
        return;
    case B::LoadDoubleLeft:
    case B::LoadDoubleRight:
    case B::LoadWordLeft:
    case B::LoadWordRight:
        e.address(a, offset_reg, offset, 0);
        merge_load(e, out, op.type == B::LoadDoubleLeft || op.type == B::LoadWordLeft,
                   op.type == B::LoadDoubleLeft || op.type == B::LoadDoubleRight);
        return;
    default: return fail();
    }
}

void LiveGenerator::emit_unary_op(const UnaryOp& op, const InstructionContext& c) {
    x86::Assembler& as = *state_->as;
    Emitter e(as, c, setup_);
    const K out = op.output, in = op.input;
    if (is_gpr_kind(out) && register_number(out, c) == 0) return;
    if ((is_low_word_fpu_kind(out) && is_low_word_fpu_kind(in)) || is_high_word_kind(out) || is_high_word_kind(in)) {
        return fail();
    }
    if (c.reloc_type != reloc::none) {
        // lui of a relocated address: the upper half that, with the sign-extended lower half
        // added, gives the value.
        if (op.operation != U::Lui || in != K::ImmU16 || c.reloc_type != reloc_hi16) return fail();
        e.relocated_value(x86::rax);
        as.movsx(x86::ecx, x86::ax);
        as.sub(x86::eax, x86::ecx);
        as.movsxd(x86::rax, x86::eax);
        e.store(out, x86::rax);
        return;
    }

    // Host math functions: the input in xmm0, the result in eax, rax or xmm0.
    auto call_math = [&](const void* function, bool double_input, bool wide_result) {
        double_input ? as.movsd(x86::xmm0, e.slot(in)) : as.movss(x86::xmm0, e.slot(in));
        e.call(function);
        if (!wide_result) as.mov(x86::eax, x86::eax);
        e.store(out, x86::rax);
    };

    switch (op.operation) {
    case U::None:
        // Singles move 4 bytes: in the FR = 0 mode the slot's upper half is another register.
        e.load(in, x86::rax);
        e.store(out, x86::rax);
        return;
    case U::ToS32:
    case U::ToInt32:
        if (is_low_word_fpu_kind(in) || is_single_kind(in)) {
            as.movsxd(x86::rax, e.slot(in));
        } else {
            e.load(in, x86::rax);
            as.movsxd(x86::rax, x86::eax);
        }
        e.store(out, x86::rax);
        return;
    case U::Lui:
        if (!is_immediate_kind(in)) return fail();
        as.mov(x86::rax, int64_t(int32_t(uint32_t(immediate(in, c)) << 16)));
        e.store(out, x86::rax);
        return;
    case U::NegateFloat:
    case U::AbsFloat:
        as.mov(x86::eax, e.slot(in));
        op.operation == U::NegateFloat ? as.xor_(x86::eax, 0x8000'0000u) : as.and_(x86::eax, 0x7FFF'FFFF);
        as.mov(e.slot(out), x86::eax);
        return;
    case U::NegateDouble:
    case U::AbsDouble:
        as.mov(x86::rax, e.slot(in));
        op.operation == U::NegateDouble ? as.btc(x86::rax, 63) : as.btr(x86::rax, 63);
        as.mov(e.slot(out), x86::rax);
        return;
    case U::SqrtFloat:
    case U::SqrtDouble:
    case U::ConvertSFromW:
    case U::ConvertDFromW:
    case U::ConvertSFromL:
    case U::ConvertDFromL:
    case U::ConvertDFromS:
    case U::ConvertSFromD: {
        // One instruction from the input's slot into xmm0; the output's width is its kind's.
        static const std::unordered_map<U, asmjit::InstId> instructions = {
            {U::SqrtFloat, x86::Inst::kIdSqrtss},      {U::SqrtDouble, x86::Inst::kIdSqrtsd},
            {U::ConvertSFromW, x86::Inst::kIdCvtsi2ss}, {U::ConvertDFromW, x86::Inst::kIdCvtsi2sd},
            {U::ConvertSFromL, x86::Inst::kIdCvtsi2ss}, {U::ConvertDFromL, x86::Inst::kIdCvtsi2sd},
            {U::ConvertDFromS, x86::Inst::kIdCvtss2sd}, {U::ConvertSFromD, x86::Inst::kIdCvtsd2ss},
        };
        as.emit(instructions.at(op.operation), x86::xmm0, e.slot(in));
        is_double_kind(out) ? as.movsd(e.slot(out), x86::xmm0) : as.movss(e.slot(out), x86::xmm0);
        return;
    }
    case U::TruncateWFromS:
        as.cvttss2si(x86::eax, e.slot(in));
        e.store(out, x86::rax);
        return;
    case U::TruncateWFromD:
        as.cvttsd2si(x86::eax, e.slot(in));
        e.store(out, x86::rax);
        return;
    case U::TruncateLFromS:
        as.cvttss2si(x86::rax, e.slot(in));
        e.store(out, x86::rax);
        return;
    case U::TruncateLFromD:
        as.cvttsd2si(x86::rax, e.slot(in));
        e.store(out, x86::rax);
        return;
    case U::ConvertWFromS: return call_math(reinterpret_cast<const void*>(&host_math::convert_w_s), false, false);
    case U::ConvertWFromD: return call_math(reinterpret_cast<const void*>(&host_math::convert_w_d), true, false);
    case U::ConvertLFromS: return call_math(reinterpret_cast<const void*>(&host_math::convert_l_s), false, true);
    case U::ConvertLFromD: return call_math(reinterpret_cast<const void*>(&host_math::convert_l_d), true, true);
    case U::RoundWFromS: return call_math(reinterpret_cast<const void*>(&host_math::round_w_s), false, false);
    case U::RoundWFromD: return call_math(reinterpret_cast<const void*>(&host_math::round_w_d), true, false);
    case U::CeilWFromS: return call_math(reinterpret_cast<const void*>(&host_math::ceil_w_s), false, false);
    case U::CeilWFromD: return call_math(reinterpret_cast<const void*>(&host_math::ceil_w_d), true, false);
    case U::FloorWFromS: return call_math(reinterpret_cast<const void*>(&host_math::floor_w_s), false, false);
    case U::FloorWFromD: return call_math(reinterpret_cast<const void*>(&host_math::floor_w_d), true, false);
    default:
        // ToU32, ToS64, ToU64, Mask5 and Mask6 are operand conversions, and the long-result
        // round, ceil and floor conversions are in no row.
        return fail();
    }
}

void LiveGenerator::emit_store_op(const StoreOp& op, const InstructionContext& c) {
    x86::Assembler& as = *state_->as;
    Emitter e(as, c, setup_);
    if (is_high_word_kind(op.value_input)) return fail();
    bool relocated = false;
    if (c.reloc_type != reloc::none) {
        if (c.reloc_type != reloc_lo16) return fail();
        e.relocated_value(x86::r10);
        as.movsx(x86::r10, x86::r10w);
        relocated = true;
    }
    auto address = [&](uint32_t flip) {
        if (relocated) {
            e.address(K::Rs, &x86::r10, 0, flip);
        } else {
            e.address(K::Rs, nullptr, int16_t(c.imm16), flip);
        }
    };
    // The value is read before the address is formed: r10 may hold the relocated offset, so
    // it goes to rdx first.
    auto value = [&](const x86::Gp& dst) { e.load(op.value_input, dst); };
    switch (op.type) {
    case S::StoreDouble:
    case S::StoreFloatDouble:
        value(x86::rdx);
        address(0);
        as.rol(x86::rdx, 32);
        as.mov(e.memory(8), x86::rdx);
        return;
    case S::StoreWord:
    case S::StoreFloat:
        value(x86::rdx);
        address(0);
        as.mov(e.memory(4), x86::edx);
        return;
    case S::StoreHalf:
        value(x86::rdx);
        address(2);
        as.mov(e.memory(2), x86::dx);
        return;
    case S::StoreByte:
        value(x86::rdx);
        address(3);
        as.mov(e.memory(1), x86::dl);
        return;
    case S::StoreDoubleLeft:
    case S::StoreDoubleRight:
    case S::StoreWordLeft:
    case S::StoreWordRight:
        address(0);
        value(x86::r10);
        merge_store(e, op.type == S::StoreDoubleLeft || op.type == S::StoreWordLeft,
                    op.type == S::StoreDoubleLeft || op.type == S::StoreDoubleRight);
        return;
    }
}

void LiveGenerator::emit_branch_begin(const ConditionalBranchOp& op, const InstructionContext& c) {
    LiveEmitState& s = *state_;
    x86::Assembler& as = *s.as;
    Emitter e(as, c, setup_);
    const U ca = op.operands.conversions[0], cb = op.operands.conversions[1];
    const K a = op.operands.operands[0], b = op.operands.operands[1];
    if (s.open_branch || !(ca == U::None || ca == U::ToS64) || cb != U::None || is_low_word_fpu_kind(a) ||
        is_low_word_fpu_kind(b) || is_high_word_kind(a) || is_high_word_kind(b) || c.reloc_type != reloc::none ||
        op.comparison < B::Equal || op.comparison > B::GreaterEq) {
        return fail();
    }
    const bool is_signed = ca == U::ToS64;
    e.load(a, x86::rax);
    e.load(b, x86::rcx);
    as.cmp(x86::rax, x86::rcx);
    // Jump over the block when the branch is not taken.
    asmjit::Label skip = as.newLabel();
    switch (op.comparison) {
    case B::Equal: as.jne(skip); break;
    case B::NotEqual: as.je(skip); break;
    case B::Less: is_signed ? as.jge(skip) : as.jae(skip); break;
    case B::LessEq: is_signed ? as.jg(skip) : as.ja(skip); break;
    case B::Greater: is_signed ? as.jle(skip) : as.jbe(skip); break;
    default: is_signed ? as.jl(skip) : as.jb(skip); break;
    }
    s.open_branch = skip;
}

void LiveGenerator::emit_muldiv(InstrId instruction, uint32_t rs, uint32_t rt) {
    x86::Assembler& as = *state_->as;
    InstructionContext c;
    c.rs = rs;
    c.rt = rt;
    Emitter e(as, c, setup_);
    e.load(K::Rs, x86::rax);
    e.load(K::Rt, x86::rcx);
    asmjit::Label zero = as.newLabel(), end = as.newLabel();
    switch (instruction) {
    case InstrId::mult:
    case InstrId::multu:
        if (instruction == InstrId::mult) {
            as.movsxd(x86::rax, x86::eax);
            as.movsxd(x86::rcx, x86::ecx);
        } else {
            as.mov(x86::eax, x86::eax);
            as.mov(x86::ecx, x86::ecx);
        }
        as.imul(x86::rax, x86::rcx);
        as.mov(hi_reg, x86::rax);
        as.sar(hi_reg, 32);
        as.movsxd(lo_reg, x86::eax);
        return;
    case InstrId::dmult:
    case InstrId::dmultu:
        instruction == InstrId::dmult ? as.imul(x86::rcx) : as.mul(x86::rcx);
        as.mov(lo_reg, x86::rax);
        as.mov(hi_reg, x86::rdx);
        return;
    case InstrId::div:
    case InstrId::ddiv:
        // No trap: division by zero and the one overflowing quotient give fixed results.
        if (instruction == InstrId::div) {
            as.movsxd(x86::rax, x86::eax);
            as.movsxd(x86::rcx, x86::ecx);
        } else {
            asmjit::Label not_overflow = as.newLabel();
            as.cmp(x86::rcx, -1);
            as.jne(not_overflow);
            as.mov(x86::rdx, INT64_MIN);
            as.cmp(x86::rax, x86::rdx);
            as.jne(not_overflow);
            as.mov(x86::ecx, 1);
            as.bind(not_overflow);
        }
        as.test(x86::rcx, x86::rcx);
        as.jz(zero);
        as.cqo();
        as.idiv(x86::rcx);
        if (instruction == InstrId::div) {
            as.movsxd(lo_reg, x86::eax);
            as.movsxd(hi_reg, x86::edx);
        } else {
            as.mov(lo_reg, x86::rax);
            as.mov(hi_reg, x86::rdx);
        }
        as.jmp(end);
        as.bind(zero);
        as.mov(hi_reg, x86::rax);
        as.mov(lo_reg, -1);
        as.test(x86::rax, x86::rax);
        as.jns(end);
        as.mov(lo_reg, 1);
        as.bind(end);
        return;
    case InstrId::divu:
        as.test(x86::ecx, x86::ecx);
        as.jz(zero);
        as.xor_(x86::edx, x86::edx);
        as.div(x86::ecx);
        as.movsxd(lo_reg, x86::eax);
        as.movsxd(hi_reg, x86::edx);
        as.jmp(end);
        as.bind(zero);
        as.movsxd(hi_reg, x86::eax);
        as.mov(lo_reg, -1);
        as.bind(end);
        return;
    case InstrId::ddivu:
        as.test(x86::rcx, x86::rcx);
        as.jz(zero);
        as.xor_(x86::edx, x86::edx);
        as.div(x86::rcx);
        as.mov(lo_reg, x86::rax);
        as.mov(hi_reg, x86::rdx);
        as.jmp(end);
        as.bind(zero);
        as.mov(hi_reg, x86::rax);
        as.mov(lo_reg, -1);
        as.bind(end);
        return;
    default: return;
    }
}

void LiveGenerator::emit_cop0_status_read(uint32_t reg) {
    if (reg == 0) return;
    x86::Assembler& as = *state_->as;
    as.mov(x86::rdi, context_reg);
    as.mov(x86::rax, reinterpret_cast<uint64_t>(setup_.cop0_status_read));
    as.call(x86::rax);
    as.mov(x86::qword_ptr(context_reg, gpr_offset(reg)), x86::rax);
}

void LiveGenerator::emit_cop0_status_write(uint32_t reg) {
    x86::Assembler& as = *state_->as;
    as.mov(x86::rdi, context_reg);
    reg == 0 ? as.xor_(x86::esi, x86::esi) : as.mov(x86::esi, x86::dword_ptr(context_reg, gpr_offset(reg)));
    as.mov(x86::rax, reinterpret_cast<uint64_t>(setup_.cop0_status_write));
    as.call(x86::rax);
}

void LiveGenerator::emit_fpu_control_read(uint32_t reg) {
    if (reg == 0) return;
    x86::Assembler& as = *state_->as;
    as.mov(x86::rax, reinterpret_cast<uint64_t>(&host_math::rounding_mode));
    as.call(x86::rax);
    as.movsxd(x86::rax, x86::eax);
    as.mov(x86::qword_ptr(context_reg, gpr_offset(reg)), x86::rax);
}

void LiveGenerator::emit_fpu_control_write(uint32_t reg) {
    x86::Assembler& as = *state_->as;
    reg == 0 ? as.xor_(x86::edi, x86::edi) : as.mov(x86::edi, x86::dword_ptr(context_reg, gpr_offset(reg)));
    as.mov(x86::rax, reinterpret_cast<uint64_t>(&host_math::set_rounding_mode));
    as.call(x86::rax);
}

} // namespace N64Zarnik
