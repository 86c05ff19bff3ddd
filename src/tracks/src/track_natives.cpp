// Natives of the track conversion support. With no added track in play the converted-track and
// scenery-fill natives have nothing to do; a few rules of the race set-up hold for the game's
// own tracks too.
#include <initializer_list>

#include "ozarur/game_memory.hpp"
#include "vessik/tracks/game_natives.hpp"

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t race_track = 0x8010C3F0;  // byte
constexpr uint32_t race_time_float = 0x8010C204;

void set_reg(GameContext* context, int r, uint32_t value) { ozarur::set_gpr32(*context, r, value); }

// Track 29 takes track 11's rules (an added track of kind 1 or 2 would too).
void track_kind(GameContext* context, int r) {
    if (int32_t(context->gpr[r]) == 29) {
        set_reg(context, r, 11);
    }
}

} // namespace

extern "C" {

int32_t converted_track_no_wreck_hook(uint8_t*, GameContext*) { return 0; }
void smooth_probe_count_set(uint8_t*, GameContext*) {}
int32_t smooth_probe_fallback(uint8_t*, GameContext*) { return 0; }
void smooth_contact_trace(uint8_t*, GameContext*) {}
void converted_surface_forget(uint8_t*, GameContext*) {}
void boost_torque_hook_a(uint8_t*, GameContext*) {}
void boost_torque_hook_b(uint8_t*, GameContext*) {}
void lod_distance_hook(uint8_t*, GameContext*) {}
void scenery_fill_perspective(uint8_t*, GameContext*) {}
void scenery_fill_projection_command(uint8_t*, GameContext*) {}
void scenery_fill_view_command(uint8_t*, GameContext*) {}
void scenery_fill_matrix_command(uint8_t*, GameContext*) {}
void scenery_fill_polygon_begin(uint8_t*, GameContext*) {}
void scenery_fill_polygon_note(uint8_t*, GameContext*) {}
void scenery_fill_polygon_draw(uint8_t*, GameContext*) {}
void scenery_fill_view_end(uint8_t*, GameContext*) {}
void scenery_fill_tree_begin(uint8_t*, GameContext*) {}
void scenery_fill_instance_begin(uint8_t*, GameContext*) {}
void scenery_fill_pop(uint8_t*, GameContext*) {}
void scenery_fill_tree_end(uint8_t*, GameContext*) {}
void scenery_fill_lod_distance(uint8_t*, GameContext*) {}
int32_t scenery_fill_instance_matrix(uint8_t*, GameContext*) { return 0; }
int32_t scenery_fill_billboard_matrix(uint8_t*, GameContext*) { return 0; }
void scenery_fill_range_begin(uint8_t*, GameContext*) {}
void scenery_fill_range_end(uint8_t*, GameContext*) {}
void converted_track_zone(uint8_t*, GameContext*) {}
void converted_track_sky_height_hook(uint8_t*, GameContext*) {}
void converted_track_stuck_hook(uint8_t*, GameContext*) {}
void converted_track_wreck_wait_hook(uint8_t*, GameContext*) {}
void converted_track_blink_hook(uint8_t*, GameContext*) {}

void added_track_backdrop_hook(uint8_t*, GameContext*) {}
void backdrop_depth_hook(uint8_t*, GameContext* context) { set_reg(context, reg::s7, 0x7FFE); }
void backdrop_enable_hook(uint8_t*, GameContext* context) { set_reg(context, reg::t8, 1); }

void map_extent_guard(uint8_t*, GameContext* context) {
    for (int r : {reg::s6, reg::s7}) {
        if (uint32_t(context->gpr[r]) == 0) set_reg(context, r, 1);
    }
}

void race_time_limit_hook(uint8_t* rdram, GameContext*) {
    if (game_byte(rdram, race_track) == 29) {
        game_float(rdram, race_time_float) = 300.0f;
    }
}

void track_map_track_check(uint8_t*, GameContext*) {}
void map_dot_track_check(uint8_t*, GameContext*) {}
void radar_frame_track_check(uint8_t*, GameContext*) {}
void radar_track_check(uint8_t*, GameContext*) {}
void added_track_number_hook(uint8_t*, GameContext*) {}
void track_choice_hook(uint8_t*, GameContext*) {}
void added_track_kind_hook(uint8_t*, GameContext* context) { track_kind(context, reg::t8); }
void added_track_kind_hook_b(uint8_t*, GameContext* context) { track_kind(context, reg::t6); }
void track_select_patches_remove(uint8_t*, GameContext*) {}
void track_select_patches_restore(uint8_t*, GameContext*) {}

} // extern "C"

namespace vessik {
void pellix_host_track_flag(uint8_t*, GameContext*) {}
void smooth_ground_probe(uint8_t*, GameContext*) {}
void smooth_log_contact(uint8_t*, GameContext*) {}
void route_network_loaded(uint8_t*, GameContext*) {}
void race_time_model(uint8_t*, GameContext*) {}
int32_t keep_arena_branch(uint8_t*, GameContext*) { return 0; }
void arena_respawn_advance(uint8_t*, GameContext*) {}
void battle_start_point(uint8_t*, GameContext*) {}
void battle_respawn_point(uint8_t*, GameContext*) {}
void battle_test_switches(uint8_t*, GameContext*) {}
void install_added_track(uint8_t*, GameContext*) {}
} // namespace vessik

namespace vessik::converted_track {
void accel_hook(uint8_t*, GameContext*) {}
void surface_drag_hook_1(uint8_t*, GameContext*) {}
void surface_drag_hook_2(uint8_t*, GameContext*) {}
} // namespace vessik::converted_track

namespace vessik::scenery_fill {
void on_viewport_camera(uint8_t*, GameContext*) {}
}

namespace vessik::track_mod {
int32_t on_checkpoint_crossing(uint8_t*, GameContext*, bool) { return 0; }
}

namespace vessik::trackpellix {
void apply_gravity(uint8_t*, uint32_t) {}
}
