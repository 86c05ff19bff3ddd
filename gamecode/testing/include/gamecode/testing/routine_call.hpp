#pragma once
// Calling one translated routine as its game callers do, and reading what it left.
//
//   CallResult r = GameCall(rdram, ctx, routine)
//                      .args(car, 0.5f, 2u)       // o32: a0, a1 (the float's bits), a2
//                      .reg(reg::s2, view)        // a register argument the routine's callers set
//                      .caller_word(0, list_head) // a word the caller keeps at its sp + 0
//                      .run();
//   r.v0(); r.f0(); r.v0_v1(); r.stack_word(16);
//   GameCall(rdram, ctx, float_tan_80054700).args(0.5f).run().f0();   // f12 while floats lead
//
// Arguments follow MIPS o32 as the game's compiler used it: each takes 4 or 8 bytes (8-aligned)
// of the argument area, whose first 16 bytes travel in a0 to a3 and the rest in the caller's
// stack words from sp + 16; floats and doubles go in f12 and f14 only while no integer argument
// stands before them. A 64-bit integer is two words, high first.
//
// `run` opens the caller's frame below the context's sp, calls, and puts sp back. It then checks
// the game-function convention and reports each breach through the reporter (the test fixture
// turns them into test failures): sp is back where it was, every general register holds a
// sign-extended 32-bit value, and the saved registers (s0 to s7, fp, gp, ra, f20 to f30) are as
// they were unless the call names them with `may_change`.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "ozarur/game_context.hpp"

namespace gamecode::testing {

using ozarur::GameContext;
using ozarur::GameFunction;

// One o32 argument.
struct Arg {
    enum class Kind { word, dword, single, dbl } kind;
    uint64_t bits;

    template <class T>
        requires std::is_integral_v<T> && (sizeof(T) <= 4)
    Arg(T value) : kind(Kind::word), bits(uint32_t(value)) {}
    template <class T>
        requires std::is_integral_v<T> && (sizeof(T) == 8)
    Arg(T value) : kind(Kind::dword), bits(uint64_t(value)) {}
    Arg(float value);
    Arg(double value);
};

// Register names for `may_change` and for reading results: general registers by number,
// floating-point registers from fpr_base on.
inline constexpr int fpr_base = 32;
constexpr int fpr(int n) { return fpr_base + n; }
std::string register_name(int r);

struct CallResult {
    GameContext before;   // as the routine received it
    GameContext after;    // as it left it
    uint32_t caller_sp;   // the caller's sp at the call
    uint8_t* rdram;

    uint32_t v0() const { return uint32_t(after.gpr[ozarur::reg::v0]); }
    int32_t v0_s32() const { return int32_t(v0()); }
    uint32_t v1() const { return uint32_t(after.gpr[ozarur::reg::v1]); }
    // A 64-bit result: v0 the high half, v1 the low half.
    uint64_t v0_v1() const { return (uint64_t(v0()) << 32) | v1(); }
    float f0() const { return after.fpr[0].fl; }
    double f0_double() const { return after.fpr[0].d; }
    uint32_t gpr(int r) const { return uint32_t(after.gpr[r]); }
    float single(int n) const;   // fN as a single, odd ones through the FR = 0 pairing
    // The caller's stack word at sp + offset after the call (arguments the routine wrote back).
    uint32_t stack_word(uint32_t offset) const;
    // Registers whose value the call changed, among those `run` checks (see above).
    std::vector<int> changed_saved_registers() const;
};

class GameCall {
public:
    using Reporter = std::function<void(const std::string& problem)>;

    GameCall(uint8_t* rdram, GameContext& ctx, GameFunction* routine);

    GameCall& arg(Arg value);
    GameCall& args(std::initializer_list<Arg> values);
    template <class... A>
    GameCall& args(A... values) { return args({Arg(values)...}); }
    // A register the routine's callers set outside the o32 arguments (s0-s8, t0-t9, v1...).
    GameCall& reg(int r, uint32_t value);
    // fN as a single, or the even/odd pair fN as a double.
    GameCall& freg(int n, float value);
    GameCall& dreg(int n, double value);
    // A word the caller stores in its own frame at sp + offset (its argument area, say).
    GameCall& caller_word(uint32_t offset, uint32_t value);
    // Saved registers the routine's callers expect it to change.
    GameCall& may_change(std::initializer_list<int> registers);
    // Where convention breaches go; by default they throw std::logic_error.
    GameCall& report_to(Reporter reporter);

    CallResult run();

private:
    uint8_t* rdram_;
    GameContext& ctx_;
    GameFunction* routine_;
    std::vector<Arg> args_;
    std::vector<std::pair<int, uint32_t>> regs_;
    struct FloatRegister {
        int n;
        bool single;
        uint64_t bits;
    };
    std::vector<FloatRegister> fregs_;
    std::vector<std::pair<uint32_t, uint32_t>> caller_words_;
    std::vector<int> may_change_;
    Reporter reporter_;
};

} // namespace gamecode::testing
