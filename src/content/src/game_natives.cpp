// Natives of the other games' content while none of it is imported or enabled. The first game's
// decal style, stripe and value label keep their rules for values a save may still hold.
#include <cstring>

#include "ozarur/game_memory.hpp"
#include "vessik/content/game_natives.hpp"
#include "zarnik/game_heap.hpp"

using ozarur::game_byte;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace {

constexpr int32_t corvane_decal_style = 8;
constexpr int32_t corvane_value = 8;

struct ContentNatives {
    bool decal_style_noted = false;
    bool value_label_armed = false;
    uint32_t corvane_label = 0;  // game address of the "CORVANE" text, 0 until written
};

ContentNatives& state() {
    static ContentNatives instance;
    return instance;
}

} // namespace

namespace vessik::content {
void reset_game_natives() { state() = {}; }
} // namespace vessik::content

extern "C" {

void car_shadow_polygon_hook(uint8_t*, GameContext*) {}
void stunt_box_hide_hook(uint8_t*, GameContext*) {}
int32_t score_stunt_landing(uint8_t*, GameContext*) { return 0; }
void mover_object_slot_reset(uint8_t*, GameContext*) {}
void mover_object_contacts(uint8_t*, GameContext*) {}
void mover_object_carry(uint8_t*, GameContext*) {}
void mover_object_slot_remember(uint8_t*, GameContext*) {}
void ghost_polygon_filter(uint8_t*, GameContext*) {}
void battle_hit_record(uint8_t*, GameContext*) {}
void contact_mark(uint8_t*, GameContext*) {}
void stunt_end_combo(uint8_t*, int32_t) {}
void stunt_end_combo_wreck_sequence(uint8_t*, GameContext*) {}
int32_t battle_drone_hook(uint8_t*, GameContext*) { return 0; }
void tick_movers(uint8_t*, GameContext*) {}
int32_t battle_car_skip(uint8_t*, GameContext*) { return 0; }
void battle_cars_tick(uint8_t*, GameContext*) {}
void draw_stunt_arrows(uint8_t*, GameContext*) {}
void draw_world_models(uint8_t*, GameContext*) {}
void battle_hud_setup(uint8_t*, GameContext*) {}
void battle_track_hide_hook(uint8_t*, GameContext*) {}
void battle_track_show_hook(uint8_t*, GameContext*) {}
void draw_stunt_panel(uint8_t*, GameContext*, int32_t) {}
void stunt_hud_hide_hook(uint8_t*, GameContext*) {}
void stunt_state_reset_hook(uint8_t*, GameContext*) {}

int32_t play_pellix_menu_sound(uint8_t*, GameContext*) { return 0; }
void pellix_menu_style_note(uint8_t*, GameContext*) {}
void pellix_menu_style_pulse(uint8_t*, GameContext*) {}
void pellix_menu_font_hook(uint8_t*, GameContext*) {}
void menu_art_frame_hook(uint8_t*, GameContext*) {}
void menu_art_release_hook(uint8_t*, GameContext*) {}
void pellix_menu_flag_set(uint8_t*, GameContext*, int32_t) {}

void corvane_model_name_alias_hook(uint8_t*, GameContext*) {}
void corvane_mover_sizes(uint8_t*, GameContext*) {}
void corvane_obstacle_hook(uint8_t*, GameContext*) {}
int32_t corvane_bus_step(uint8_t*, GameContext*) { return 0; }
void corvane_view_note(uint8_t*, GameContext*) {}
void model_name_replace_hook(uint8_t*, GameContext*) {}
void corvane_model_hook(uint8_t*, GameContext*) {}
int32_t corvane_contact_hook(uint8_t*, GameContext*) { return 0; }
void corvane_fall_depth_hook(uint8_t*, GameContext*) {}
void corvane_way_back_hook(uint8_t*, GameContext*) {}
void converted_track_object_hook(uint8_t*, GameContext*) {}
int32_t setup_corvane_buses(uint8_t*, GameContext*) { return 0; }

void corvane_decal_style_hook(uint8_t*, GameContext* context) {
    if (int32_t(context->gpr[reg::t0]) == corvane_decal_style) {
        state().decal_style_noted = true;
        ozarur::set_gpr32(*context, reg::t0, 1);
    }
}

void stamp_corvane_decals(uint8_t*, GameContext* context) {
    if (state().decal_style_noted) {
        state().decal_style_noted = false;
        ozarur::set_gpr32(*context, reg::v0, 0);
    }
}

void corvane_paint_style_hook(uint8_t*, GameContext*) {}

int32_t corvane_stripe_hook(uint8_t* rdram, GameContext* context) {
    ozarur::set_gpr32(*context, reg::v0, game_byte(rdram, uint32_t(context->gpr[reg::t8]) + 0x587) & 7u);
    return 1;
}

void corvane_row4_save_hook(uint8_t*, GameContext*) {}
void corvane_row4_wrap_hook(uint8_t*, GameContext*) {}

void corvane_value_arm(uint8_t*, GameContext*) { state().value_label_armed = true; }

void corvane_value_label_hook(uint8_t* rdram, GameContext* context) {
    bool armed = state().value_label_armed;
    state().value_label_armed = false;
    if (!armed || int32_t(context->gpr[reg::t3]) != corvane_value) {
        return;
    }
    if (state().corvane_label == 0) {
        state().corvane_label = zarnik::game_heap_alloc_address(rdram, 16);
        if (state().corvane_label == 0) {
            return;
        }
        char text[16] = "CORVANE";
        ozarur::copy_to_game(rdram, state().corvane_label, text, sizeof text);
    }
    ozarur::set_gpr32(*context, reg::s0, state().corvane_label);
}

void brimlow_contacts_begin(uint8_t*, GameContext*) {}
void brimlow_contact_hook(uint8_t*, GameContext*) {}
void brimlow_contacts_end(uint8_t*, GameContext*) {}
int32_t brimlow_body_contact_hook(uint8_t*, GameContext*) { return 0; }
void brimlow_wheel_air_hook(uint8_t*, GameContext*) {}
void brimlow_physics_stage_1(uint8_t*, GameContext*) {}
void brimlow_physics_stage_2(uint8_t*, GameContext*) {}
void brimlow_physics_stage_3(uint8_t*, GameContext*) {}
void brimlow_physics_stage_4(uint8_t*, GameContext*) {}
int32_t brimlow_gearbox_hook(uint8_t*, GameContext*) { return 0; }
int32_t brimlow_no_wreck_hook(uint8_t*, GameContext*) { return 0; }
void brimlow_fall_depth_hook(uint8_t*, GameContext*) {}
void brimlow_demo_respawn_hook(uint8_t*, GameContext*) {}

} // extern "C"

namespace vessik::battle {
void steer_to_pickup(uint8_t*, GameContext*) {}
void draw_icons(uint8_t*, GameContext*) {}
} // namespace vessik::battle

namespace vessik::audiopellix {
void music_command_hook(uint8_t*, GameContext*) {}
} // namespace vessik::audiopellix

namespace vessik::brimlow {
void wreck_test_hook(uint8_t*, GameContext*) {}
int32_t velocity_step(uint8_t*, GameContext*) { return 0; }
void suspension_hook(uint8_t*, GameContext*) {}
void load_hook(uint8_t*, GameContext*) {}
void tyre_force_hook(uint8_t*, GameContext*) {}
void road_hold_hook(uint8_t*, GameContext*) {}
void log_wreck_trigger(uint8_t*, GameContext*) {}
void setup_car_physics(uint8_t*, GameContext*) {}
void restore_patched_words(uint8_t*, GameContext*) {}
void respawn_advance(uint8_t*, GameContext*) {}
void respawn_point(uint8_t*, GameContext*) {}
} // namespace vessik::brimlow
