#pragma once
// Small helpers for translated routines that call other game routines.
//
// A translated routine keeps its own values in host locals and talks to callees only through
// the context record: arguments in a0..a3 (and stack words from sp + 16 of a frame it opens in
// game memory), results in v0 or f0. Callee-saved registers are never touched by these helpers.
#include <cstdint>

#include "ozarur/game_context.hpp"
#include "ozarur/game_memory.hpp"
#include "zarnik/sections.hpp"

namespace gamecode {

using ozarur::GameContext;
using ozarur::GameFunction;
namespace reg = ozarur::reg;

// Signed reads of game memory, widened as the game's signed byte and half-word loads widen them.
inline int32_t s8_at(uint8_t* rdram, uint32_t address) { return int8_t(ozarur::game_byte(rdram, address)); }
inline int32_t s16_at(uint8_t* rdram, uint32_t address) { return int16_t(ozarur::game_half(rdram, address)); }

inline uint32_t a_u32(const GameContext* ctx, int r) { return uint32_t(ctx->gpr[r]); }
inline int32_t a_s32(const GameContext* ctx, int r) { return int32_t(ctx->gpr[r]); }
inline void set_reg(GameContext* ctx, int r, uint32_t value) { ozarur::set_gpr32(*ctx, r, value); }
inline uint32_t v0_u32(const GameContext* ctx) { return uint32_t(ctx->gpr[reg::v0]); }

inline void set_args(GameContext* ctx, uint32_t a0) { set_reg(ctx, reg::a0, a0); }
inline void set_args(GameContext* ctx, uint32_t a0, uint32_t a1) {
    set_reg(ctx, reg::a0, a0);
    set_reg(ctx, reg::a1, a1);
}
inline void set_args(GameContext* ctx, uint32_t a0, uint32_t a1, uint32_t a2) {
    set_args(ctx, a0, a1);
    set_reg(ctx, reg::a2, a2);
}
inline void set_args(GameContext* ctx, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
    set_args(ctx, a0, a1, a2);
    set_reg(ctx, reg::a3, a3);
}

// Game addresses of routines that modules of several groups call through the lookup.
namespace routine_address {
inline constexpr uint32_t memory_copy = 0x8000'7610u;      // a0 destination, a1 source, a2 count
inline constexpr uint32_t vector_products = 0x8005'4454u;  // a0 v, a1 out, a2 m: m v
inline constexpr uint32_t matrix3_copy = 0x8005'A28Cu;     // a0 source, a1 destination
inline constexpr uint32_t object_spawn = 0x8006'01F8u;     // a0 name, a1 handle out, a2 first, a3 last bank
} // namespace routine_address

// Calls the routine registered at a game address (a computed call of the game's code).
inline void call_by_address(uint8_t* rdram, GameContext* ctx, uint32_t vram) {
    zarnik::find_function_by_vram(vram)(rdram, ctx);
}

// The same with o32 arguments in a0..a3 (stack arguments go in the caller's frame first); the
// argument registers not given keep what they hold.
inline void call_args(uint8_t* rdram, GameContext* ctx, uint32_t address) { call_by_address(rdram, ctx, address); }
inline void call_args(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t a0) {
    set_args(ctx, a0);
    call_by_address(rdram, ctx, address);
}
inline void call_args(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t a0, uint32_t a1) {
    set_args(ctx, a0, a1);
    call_by_address(rdram, ctx, address);
}
inline void call_args(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t a0, uint32_t a1, uint32_t a2) {
    set_args(ctx, a0, a1, a2);
    call_by_address(rdram, ctx, address);
}
inline void call_args(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t a0, uint32_t a1, uint32_t a2,
                      uint32_t a3) {
    set_args(ctx, a0, a1, a2, a3);
    call_by_address(rdram, ctx, address);
}

// A stack frame in game memory for the life of a scope: sp moves down by `size` bytes (a
// multiple of 8) and is put back on exit. Outgoing stack arguments go at offset 16 and on.
class GameStackFrame {
public:
    GameStackFrame(GameContext* ctx, uint32_t size) : ctx_(ctx), size_(size) {
        base_ = uint32_t(ctx->gpr[reg::sp]) - size;
        set_reg(ctx, reg::sp, base_);
    }
    ~GameStackFrame() { set_reg(ctx_, reg::sp, base_ + size_); }
    GameStackFrame(const GameStackFrame&) = delete;
    GameStackFrame& operator=(const GameStackFrame&) = delete;

    uint32_t address(uint32_t offset) const { return base_ + offset; }
    // Outgoing argument word n (n = 4 is sp + 16, the fifth argument).
    void set_stack_arg(uint8_t* rdram, int n, uint32_t value) const { ozarur::game_word(rdram, base_ + 4 * n) = value; }

private:
    GameContext* ctx_;
    uint32_t size_;
    uint32_t base_;
};

// Saved registers a routine hands its callees as register arguments (or that a native at a
// hook point reads) are kept for its own caller, as the routine's frame does in the game:
// general registers by number, floating-point fN as `fpr_register(N)`.
constexpr int fpr_register(int n) { return 32 + n; }

class SavedRegisters {
public:
    template <typename... R>
    SavedRegisters(GameContext* ctx, R... registers) : ctx_(ctx), count_(sizeof...(R)) {
        static_assert(sizeof...(R) <= max_registers);
        int i = 0;
        ((numbers_[i] = registers, values_[i] = read(registers), ++i), ...);
    }
    ~SavedRegisters() {
        for (int i = 0; i < count_; ++i) {
            if (numbers_[i] < 32) {
                ctx_->gpr[numbers_[i]] = values_[i];
            } else {
                ctx_->fpr[numbers_[i] - 32].s64 = values_[i];
            }
        }
    }
    SavedRegisters(const SavedRegisters&) = delete;
    SavedRegisters& operator=(const SavedRegisters&) = delete;

private:
    static constexpr int max_registers = 12;
    int64_t read(int r) const { return r < 32 ? ctx_->gpr[r] : ctx_->fpr[r - 32].s64; }

    GameContext* ctx_;
    int count_;
    int numbers_[max_registers] = {};
    int64_t values_[max_registers] = {};
};

// Float-to-integer conversion toward zero as the game's conversions do it. Values that do not
// fit (and NaN) give the processor's invalid-operation result, 0x7FFFFFFF.
inline int32_t trunc_to_s32(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return 0x7FFFFFFF;
    }
    return int32_t(value);
}

} // namespace gamecode
