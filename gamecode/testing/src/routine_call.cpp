#include "gamecode/testing/routine_call.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <stdexcept>

#include "ozarur/game_memory.hpp"

namespace gamecode::testing {

namespace reg = ozarur::reg;

namespace {

constexpr int saved_gprs[] = {reg::s0, reg::s1, reg::s2, reg::s3, reg::s4, reg::s5,
                              reg::s6, reg::s7, reg::gp, reg::fp, reg::ra};
constexpr int saved_fprs[] = {20, 22, 24, 26, 28, 30};

void set_single(GameContext& ctx, int n, uint32_t bits) {
    if (n % 2 == 0 || ctx.fr_mode) {
        ctx.fpr[n].u32[0] = bits;
    } else {
        ctx.fpr[n - 1].u32[1] = bits;
    }
}

} // namespace

Arg::Arg(float value) : kind(Kind::single), bits(std::bit_cast<uint32_t>(value)) {}
Arg::Arg(double value) : kind(Kind::dbl), bits(std::bit_cast<uint64_t>(value)) {}

std::string register_name(int r) {
    static const char* const names[32] = {"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2",
                                          "t3",   "t4", "t5", "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5",
                                          "s6",   "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra"};
    if (r >= 0 && r < 32) {
        return names[r];
    }
    return "f" + std::to_string(r - fpr_base);
}

float CallResult::single(int n) const {
    if (n % 2 == 0 || after.fr_mode) {
        return after.fpr[n].fl;
    }
    return std::bit_cast<float>(after.fpr[n - 1].u32[1]);
}

uint32_t CallResult::stack_word(uint32_t offset) const { return ozarur::game_word(rdram, caller_sp + offset); }

std::vector<int> CallResult::changed_saved_registers() const {
    std::vector<int> changed;
    for (int r : saved_gprs) {
        if (before.gpr[r] != after.gpr[r]) {
            changed.push_back(r);
        }
    }
    for (int n : saved_fprs) {
        if (before.fpr[n].u64 != after.fpr[n].u64) {
            changed.push_back(fpr(n));
        }
    }
    return changed;
}

GameCall::GameCall(uint8_t* rdram, GameContext& ctx, GameFunction* routine)
    : rdram_(rdram), ctx_(ctx), routine_(routine),
      reporter_([](const std::string& problem) { throw std::logic_error(problem); }) {}

GameCall& GameCall::arg(Arg value) {
    args_.push_back(value);
    return *this;
}

GameCall& GameCall::args(std::initializer_list<Arg> values) {
    args_.insert(args_.end(), values.begin(), values.end());
    return *this;
}

GameCall& GameCall::reg(int r, uint32_t value) {
    regs_.emplace_back(r, value);
    return *this;
}

GameCall& GameCall::freg(int n, float value) {
    fregs_.push_back({n, true, std::bit_cast<uint32_t>(value)});
    return *this;
}

GameCall& GameCall::dreg(int n, double value) {
    fregs_.push_back({n, false, std::bit_cast<uint64_t>(value)});
    return *this;
}

GameCall& GameCall::caller_word(uint32_t offset, uint32_t value) {
    caller_words_.emplace_back(offset, value);
    return *this;
}

GameCall& GameCall::may_change(std::initializer_list<int> registers) {
    may_change_.insert(may_change_.end(), registers.begin(), registers.end());
    return *this;
}

GameCall& GameCall::report_to(Reporter reporter) {
    reporter_ = std::move(reporter);
    return *this;
}

CallResult GameCall::run() {
    // Lay the arguments out in the o32 argument area: (offset in bytes, word) pairs.
    std::vector<std::pair<uint32_t, uint32_t>> area;
    uint32_t offset = 0;
    int float_registers = 0;
    bool floats_lead = true;
    for (const Arg& a : args_) {
        bool wide = a.kind == Arg::Kind::dword || a.kind == Arg::Kind::dbl;
        bool floating = a.kind == Arg::Kind::single || a.kind == Arg::Kind::dbl;
        if (wide) {
            offset = (offset + 7) & ~7u;
        }
        if (floating && floats_lead && float_registers < 2) {
            int n = 12 + 2 * float_registers++;
            if (a.kind == Arg::Kind::dbl) {
                ctx_.fpr[n].u64 = a.bits;
            } else {
                set_single(ctx_, n, uint32_t(a.bits));
            }
        } else if (wide) {
            area.emplace_back(offset, uint32_t(a.bits >> 32));
            area.emplace_back(offset + 4, uint32_t(a.bits));
        } else {
            area.emplace_back(offset, uint32_t(a.bits));
        }
        floats_lead = floats_lead && floating;
        offset += wide ? 8 : 4;
    }

    uint32_t frame = std::max(offset, 16u);
    for (auto [at, value] : caller_words_) {
        frame = std::max(frame, at + 4);
    }
    frame = (frame + 7) & ~7u;
    uint32_t entry_sp = uint32_t(ctx_.gpr[reg::sp]);
    uint32_t sp = entry_sp - frame;
    ozarur::set_gpr32(ctx_, reg::sp, sp);
    for (auto [at, value] : caller_words_) {
        ozarur::game_word(rdram_, sp + at) = value;
    }
    for (auto [at, value] : area) {
        if (at < 16) {
            ozarur::set_gpr32(ctx_, reg::a0 + int(at / 4), value);
        } else {
            ozarur::game_word(rdram_, sp + at) = value;
        }
    }
    for (auto [r, value] : regs_) {
        ozarur::set_gpr32(ctx_, r, value);
    }
    for (const FloatRegister& f : fregs_) {
        if (f.single) {
            set_single(ctx_, f.n, uint32_t(f.bits));
        } else {
            ctx_.fpr[f.n].u64 = f.bits;
        }
    }

    CallResult result{ctx_, ctx_, sp, rdram_};
    routine_(rdram_, &ctx_);
    result.after = ctx_;

    if (uint32_t(ctx_.gpr[reg::sp]) != sp) {
        char text[96];
        std::snprintf(text, sizeof text, "sp is 0x%08X after the call, not 0x%08X where the caller had it",
                      uint32_t(ctx_.gpr[reg::sp]), sp);
        reporter_(text);
    }
    for (int r = 0; r < 32; ++r) {
        if (ctx_.gpr[r] != int64_t(int32_t(ctx_.gpr[r]))) {
            reporter_(register_name(r) + " holds a value that is not a sign-extended 32-bit value");
        }
    }
    for (int r : result.changed_saved_registers()) {
        if (std::find(may_change_.begin(), may_change_.end(), r) == may_change_.end()) {
            reporter_(register_name(r) + " changed, and the call does not say it may");
        }
    }
    ozarur::set_gpr32(ctx_, reg::sp, entry_sp);
    return result;
}

} // namespace gamecode::testing
