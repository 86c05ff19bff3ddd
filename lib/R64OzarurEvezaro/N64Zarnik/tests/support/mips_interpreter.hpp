#pragma once
// A MIPS interpreter for tests: the reference that translated mod code is compared against.
//
// Written from the R4300's instruction definitions, not from the translator's operation tables,
// over the same CPU context record and the same game-memory byte order (words in host order,
// bytes at A ^ 3, halfwords at A ^ 2, doublewords high word first). Where the architecture
// leaves a result open or traps and the translator's design chooses a result, the interpreter
// follows that choice; each such place says so.
//
// It fetches its instructions from game memory, so the code must be loaded there.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "N64Zarnik/decoder.hpp"
#include "ozarur/game_context.hpp"

namespace N64Zarnik::test {

class MipsInterpreter {
public:
    enum class Stop { none, returned, syscall, break_, invalid, step_limit, bad_delay_slot };

    // Calls that leave MIPS code: given the call instruction's vram and its target, a native to
    // run instead (imports, runtime functions), or null to interpret the target.
    using NativeCall = std::function<ozarur::GameFunction*(uint32_t call_vram, uint32_t target)>;

    MipsInterpreter(uint8_t* rdram, ozarur::GameContext& context) : rdram_(rdram), context_(context) {}

    void set_native_call(NativeCall native_call) { native_call_ = std::move(native_call); }

    // Runs the function at `entry` until it returns to its caller (ra is set to a sentinel).
    Stop call(uint32_t entry, uint64_t max_steps = 100'000'000);

    // One step: one instruction, or a jump or branch with its delay slot.
    Stop step();

    // Registers outside the context record.
    uint64_t hi = 0, lo = 0;
    bool condition = false;       // the FPU condition flag
    uint32_t rounding_mode = 0;   // FCSR bits 0..1
    uint32_t pc = 0;
    uint32_t stop_vram = 0;       // the instruction that stopped the run
    uint64_t steps = 0;

    // Every game address a store wrote, byte by byte, since the last clear.
    std::set<uint32_t> touched;

    static constexpr uint32_t return_sentinel = 0x8FFF'FFF0u;

private:
    enum class Flow { next, jump, likely_skip, stop };
    struct Effect {
        Flow flow = Flow::next;
        uint32_t target = 0;
        ozarur::GameFunction* native = nullptr;  // for a call that leaves MIPS code
        Stop stop = Stop::none;
    };

    Effect execute(const Instruction& instruction);
    void execute_plain(const Instruction& instruction, Stop& stop);
    bool execute_cop1(const Instruction& instruction);

    // General registers: register 0 reads 0 and ignores writes.
    int64_t gpr(uint32_t n) const { return n == 0 ? 0 : context_.gpr[n]; }
    void set_gpr(uint32_t n, int64_t value) {
        if (n != 0) context_.gpr[n] = value;
    }
    void set_gpr32(uint32_t n, uint32_t value) { set_gpr(n, int64_t(int32_t(value))); }

    // FPU registers as the architecture numbers them in the current FR mode.
    uint32_t fpr_word(uint32_t n) const;
    void set_fpr_word(uint32_t n, uint32_t value);
    uint64_t fpr_dword(uint32_t n) const;
    void set_fpr_dword(uint32_t n, uint64_t value);
    float fpr_single(uint32_t n) const;
    void set_fpr_single(uint32_t n, float value);
    double fpr_double(uint32_t n) const;
    void set_fpr_double(uint32_t n, double value);

    // Memory at a 32-bit virtual address.
    uint8_t load8(uint32_t address) const;
    void store8(uint32_t address, uint8_t value);
    uint32_t load32(uint32_t address) const;
    void store32(uint32_t address, uint32_t value);
    uint64_t load64(uint32_t address) const;
    void store64(uint32_t address, uint64_t value);

    uint8_t* rdram_;
    ozarur::GameContext& context_;
    NativeCall native_call_;
};

const char* stop_name(MipsInterpreter::Stop stop);

} // namespace N64Zarnik::test
