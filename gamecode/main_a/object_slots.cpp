// Object slots: the 400 slots the HUD drawer walks, handed out, filled, hidden and freed.
#include "gamecode/hook_natives.hpp"
#include "main_a/hud_object_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace os = gamecode::object_slot;
namespace ho = gamecode::hud_objects;

namespace gamecode::hud_objects {

int32_t slot_alloc(uint8_t* rdram, GameContext* ctx, uint32_t handle, uint32_t image_ptr, uint32_t color_ptr, int32_t x,
                   int32_t y, int32_t width, int32_t height) {
    const int32_t n = int32_t(game_word(rdram, os::slot_count));
    int32_t i = 0;
    while (i < n && game_byte(rdram, os::address(uint32_t(i)) + os::slot_state) != os::state_free) {
        ++i;
    }
    if (i >= int32_t(os::capacity)) {
        return -1;
    }
    if (i >= n) {
        game_word(rdram, os::slot_count) = uint32_t(n + 1);
        if (int32_t(game_word(rdram, os::slot_peak)) < n + 1) {
            game_word(rdram, os::slot_peak) = uint32_t(n + 1);
        }
    }
    const uint32_t s = os::address(uint32_t(i));
    game_word(rdram, s + os::image_ptr) = image_ptr;
    game_word(rdram, s + os::color_ptr) = color_ptr;
    game_half(rdram, s + os::image_handle) = uint16_t(handle);
    game_half(rdram, s + os::x) = uint16_t(x);
    game_half(rdram, s + os::depth) = 0;
    game_byte(rdram, s + os::alpha) = 255;
    game_half(rdram, s + os::src_top) = 0;
    game_half(rdram, s + os::src_left) = 0;
    game_half(rdram, s + os::src_bottom) = uint16_t(height - 1);
    game_half(rdram, s + os::src_right) = uint16_t(width - 1);
    game_byte(rdram, s + os::slot_state) = os::state_drawn;
    game_byte(rdram, s + os::slot_flags) = 0;
    set_reg(ctx, reg::v1, uint32_t(i));
    object_slot_native_reset(rdram, ctx);
    game_half(rdram, s + os::width) = uint16_t(width);
    game_half(rdram, s + os::height) = uint16_t(height);
    game_half(rdram, s + os::y) = uint16_t(y);
    return i;
}

void slot_state_set(uint8_t* rdram, uint32_t slot, uint32_t hidden, int32_t alpha, uint32_t depth) {
    const uint32_t s = os::address(slot);
    uint8_t& state = game_byte(rdram, s + os::slot_state);
    if (state == os::state_free) {
        return;
    }
    state = hidden != 0 ? os::state_hidden : os::state_drawn;
    if (alpha >= 0) {
        game_byte(rdram, s + os::alpha) = uint8_t(alpha);
    }
    if ((depth & 0xFFFF) != 0xFFFF) {
        game_half(rdram, s + os::depth) = uint16_t(depth);
    }
}

void slot_source_set(uint8_t* rdram, uint32_t slot, int32_t top, int32_t bottom, int32_t left, int32_t right) {
    const uint32_t s = os::address(slot);
    game_half(rdram, s + os::src_top) = uint16_t(top < 0 ? 0 : top);
    game_half(rdram, s + os::src_left) = uint16_t(left < 0 ? 0 : left);
    game_half(rdram, s + os::src_bottom) = uint16_t(bottom < 0 ? int16_t(game_half(rdram, s + os::height)) - 1 : bottom);
    game_half(rdram, s + os::src_right) = uint16_t(right < 0 ? int16_t(game_half(rdram, s + os::width)) - 1 : right);
}

void slot_flag_set(uint8_t* rdram, uint32_t slot, uint8_t bit, bool on) {
    uint8_t& flags = game_byte(rdram, os::address(slot) + os::slot_flags);
    flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

} // namespace gamecode::hud_objects

namespace {

uint32_t slot_arg(const GameContext* ctx) { return a_u32(ctx, reg::a0); }
int32_t half_arg(uint32_t word) { return int16_t(word); }

} // namespace

extern "C" void object_slot_alloc_800541F8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    int32_t i = ho::slot_alloc(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2),
                               half_arg(a_u32(ctx, reg::a3)), half_arg(game_word(rdram, sp + 16)),
                               half_arg(game_word(rdram, sp + 20)), half_arg(game_word(rdram, sp + 24)));
    set_reg(ctx, reg::v0, uint32_t(i));
}

extern "C" void object_slot_fill_800541B8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    const uint32_t s = os::address(slot_arg(ctx));
    game_half(rdram, s + os::image_handle) = uint16_t(a_u32(ctx, reg::a1));
    game_word(rdram, s + os::image_ptr) = a_u32(ctx, reg::a2);
    game_word(rdram, s + os::color_ptr) = a_u32(ctx, reg::a3);
    game_half(rdram, s + os::x) = uint16_t(game_word(rdram, sp + 16));
    game_half(rdram, s + os::y) = uint16_t(game_word(rdram, sp + 20));
    game_half(rdram, s + os::width) = uint16_t(game_word(rdram, sp + 24));
    game_half(rdram, s + os::height) = uint16_t(game_word(rdram, sp + 28));
}

extern "C" void object_slot_free_80054188(uint8_t* rdram, GameContext* ctx) {
    const int32_t slot = a_s32(ctx, reg::a0);
    if (slot >= 0 && slot < int32_t(game_word(rdram, os::slot_count))) {
        game_byte(rdram, os::address(uint32_t(slot)) + os::slot_state) = os::state_free;
    }
}

extern "C" void object_slot_callback_set_800540F8(uint8_t* rdram, GameContext* ctx) {
    ho::slot_flag_set(rdram, slot_arg(ctx), os::flag_callback, a_u32(ctx, reg::a1) != 0);
}

extern "C" void object_slot_mode_set_80054140(uint8_t* rdram, GameContext* ctx) {
    ho::slot_flag_set(rdram, slot_arg(ctx), os::flag_mode, a_u32(ctx, reg::a1) != 0);
}

extern "C" void object_slot_state_set_800542E8(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, a_u32(ctx, reg::sp) + 12) = a_u32(ctx, reg::a3);   // the depth's home slot
    ho::slot_state_set(rdram, slot_arg(ctx), a_u32(ctx, reg::a1), a_s32(ctx, reg::a2), a_u32(ctx, reg::a3));
}

extern "C" void object_slot_source_set_80054348(uint8_t* rdram, GameContext* ctx) {
    ho::slot_source_set(rdram, slot_arg(ctx), half_arg(a_u32(ctx, reg::a1)), half_arg(a_u32(ctx, reg::a2)),
                        half_arg(a_u32(ctx, reg::a3)), half_arg(game_word(rdram, a_u32(ctx, reg::sp) + 16)));
}
