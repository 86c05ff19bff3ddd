#include "gamecode/testing/fake_routines.hpp"

#include <array>
#include <stdexcept>
#include <utility>

#include "ozarur/game_memory.hpp"
#include "zarnik/sections.hpp"

namespace gamecode::testing {

namespace {

// The function lookup holds plain function pointers, so each fake stands behind one of a fixed
// set of trampolines, each reading its own slot.
constexpr int slot_count = 256;

struct Slot {
    FakeRoutine* fake = nullptr;
    std::vector<uint32_t>* sequence = nullptr;
};
Slot g_slots[slot_count];

template <int I>
void trampoline(uint8_t* rdram, GameContext* ctx) {
    Slot& slot = g_slots[I];
    slot.fake->invoke(rdram, ctx, *slot.sequence);
}

template <int... I>
constexpr std::array<GameFunction*, sizeof...(I)> make_trampolines(std::integer_sequence<int, I...>) {
    return {trampoline<I>...};
}
constexpr auto g_trampolines = make_trampolines(std::make_integer_sequence<int, slot_count>());

} // namespace

FakeRoutine& FakeRoutine::returns(uint32_t v0) {
    gives_v0_ = true;
    v0_ = v0;
    return *this;
}

FakeRoutine& FakeRoutine::returns_float(float f0) {
    gives_f0_ = true;
    f0_ = f0;
    return *this;
}

FakeRoutine& FakeRoutine::does(Body body) {
    body_ = std::move(body);
    return *this;
}

void FakeRoutine::invoke(uint8_t* rdram, GameContext* ctx, std::vector<uint32_t>& sequence) {
    RecordedCall call{*ctx, {}};
    uint32_t sp = uint32_t(ctx->gpr[ozarur::reg::sp]);
    // A host caller may call with no game stack at all; there are no stack words to see then.
    if (sp >= ozarur::game_memory_base_address && sp - ozarur::game_memory_base_address <= ozarur::game_memory_usable_size - 64) {
        for (uint32_t i = 0; i < 16; ++i) {
            call.stack[i] = ozarur::game_word(rdram, sp + 4 * i);
        }
    }
    calls_.push_back(call);
    sequence.push_back(vram_);
    if (gives_v0_) {
        ozarur::set_gpr32(*ctx, ozarur::reg::v0, v0_);
    }
    if (gives_f0_) {
        ctx->fpr[0].fl = f0_;
    }
    if (body_) {
        body_(rdram, ctx);
    }
}

FakeRoutine& RoutineFakes::at(uint32_t vram) {
    for (Entry& e : entries_) {
        if (e.fake.vram() == vram) {
            return e.fake;
        }
    }
    int slot = 0;
    while (slot < slot_count && g_slots[slot].fake != nullptr) {
        ++slot;
    }
    if (slot == slot_count) {
        throw std::length_error("more fakes at once than there are trampolines");
    }
    Entry& e = entries_.emplace_back(Entry{FakeRoutine(vram), zarnik::try_find_function_by_vram(vram), slot});
    g_slots[slot] = {&e.fake, &sequence_};
    zarnik::register_function_at_vram(vram, g_trampolines[slot]);
    return e.fake;
}

void RoutineFakes::restore() {
    for (Entry& e : entries_) {
        zarnik::register_function_at_vram(e.fake.vram(), e.previous);
        g_slots[e.slot] = {};
    }
    entries_.clear();
    sequence_.clear();
}

} // namespace gamecode::testing
