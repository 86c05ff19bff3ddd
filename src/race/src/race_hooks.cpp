// Race-rule natives of the race frame, the race set-up and the frame routine.
#include <cmath>

#include "natives_state.hpp"
#include "zarnik/game_heap.hpp"
#include "vessik/input/ports.hpp"
#include "vessik/race/input_queries.hpp"
#include "zarnik/sections.hpp"

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

using namespace vessik::race;

namespace {

constexpr uint32_t car_assets_load_vram = 0x8008C820;
constexpr uint32_t wreck_out_rule_address = 0x8010BC98;  // u8, also the explosive-car variant (2)
constexpr uint32_t border_x_address = 0x80023058;
constexpr uint32_t border_y_address = 0x8002305A;
constexpr uint32_t frame_area_address = 0x80022FE0;
constexpr uint32_t frame_area_data_address = 0x80022FE4;
constexpr uint32_t display_list_end_address = 0x80022FDC;
constexpr uint32_t frame_block_size = 0x100000;

} // namespace

extern "C" {

int32_t file_override_attach_rom(uint8_t*, GameContext*) { return 0; }
void explosive_car_blew_up(uint8_t*, GameContext*) {}
void time_sprint_tick(uint8_t*, GameContext*) {}
void race_record_write(uint8_t*, GameContext*) {}
int32_t time_sprint_checkpoint_hook(uint8_t*, GameContext*) { return 0; }
int32_t time_sprint_active_hook(uint8_t*, GameContext*) { return 0; }

void checkpoint_difficulty_hook(uint8_t* rdram, GameContext* context, int target) {
    int32_t setting = settings().checkpoint_difficulty.load();
    if (setting >= 1 && setting <= 6) {
        set_reg(context, target, uint32_t(setting - 1));
    } else {
        set_reg(context, target, uint32_t(int32_t(int8_t(game_byte(rdram, 0x8010C211)))));
    }
}

void circuit_option_hook(uint8_t* rdram, GameContext*) {
    if (int32_t(game_word(rdram, 0x8010C3E8)) != 1 || game_byte(rdram, wreck_out_rule_address) == 0) {
        return;
    }
    // Without a circuit setting the deaths option byte decides.
    game_byte(rdram, wreck_out_rule_address) = game_byte(rdram, 0x800D5771) == 2 ? 2 : 1;
}

int32_t explosive_marker_blink(uint8_t* rdram, GameContext* context) {
    // No car carries the charge while the explosive cars are off.
    game_byte(rdram, reg_u32(context, reg::a0) + 0x1A) = 0;
    return 0;
}

void time_over_clear_hook(uint8_t* rdram, GameContext*) { game_byte(rdram, 0x800E7BCE) = 0; }

void race_object_hook_clear(uint8_t* rdram, GameContext*) {
    game_word(rdram, 0x800BFC50) = 0;
    game_word(rdram, 0x800BFC54) = 0;
}

int32_t wreck_out_respawn_hook(uint8_t* rdram, GameContext* context) {
    uint32_t slot = reg_u32(context, reg::a1);
    if (reg_s32(context, reg::a0) != 2 || slot >= 8 || game_byte(rdram, wreck_out_rule_address) == 0) {
        return 0;
    }
    uint32_t body = car_body_base + car_body_size * slot;
    if (game_byte(rdram, body + 0xEA) != 1 || game_byte(rdram, body + 0x343) != 0) {
        return 0;
    }
    // A car that has already finished leaves at its first respawn without a second finish.
    uint32_t car = car_record_base + car_record_size * slot;
    game_byte(rdram, body + 0x343) = 1;
    game_byte(rdram, car + 0x648) = 0;
    game_byte(rdram, car + 0x71C) = 1;
    ozarur::SavedContext saved(*context);
    set_reg(context, reg::a0, slot);
    zarnik::find_function_by_vram(car_assets_load_vram)(rdram, context);
    return 1;
}

void attract_camera_extend(uint8_t*, GameContext*) {}
void attract_camera_skip(uint8_t*, GameContext*) {}
void look_back_hook(uint8_t*, GameContext*) {}
void wreck_glide_hook(uint8_t*, GameContext*) {}

void circuit_track_wrap_hook(uint8_t*, GameContext* context) {
    int32_t index = reg_s32(context, reg::v0) + reg_s32(context, reg::a1);
    if (index >= 14) {
        set_reg(context, reg::t9, uint32_t(reg_s32(context, reg::t9) - 2 * index + 2 * (index % 14)));
    }
}

void drone_catch_up_hook(uint8_t*, GameContext*) {}
void npc_assign_opponents(uint8_t*, GameContext*) {}
void review_background_widen(uint8_t*, GameContext*) {}
void boot_patches(uint8_t* rdram, GameContext*) { vessik::capture_car_colours(rdram); }
void test_race(uint8_t*, GameContext*) {}

void border_zero_hook(uint8_t* rdram, GameContext*) {
    NativesState& state = natives_state();
    state.saved_border_x = game_half(rdram, border_x_address);
    state.saved_border_y = game_half(rdram, border_y_address);
    game_half(rdram, border_x_address) = 0;
    game_half(rdram, border_y_address) = 0;
}

void border_restore_hook(uint8_t* rdram, GameContext*) {
    NativesState& state = natives_state();
    game_half(rdram, border_x_address) = state.saved_border_x;
    game_half(rdram, border_y_address) = state.saved_border_y;
}

void four_player_memory_setup(uint8_t* rdram, GameContext*) {
    game_word(rdram, 0x800D40B8) = 0x80250000;
    game_word(rdram, 0x800D4138) = 0x80290000;
}

void four_player_frame_setup(uint8_t* rdram, GameContext*) {
    NativesState& state = natives_state();
    if (state.frame_blocks[0] == 0) {
        state.frame_blocks[0] = zarnik::game_heap_alloc_address(rdram, frame_block_size);
        state.frame_blocks[1] = zarnik::game_heap_alloc_address(rdram, frame_block_size);
    }
    uint32_t area = game_word(rdram, frame_area_address);
    uint32_t block = state.frame_blocks[area < 0x80290000 ? 0 : 1];
    if (block != 0) {
        game_word(rdram, frame_area_data_address) = block;
    }
    game_word(rdram, display_list_end_address) = area + 0x18000;
    for (int port = 0; port < 4; port++) {
        bool present = vessik::input::is_player_port_active(port) || vessik::input::is_port_scripted(port);
        game_byte(rdram, 0x8010C150 + uint32_t(port)) = present ? uint8_t(port) : 0xFF;
        if (present && port >= 2) {
            game_byte(rdram, 0x800D4E75) |= uint8_t(1u << port);
        }
    }
}

} // extern "C"
