// Online play's natives as they behave with no online race.
#include "ozarur/game_memory.hpp"
#include "vessik/online/game_natives.hpp"

using ozarur::GameContext;
namespace reg = ozarur::reg;

extern "C" {

int32_t online_view_mark_hook(uint8_t*, uint32_t, int32_t, int32_t flag) { return flag; }
int32_t online_marker_view_hook(uint8_t*, int32_t value) { return value; }
uint32_t marker_view_flags_hook(uint8_t*, int32_t, uint32_t flags) { return flags; }
int32_t online_break_hook(int32_t view) { return view; }
int32_t online_race_player_count_get(int32_t value) { return value; }

int32_t online_race_driving(uint8_t*, GameContext*) { return 0; }
void online_input_hook(uint8_t*, GameContext*) {}
void online_input_hook_players_update(uint8_t*, GameContext*) {}
void online_port_hook(uint8_t*, GameContext*) {}
void online_effects_hook(uint8_t*, GameContext*) {}
void online_circuit_hook_a(uint8_t*, GameContext*) {}
void online_circuit_hook_b(uint8_t*, GameContext*) {}
void online_circuit_record_hook(uint8_t*, GameContext*) {}
void online_control_record(uint8_t*, GameContext*) {}

int32_t online_engine_sound_slot(uint8_t*, GameContext* context) {
    // Two engine voices, for the first two local players' cars.
    return int32_t(context->gpr[reg::s4]) > 1 || int32_t(context->gpr[reg::a0]) > 1 ? 1 : 0;
}

void online_frame_time_override(uint8_t*, GameContext*) {}
void online_player_records_swap_in(uint8_t*, GameContext*) {}
void online_player_records_swap_back(uint8_t*, GameContext*) {}
void online_time_digits_copy(uint8_t*, GameContext*) {}
void online_view_count_hook(uint8_t*, GameContext*) {}
void online_widget_remap(uint8_t*, GameContext*) {}
void online_race_active(uint8_t*, GameContext* context) { ozarur::set_gpr32(*context, reg::v0, 0); }
int32_t online_remote_car_place(uint8_t*, GameContext* context) { return int32_t(context->gpr[reg::t2]); }
void online_start_buttons(uint8_t*, GameContext* context) {
    ozarur::set_gpr32(*context, reg::v0, uint32_t(context->gpr[reg::a0]));
}

} // extern "C"

namespace vessik::online {

void hold_game_flag(uint8_t*, GameContext*) {}
void release_game_flag(uint8_t*, GameContext*) {}
void remote_car_sounds(uint8_t*, GameContext*) {}
void clear_remote_sound_words(uint8_t*, GameContext*) {}
uint32_t engine_car_for_player(uint8_t*, int32_t, uint32_t default_car) { return default_car; }
int32_t hook_car_lane(uint8_t*, GameContext* context) { return int32_t(context->gpr[reg::t7]); }
int32_t hook_car_lane_wreck(uint8_t* rdram, GameContext* context) {
    return int8_t(ozarur::game_byte(rdram, uint32_t(context->gpr[reg::a3]) + 0x347));
}
void frame(uint8_t*, GameContext*) {}
void race_ended(uint8_t*, GameContext*) {}

} // namespace vessik::online
