#pragma once
// Fakes at game addresses: each stands in the function lookup in place of the routine there,
// records every call with the registers and the caller's stack words it was given, and then
// answers as told (a v0, an f0, or a body of the test's own).
//
//   RoutineFakes fakes;
//   FakeRoutine& play = fakes.at(0x80064908).returns(1);   // sound_effect_play
//   ... run the routine under test, which reaches 0x80064908 through call_by_address ...
//   EXPECT_EQ(play.count(), 2u);
//   EXPECT_EQ(play.call(0).a(0), 0x32u);
//   EXPECT_EQ(fakes.sequence(), (std::vector<uint32_t>{0x80064908, 0x80064908}));
//
// A fake leaves every register as it found it except the results it is told to give. When the
// RoutineFakes goes (or `restore` is called) each address gets back what was registered there
// before, so a test leaves the lookup as it found it. Only one game thread runs at a time, so
// fakes need no lock; the test reads the records once the game threads are parked.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "ozarur/game_context.hpp"

namespace gamecode::testing {

using ozarur::GameContext;
using ozarur::GameFunction;

// One call as the fake saw it.
struct RecordedCall {
    GameContext registers;
    uint32_t stack[16];   // the caller's words at sp + 0 to sp + 60

    uint32_t gpr(int r) const { return uint32_t(registers.gpr[r]); }
    // Word argument n: a0 to a3, then the stack words from sp + 16.
    uint32_t a(int n) const { return n < 4 ? gpr(ozarur::reg::a0 + n) : stack[n]; }
    float f12() const { return registers.fpr[12].fl; }
    float f14() const { return registers.fpr[14].fl; }
    uint32_t sp() const { return gpr(ozarur::reg::sp); }
};

class FakeRoutine {
public:
    using Body = std::function<void(uint8_t* rdram, GameContext* ctx)>;

    explicit FakeRoutine(uint32_t vram) : vram_(vram) {}
    uint32_t vram() const { return vram_; }

    FakeRoutine& returns(uint32_t v0);
    FakeRoutine& returns_float(float f0);
    // Runs after the call is recorded (and after the v0 or f0 it was told to give).
    FakeRoutine& does(Body body);

    std::size_t count() const { return calls_.size(); }
    const RecordedCall& call(std::size_t i) const { return calls_.at(i); }
    const RecordedCall& last() const { return calls_.at(calls_.size() - 1); }
    const std::vector<RecordedCall>& calls() const { return calls_; }

    // What the fake does when the game calls it (its trampoline calls this).
    void invoke(uint8_t* rdram, GameContext* ctx, std::vector<uint32_t>& sequence);

private:

    uint32_t vram_;
    bool gives_v0_ = false, gives_f0_ = false;
    uint32_t v0_ = 0;
    float f0_ = 0;
    Body body_;
    std::vector<RecordedCall> calls_;
};

class RoutineFakes {
public:
    RoutineFakes() = default;
    ~RoutineFakes() { restore(); }
    RoutineFakes(const RoutineFakes&) = delete;
    RoutineFakes& operator=(const RoutineFakes&) = delete;

    // The fake at this address, made on first use.
    FakeRoutine& at(uint32_t vram);
    // Addresses of the faked routines in the order they were called.
    const std::vector<uint32_t>& sequence() const { return sequence_; }
    // Puts every faked address back as it was and forgets the fakes.
    void restore();

private:
    struct Entry {
        FakeRoutine fake;
        GameFunction* previous;
        int slot;
    };
    std::deque<Entry> entries_;
    std::vector<uint32_t> sequence_;
};

} // namespace gamecode::testing
