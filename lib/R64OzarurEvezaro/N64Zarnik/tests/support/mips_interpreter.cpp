#include "support/mips_interpreter.hpp"

#include <cfenv>
#include <cmath>
#include <cstring>

#include "ozarur/game_memory.hpp"

namespace N64Zarnik::test {

namespace {

using enum InstrId;

template <typename To, typename From>
To bits(From value) {
    static_assert(sizeof(To) == sizeof(From));
    To out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

int64_t sext32(uint64_t value) { return int64_t(int32_t(uint32_t(value))); }

// The FCSR rounding field in the host's terms.
int host_rounding(uint32_t mode) {
    static const int modes[4] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
    return modes[mode & 3];
}

// Floating-point work runs in the interpreter's own rounding mode; the caller's mode (which
// translated code may have set on this thread) is put back afterwards.
class RoundingScope {
public:
    explicit RoundingScope(uint32_t mode) : saved_(std::fegetround()) { std::fesetround(host_rounding(mode)); }
    ~RoundingScope() { std::fesetround(saved_); }

private:
    int saved_;
};

// Conversions to integers whose result does not fit trap on the R4300 (unimplemented
// operation). The translator lets the host convert instead, which gives the integer-indefinite
// value (the lowest integer) for NaN and out-of-range values; so does this.
int32_t to_int32(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return int32_t(value);
}

// The condition of c.cond.fmt from its less/equal/unordered bits. The translator's design takes
// every unordered comparison as false (c.un and c.ueq behave as c.f and c.eq): the R4300 traps
// on NaN operands (invalid operation), so no defined result is lost.
template <typename T>
bool compare(T a, T b, uint32_t cond) {
    if (std::isnan(a) || std::isnan(b)) return false;
    bool less = a < b, equal = a == b;
    return ((cond & 4) && less) || ((cond & 2) && equal);
}

} // namespace

const char* stop_name(MipsInterpreter::Stop stop) {
    switch (stop) {
    case MipsInterpreter::Stop::none: return "none";
    case MipsInterpreter::Stop::returned: return "returned";
    case MipsInterpreter::Stop::syscall: return "syscall";
    case MipsInterpreter::Stop::break_: return "break";
    case MipsInterpreter::Stop::invalid: return "invalid instruction";
    case MipsInterpreter::Stop::step_limit: return "step limit";
    case MipsInterpreter::Stop::bad_delay_slot: return "jump in a delay slot";
    }
    return "?";
}

uint8_t MipsInterpreter::load8(uint32_t address) const { return ozarur::game_byte(rdram_, address); }
void MipsInterpreter::store8(uint32_t address, uint8_t value) {
    ozarur::game_byte(rdram_, address) = value;
    touched.insert(address);
}
uint32_t MipsInterpreter::load32(uint32_t address) const {
    return uint32_t(load8(address)) << 24 | uint32_t(load8(address + 1)) << 16 | uint32_t(load8(address + 2)) << 8 |
           load8(address + 3);
}
void MipsInterpreter::store32(uint32_t address, uint32_t value) {
    for (int i = 0; i < 4; i++) store8(address + i, uint8_t(value >> (24 - 8 * i)));
}
uint64_t MipsInterpreter::load64(uint32_t address) const {
    return uint64_t(load32(address)) << 32 | load32(address + 4);
}
void MipsInterpreter::store64(uint32_t address, uint64_t value) {
    store32(address, uint32_t(value >> 32));
    store32(address + 4, uint32_t(value));
}

// FR = 1: 32 independent 64-bit registers. FR = 0: odd single register N is the upper half of
// even register N - 1.
uint32_t MipsInterpreter::fpr_word(uint32_t n) const {
    if ((n & 1) == 0 || context_.fr_mode) return context_.fpr[n].u32[0];
    return context_.fpr[n - 1].u32[1];
}
void MipsInterpreter::set_fpr_word(uint32_t n, uint32_t value) {
    if ((n & 1) == 0 || context_.fr_mode) {
        context_.fpr[n].u32[0] = value;
    } else {
        context_.fpr[n - 1].u32[1] = value;
    }
}
// A doubleword access of an odd register in FR = 0 is undefined on the R4300; the translator
// uses register N's own slot, and so does this.
uint64_t MipsInterpreter::fpr_dword(uint32_t n) const { return context_.fpr[n].u64; }
void MipsInterpreter::set_fpr_dword(uint32_t n, uint64_t value) { context_.fpr[n].u64 = value; }
float MipsInterpreter::fpr_single(uint32_t n) const { return bits<float>(fpr_word(n)); }
void MipsInterpreter::set_fpr_single(uint32_t n, float value) { set_fpr_word(n, bits<uint32_t>(value)); }
double MipsInterpreter::fpr_double(uint32_t n) const { return bits<double>(fpr_dword(n)); }
void MipsInterpreter::set_fpr_double(uint32_t n, double value) { set_fpr_dword(n, bits<uint64_t>(value)); }

MipsInterpreter::Stop MipsInterpreter::call(uint32_t entry, uint64_t max_steps) {
    context_.gpr[31] = int64_t(int32_t(return_sentinel));
    pc = entry;
    for (uint64_t i = 0; i < max_steps; i++) {
        if (pc == return_sentinel) return Stop::returned;
        Stop stop = step();
        if (stop != Stop::none) return stop;
    }
    return pc == return_sentinel ? Stop::returned : Stop::step_limit;
}

MipsInterpreter::Stop MipsInterpreter::step() {
    steps++;
    Instruction instruction = decode(load32(pc), pc);
    Effect effect = execute(instruction);
    switch (effect.flow) {
    case Flow::stop:
        stop_vram = pc;
        return effect.stop;
    case Flow::next:
        pc += 4;
        return Stop::none;
    case Flow::likely_skip:
        pc += 8;
        return Stop::none;
    case Flow::jump: {
        // The delay slot runs before the jump lands; a jump inside it is undefined.
        Instruction slot = decode(load32(pc + 4), pc + 4);
        if (slot.is_branch() || slot.is_jump() || slot.id == jr || slot.id == jalr) {
            stop_vram = pc + 4;
            return Stop::bad_delay_slot;
        }
        Effect slot_effect = execute(slot);
        if (slot_effect.flow == Flow::stop) {
            stop_vram = pc + 4;
            return slot_effect.stop;
        }
        if (effect.native != nullptr) {
            effect.native(rdram_, &context_);
            pc += 8;
        } else {
            pc = effect.target;
        }
        return Stop::none;
    }
    }
    return Stop::none;
}

MipsInterpreter::Effect MipsInterpreter::execute(const Instruction& in) {
    const uint32_t rs = in.rs(), rt = in.rt();
    const int64_t x = gpr(rs), y = gpr(rt);
    Effect effect;
    auto branch = [&](bool taken, bool likely) {
        if (taken) {
            effect.flow = Flow::jump;
            effect.target = in.branch_target();
        } else if (likely) {
            effect.flow = Flow::likely_skip;  // the delay slot is nullified
        }
    };
    auto call = [&](uint32_t target) {
        effect.flow = Flow::jump;
        effect.target = target;
        if (native_call_) effect.native = native_call_(in.vram, target);
    };
    switch (in.id) {
    case j: case b: effect.flow = Flow::jump; effect.target = in.branch_target(); break;
    case jal:
        set_gpr(31, sext32(in.vram + 8));
        call(in.branch_target());
        break;
    case jr: effect.flow = Flow::jump; effect.target = uint32_t(x); break;
    case jalr:
        set_gpr(in.rd(), sext32(in.vram + 8));
        call(uint32_t(x));
        break;
    case beq: branch(x == y, false); break;
    case bne: branch(x != y, false); break;
    case blez: branch(x <= 0, false); break;
    case bgtz: branch(x > 0, false); break;
    case bltz: branch(x < 0, false); break;
    case bgez: branch(x >= 0, false); break;
    case beql: branch(x == y, true); break;
    case bnel: branch(x != y, true); break;
    case blezl: branch(x <= 0, true); break;
    case bgtzl: branch(x > 0, true); break;
    case bltzl: branch(x < 0, true); break;
    case bgezl: branch(x >= 0, true); break;
    // The link is written whether or not the branch is taken.
    case bltzal: case bgezal: case bltzall: case bgezall: {
        bool taken = (in.id == bltzal || in.id == bltzall) ? x < 0 : x >= 0;
        bool likely = in.id == bltzall || in.id == bgezall;
        set_gpr(31, sext32(in.vram + 8));
        if (taken) {
            call(in.branch_target());
        } else if (likely) {
            effect.flow = Flow::likely_skip;
        }
        break;
    }
    case bc1f: branch(!condition, false); break;
    case bc1t: branch(condition, false); break;
    case bc1fl: branch(!condition, true); break;
    case bc1tl: branch(condition, true); break;
    case syscall: effect.flow = Flow::stop; effect.stop = Stop::syscall; break;
    case break_: effect.flow = Flow::stop; effect.stop = Stop::break_; break;
    default: {
        Stop stop = Stop::none;
        execute_plain(in, stop);
        if (stop != Stop::none) {
            effect.flow = Flow::stop;
            effect.stop = stop;
        }
        break;
    }
    }
    return effect;
}

void MipsInterpreter::execute_plain(const Instruction& in, Stop& stop) {
    const uint32_t rs = in.rs(), rt = in.rt(), rd = in.rd(), sa = in.sa();
    const int64_t a = gpr(rs), b = gpr(rt);
    const uint64_t ua = uint64_t(a), ub = uint64_t(b);
    const int64_t imm = int16_t(in.imm16());
    const uint64_t immu = in.imm16();
    // Addresses are 32-bit: the processor runs in 32-bit addressing mode.
    const uint32_t address = uint32_t(ua + uint64_t(imm));

    switch (in.id) {
    case nop: case sync: break;
    // ALU. add, addi, sub, dadd, daddi and dsub trap on overflow on the R4300; the translator's
    // design gives them the wrapping results of their unsigned forms, and so does this.
    case add: case addu: set_gpr32(rd, uint32_t(ua + ub)); break;
    case sub: case subu: case negu: set_gpr32(rd, uint32_t(ua - ub)); break;
    case dadd: case daddu: set_gpr(rd, int64_t(ua + ub)); break;
    case dsub: case dsubu: set_gpr(rd, int64_t(ua - ub)); break;
    case addi: case addiu: set_gpr32(rt, uint32_t(ua + uint64_t(imm))); break;
    case daddi: case daddiu: set_gpr(rt, int64_t(ua + uint64_t(imm))); break;
    case and_: set_gpr(rd, a & b); break;
    case or_: set_gpr(rd, a | b); break;
    case xor_: set_gpr(rd, a ^ b); break;
    case nor: set_gpr(rd, ~(a | b)); break;
    case andi: set_gpr(rt, int64_t(ua & immu)); break;
    case ori: set_gpr(rt, int64_t(ua | immu)); break;
    case xori: set_gpr(rt, int64_t(ua ^ immu)); break;
    case lui: set_gpr(rt, sext32(immu << 16)); break;
    case slt: set_gpr(rd, a < b); break;
    case sltu: set_gpr(rd, ua < ub); break;
    case slti: set_gpr(rt, a < imm); break;
    case sltiu: set_gpr(rt, ua < uint64_t(imm)); break;
    // Shifts. sra and srav shift the whole 64-bit register and keep the low word, as the
    // VR4300 does (the difference shows only for registers that are not sign-extended words).
    case sll: set_gpr32(rd, uint32_t(ub) << sa); break;
    case srl: set_gpr32(rd, uint32_t(ub) >> sa); break;
    case sra: set_gpr32(rd, uint32_t(b >> sa)); break;
    case sllv: set_gpr32(rd, uint32_t(ub) << (ua & 31)); break;
    case srlv: set_gpr32(rd, uint32_t(ub) >> (ua & 31)); break;
    case srav: set_gpr32(rd, uint32_t(b >> (ua & 31))); break;
    case dsll: set_gpr(rd, int64_t(ub << sa)); break;
    case dsrl: set_gpr(rd, int64_t(ub >> sa)); break;
    case dsra: set_gpr(rd, b >> sa); break;
    case dsll32: set_gpr(rd, int64_t(ub << (sa + 32))); break;
    case dsrl32: set_gpr(rd, int64_t(ub >> (sa + 32))); break;
    case dsra32: set_gpr(rd, b >> (sa + 32)); break;
    case dsllv: set_gpr(rd, int64_t(ub << (ua & 63))); break;
    case dsrlv: set_gpr(rd, int64_t(ub >> (ua & 63))); break;
    case dsrav: set_gpr(rd, b >> (ua & 63)); break;
    // hi and lo.
    case mfhi: set_gpr(rd, int64_t(hi)); break;
    case mflo: set_gpr(rd, int64_t(lo)); break;
    case mthi: hi = ua; break;
    case mtlo: lo = ua; break;
    case mult: {
        int64_t product = int64_t(int32_t(ua)) * int64_t(int32_t(ub));
        lo = uint64_t(sext32(uint64_t(product)));
        hi = uint64_t(sext32(uint64_t(product) >> 32));
        break;
    }
    case multu: {
        uint64_t product = uint64_t(uint32_t(ua)) * uint32_t(ub);
        lo = uint64_t(sext32(product));
        hi = uint64_t(sext32(product >> 32));
        break;
    }
    case dmult: {
        __int128 product = __int128(a) * __int128(b);
        lo = uint64_t(product);
        hi = uint64_t(product >> 64);
        break;
    }
    case dmultu: {
        unsigned __int128 product = (unsigned __int128)ua * ub;
        lo = uint64_t(product);
        hi = uint64_t(product >> 64);
        break;
    }
    // Division by zero has no defined result on the R4300; the translator's design gives the
    // dividend as the remainder and -1 (or +1 for a negative signed dividend) as the quotient,
    // which is what the hardware produces. Quotient and remainder of the 32-bit forms are
    // sign-extended words.
    case div: {
        int64_t x = int32_t(ua), y = int32_t(ub);
        if (y == 0) {
            hi = uint64_t(x);
            lo = x >= 0 ? ~0ull : 1;
        } else {
            lo = uint64_t(sext32(uint64_t(x / y)));
            hi = uint64_t(sext32(uint64_t(x % y)));
        }
        break;
    }
    case divu: {
        uint32_t x = uint32_t(ua), y = uint32_t(ub);
        if (y == 0) {
            hi = uint64_t(sext32(x));
            lo = ~0ull;
        } else {
            lo = uint64_t(sext32(x / y));
            hi = uint64_t(sext32(x % y));
        }
        break;
    }
    case ddiv:
        if (b == 0) {
            hi = ua;
            lo = a >= 0 ? ~0ull : 1;
        } else if (a == INT64_MIN && b == -1) {
            // Overflow: no trap, the quotient wraps to the dividend.
            lo = ua;
            hi = 0;
        } else {
            lo = uint64_t(a / b);
            hi = uint64_t(a % b);
        }
        break;
    case ddivu:
        if (ub == 0) {
            hi = ua;
            lo = ~0ull;
        } else {
            lo = ua / ub;
            hi = ua % ub;
        }
        break;
    // Loads and stores, big-endian.
    case lb: set_gpr(rt, int8_t(load8(address))); break;
    case lbu: set_gpr(rt, load8(address)); break;
    case lh: set_gpr(rt, int16_t(uint16_t(load8(address) << 8 | load8(address + 1)))); break;
    case lhu: set_gpr(rt, uint16_t(load8(address) << 8 | load8(address + 1))); break;
    case lw: set_gpr32(rt, load32(address)); break;
    case lwu: set_gpr(rt, load32(address)); break;
    case ld: set_gpr(rt, int64_t(load64(address))); break;
    case sb: store8(address, uint8_t(ub)); break;
    case sh: store8(address, uint8_t(ub >> 8)); store8(address + 1, uint8_t(ub)); break;
    case sw: store32(address, uint32_t(ub)); break;
    case sd: store64(address, ub); break;
    // The unaligned loads fill the register from the addressed byte to the end of the aligned
    // word (left: into the most significant bytes) or from the start of the word to the
    // addressed byte (right: into the least significant bytes).
    case lwl: {
        uint32_t k = address & 3, word = load32(address & ~3u);
        uint32_t keep = k == 0 ? 0 : (1u << (8 * k)) - 1;
        set_gpr32(rt, (word << (8 * k)) | (uint32_t(ub) & keep));
        break;
    }
    case lwr: {
        uint32_t k = address & 3, word = load32(address & ~3u);
        uint32_t shift = 8 * (3 - k);
        uint32_t merged = (word >> shift) | (uint32_t(ub) & ~(0xFFFF'FFFFu >> shift));
        // A whole word is sign-extended; a partial one leaves the upper word as it was.
        if (k == 3) {
            set_gpr32(rt, merged);
        } else {
            set_gpr(rt, int64_t((ub & 0xFFFF'FFFF'0000'0000ull) | merged));
        }
        break;
    }
    case ldl: {
        uint32_t k = address & 7;
        uint64_t dword = load64(address & ~7u);
        uint64_t keep = k == 0 ? 0 : (1ull << (8 * k)) - 1;
        set_gpr(rt, int64_t((dword << (8 * k)) | (ub & keep)));
        break;
    }
    case ldr: {
        uint32_t k = address & 7, shift = 8 * (7 - k);
        uint64_t dword = load64(address & ~7u);
        set_gpr(rt, int64_t((dword >> shift) | (ub & ~(~0ull >> shift))));
        break;
    }
    case swl:
        for (uint32_t i = 0; i < 4 - (address & 3); i++) store8(address + i, uint8_t(uint32_t(ub) >> (24 - 8 * i)));
        break;
    case swr:
        for (uint32_t i = 0; i <= (address & 3); i++) store8(address - i, uint8_t(uint32_t(ub) >> (8 * i)));
        break;
    case sdl:
        for (uint32_t i = 0; i < 8 - (address & 7); i++) store8(address + i, uint8_t(ub >> (56 - 8 * i)));
        break;
    case sdr:
        for (uint32_t i = 0; i <= (address & 7); i++) store8(address - i, uint8_t(ub >> (8 * i)));
        break;
    case lwc1: set_fpr_word(rt, load32(address)); break;
    case swc1: store32(address, fpr_word(rt)); break;
    case ldc1: set_fpr_dword(rt, load64(address)); break;
    case sdc1: store64(address, fpr_dword(rt)); break;
    // Coprocessor 0: only the status register, through the runtime's own rules.
    case mfc0:
        if (rd != 12) { stop = Stop::invalid; break; }
        set_gpr(rt, ozarur::read_status_register(context_));
        break;
    case mtc0:
        if (rd != 12) { stop = Stop::invalid; break; }
        ozarur::write_status_register(context_, uint32_t(ub));
        break;
    default:
        if (!execute_cop1(in)) stop = Stop::invalid;
        break;
    }
}

bool MipsInterpreter::execute_cop1(const Instruction& in) {
    const uint32_t fs = in.fs(), ft = in.ft(), fd = in.fd(), rt = in.rt();
    switch (in.id) {
    case mfc1: set_gpr32(rt, fpr_word(fs)); return true;
    case mtc1: set_fpr_word(fs, uint32_t(gpr(rt))); return true;
    case dmfc1: set_gpr(rt, int64_t(fpr_dword(fs))); return true;
    case dmtc1: set_fpr_dword(fs, uint64_t(gpr(rt))); return true;
    // The control/status register: only the rounding field is kept and read back, as the
    // translator's design has it (the condition bit lives apart, the flags are not modelled).
    case cfc1: set_gpr(rt, fs == 31 ? int64_t(rounding_mode) : 0); return true;
    case ctc1: if (fs == 31) rounding_mode = uint32_t(gpr(rt)) & 3; return true;
    default: break;
    }
    RoundingScope rounding(rounding_mode);
    const float fa = fpr_single(fs), fb = fpr_single(ft);
    const double da = fpr_double(fs), db = fpr_double(ft);
    const uint32_t cond = in.word & 15;
    switch (in.id) {
    case add_s: set_fpr_single(fd, fa + fb); break;
    case sub_s: set_fpr_single(fd, fa - fb); break;
    case mul_s: set_fpr_single(fd, fa * fb); break;
    case div_s: set_fpr_single(fd, fa / fb); break;
    case sqrt_s: set_fpr_single(fd, std::sqrt(fa)); break;
    case abs_s: set_fpr_single(fd, std::fabs(fa)); break;
    case neg_s: set_fpr_single(fd, -fa); break;
    case mov_s: set_fpr_word(fd, fpr_word(fs)); break;
    case add_d: set_fpr_double(fd, da + db); break;
    case sub_d: set_fpr_double(fd, da - db); break;
    case mul_d: set_fpr_double(fd, da * db); break;
    case div_d: set_fpr_double(fd, da / db); break;
    case sqrt_d: set_fpr_double(fd, std::sqrt(da)); break;
    case abs_d: set_fpr_double(fd, std::fabs(da)); break;
    case neg_d: set_fpr_double(fd, -da); break;
    case mov_d: set_fpr_dword(fd, fpr_dword(fs)); break;
    // Conversions. cvt.w and cvt.l round in the current mode, which the translator's design
    // does with the host's lrint family; round.w rounds halfway cases away from zero (lround),
    // trunc, ceil and floor as their names say.
    case cvt_s_d: set_fpr_single(fd, float(da)); break;
    case cvt_d_s: set_fpr_double(fd, double(fa)); break;
    case cvt_s_w: set_fpr_single(fd, float(int32_t(fpr_word(fs)))); break;
    case cvt_d_w: set_fpr_double(fd, double(int32_t(fpr_word(fs)))); break;
    case cvt_s_l: set_fpr_single(fd, float(int64_t(fpr_dword(fs)))); break;
    case cvt_d_l: set_fpr_double(fd, double(int64_t(fpr_dword(fs)))); break;
    case cvt_w_s: set_fpr_word(fd, uint32_t(std::lrintf(fa))); break;
    case cvt_w_d: set_fpr_word(fd, uint32_t(std::lrint(da))); break;
    case cvt_l_s: set_fpr_dword(fd, uint64_t(std::llrintf(fa))); break;
    case cvt_l_d: set_fpr_dword(fd, uint64_t(std::llrint(da))); break;
    case round_w_s: set_fpr_word(fd, uint32_t(std::lroundf(fa))); break;
    case round_w_d: set_fpr_word(fd, uint32_t(std::lround(da))); break;
    case trunc_w_s: set_fpr_word(fd, uint32_t(to_int32(std::trunc(double(fa))))); break;
    case trunc_w_d: set_fpr_word(fd, uint32_t(to_int32(std::trunc(da)))); break;
    case ceil_w_s: set_fpr_word(fd, uint32_t(to_int32(std::ceil(double(fa))))); break;
    case ceil_w_d: set_fpr_word(fd, uint32_t(to_int32(std::ceil(da)))); break;
    case floor_w_s: set_fpr_word(fd, uint32_t(to_int32(std::floor(double(fa))))); break;
    case floor_w_d: set_fpr_word(fd, uint32_t(to_int32(std::floor(da)))); break;
    default:
        if (uint16_t(in.id) >= uint16_t(c_f_s) && uint16_t(in.id) <= uint16_t(c_ngt_s)) {
            condition = compare(fa, fb, cond);
        } else if (uint16_t(in.id) >= uint16_t(c_f_d) && uint16_t(in.id) <= uint16_t(c_ngt_d)) {
            condition = compare(da, db, cond);
        } else {
            return false;  // the L-result rounding instructions and anything not of the FPU
        }
        break;
    }
    return true;
}

} // namespace N64Zarnik::test
