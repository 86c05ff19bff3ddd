// Car natives of the race rules: wheel models, paint and rims.
#include <algorithm>

#include "natives_state.hpp"

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t patched_paint_table_size = 53 * 4;

// The grey of a palette entry, by the game's grey-ramp rule: its red as an 8-bit value times
// 1.25, white from 256 up.
uint16_t grey_of(uint16_t colour) {
    int32_t red = (colour >> 8) & 0xF8;
    int32_t v = int32_t(float(red) * 1.25f);
    if (v >= 256) {
        return 0xFFFF;
    }
    return uint16_t(((v & 0xF8) << 8) | ((v << 3) & 0x7C0) | ((v >> 2) & 0x3E) | 1);
}

} // namespace

using namespace vessik::race;

extern "C" {

void rear_wheel_z_hook(uint8_t* rdram, GameContext* context) {
    uint32_t wheel = reg_u32(context, reg::a2);
    uint32_t car = reg_u32(context, reg::t2);
    if ((wheel == 2 || wheel == 3) && game_byte(rdram, car + 0x7EA) == 18) {
        context->fpr[4].fl = -5.328125f;
    }
}

void wheel_spin_clamp_hook(uint8_t* rdram, GameContext* context) {
    constexpr float limit = 2.5132742f;
    uint32_t wheel = reg_u32(context, reg::a2);
    uint32_t slot = reg_u32(context, reg::a3);
    uint32_t car = reg_u32(context, reg::t2);
    float elapsed = game_float(rdram, race_clock_address) - game_float(rdram, slot + 0x14);
    float turn = std::clamp(elapsed * game_float(rdram, car + 0x46C + 92 * wheel), -limit, limit);
    context->fpr[0].fl = game_float(rdram, slot + 0x04) + turn;
}

void second_ramp_grey_hook(uint8_t* rdram, GameContext* context) {
    uint32_t sp = reg_u32(context, reg::sp);
    if ((game_word(rdram, sp + 0xD0) & 0xFF) != 0 || (game_word(rdram, sp + 0xD4) & 0xFF) != 0) {
        return;
    }
    uint32_t palette = game_word(rdram, sp + 0xA4);
    for (uint32_t entry = 33; entry <= 63; entry++) {
        uint16_t& colour = game_half(rdram, palette + 2 * entry);
        colour = grey_of(colour);
    }
}

void wheel_display_list_patch_hook(uint8_t*, GameContext*) {}
void front_wheel_offset_hook(uint8_t*, GameContext*) {}
void wheel_texture_override_hook(uint8_t*, GameContext*) {}
void model_draw_dl_hook(uint8_t*, GameContext*) {}
void paint_table_hook(uint8_t*, GameContext* context) {
    const NativesState& state = natives_state();
    if (state.paint_table_8888 == 0) {
        return;
    }
    set_reg(context, reg::v0, state.paint_table_8888);
    set_reg(context, reg::v1, state.paint_table_5551);
    set_reg(context, reg::a0, state.paint_table_8888 + patched_paint_table_size);
}
void rim_car_remember_hook(uint8_t*, GameContext*) {}
void rim_choice_hook(uint8_t*, GameContext*) {}
void rim_choice_hook_b(uint8_t*, GameContext*) {}
void computer_car_rims_hook(uint8_t*, GameContext*) {}
void use_patched_paint_table(uint8_t*, GameContext*, int64_t* slot) {
    if (natives_state().paint_table_8888 != 0) {
        *slot = int32_t(natives_state().paint_table_8888);
    }
}
void use_patched_paint_table_5551(uint8_t*, GameContext*, int64_t* slot) {
    if (natives_state().paint_table_5551 != 0) {
        *slot = int32_t(natives_state().paint_table_5551);
    }
}
void car_paint_hook(uint8_t*, GameContext*, int32_t) {}
void car_paint_record_apply(uint8_t*, GameContext*, uint32_t, int32_t, int64_t*) {}
void car_marker_colours_hook(uint8_t*, GameContext*) {}
void respawn_first_gear_hook(uint8_t*, GameContext*) {}
void respawn_gear_hook(uint8_t*, GameContext*) {}

} // extern "C"
