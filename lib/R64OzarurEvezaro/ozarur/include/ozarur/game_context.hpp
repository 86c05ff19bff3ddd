#pragma once
// The CPU context record that every game function receives, and the game-function signature.
//
// The layout is fixed: native mod libraries and code translated at load time reach the fields
// by offset, so it must never change (checked below).
#include <cstddef>
#include <cstdint>

namespace ozarur {

union FloatRegister {
    double d;
    float fl;          // the low half as a single
    uint64_t u64;
    int64_t s64;
    uint32_t u32[2];   // [0] low half, [1] high half
    int32_t s32[2];
};
static_assert(sizeof(FloatRegister) == 8);

struct GameContext {
    int64_t gpr[32];            // 32-bit values are always held sign-extended
    FloatRegister fpr[32];
    uint64_t reserved[2];       // zeroed with the record; never used
    uint32_t* odd_single_base;  // the word of odd single f1; fN lies (N - 1) * 8 bytes further on
    uint32_t status;            // coprocessor-0 status word
    uint8_t fr_mode;            // 1 while status bit 26 (FR) is set
    uint8_t padding[3];
};
static_assert(sizeof(GameContext) == 544);
static_assert(offsetof(GameContext, gpr) == 0);
static_assert(offsetof(GameContext, fpr) == 256);
static_assert(offsetof(GameContext, reserved) == 512);
static_assert(offsetof(GameContext, reserved) + 8 == 520);
static_assert(offsetof(GameContext, odd_single_base) == 528);
static_assert(offsetof(GameContext, status) == 536);
static_assert(offsetof(GameContext, fr_mode) == 540);

// MIPS register numbers.
namespace reg {
enum : int {
    zero = 0, at = 1, v0 = 2, v1 = 3, a0 = 4, a1 = 5, a2 = 6, a3 = 7,
    t0 = 8, t1 = 9, t2 = 10, t3 = 11, t4 = 12, t5 = 13, t6 = 14, t7 = 15,
    s0 = 16, s1 = 17, s2 = 18, s3 = 19, s4 = 20, s5 = 21, s6 = 22, s7 = 23,
    t8 = 24, t9 = 25, k0 = 26, k1 = 27, gp = 28, sp = 29, fp = 30, ra = 31,
};
}

inline constexpr uint32_t status_fr_bit = 0x0400'0000u;

// Every translated function, console-routine replacement and native called from game code.
using GameFunction = void(uint8_t* rdram, GameContext* context);
// A native placed at the start of a translated function: 0 lets the function go on, anything
// else makes it return at once.
using HookFunction = int32_t(uint8_t* rdram, GameContext* context);

// A zeroed record in the FR = 0 register mode.
void reset_context(GameContext& context);
// Points `odd_single_base` for the given FR mode.
void set_fr_mode(GameContext& context, bool fr);

// Odd single register fN (N odd) in the record's current FR mode.
inline uint32_t& odd_single(GameContext& context, int n) { return context.odd_single_base[(n - 1) * 2]; }

// Results and arguments.
inline uint32_t arg_u32(const GameContext& context, int r) { return uint32_t(context.gpr[r]); }
inline int32_t arg_s32(const GameContext& context, int r) { return int32_t(context.gpr[r]); }
inline void set_gpr32(GameContext& context, int r, uint32_t value) { context.gpr[r] = int64_t(int32_t(value)); }
inline void set_result(GameContext& context, uint32_t value) { set_gpr32(context, reg::v0, value); }

// The status word. Changing any bit other than FR is fatal (status 1).
void write_status_register(GameContext& context, uint32_t value);
int64_t read_status_register(const GameContext& context);

// A native that runs a game function in the middle of the game's own code keeps the caller's
// record whole: construct one of these first, read the callee's results, and the record is
// put back when it goes out of scope.
class SavedContext {
public:
    explicit SavedContext(GameContext& context) : context_(context), saved_(context) {}
    ~SavedContext() { context_ = saved_; }
    SavedContext(const SavedContext&) = delete;
    SavedContext& operator=(const SavedContext&) = delete;
    const GameContext& saved() const { return saved_; }

private:
    GameContext& context_;
    GameContext saved_;
};

// The working record of this host thread (zeroed at first use), used by the mod system's hooks.
GameContext& thread_local_context();

} // namespace ozarur
