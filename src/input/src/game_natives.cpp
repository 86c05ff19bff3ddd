// Input natives: the Controller Setup screen's hooks and the race loop's control hook, handed to
// the control hooks; the car code's pedal, rumble and light hooks, handed to the car feeds.
#include "vessik/input/game_natives.hpp"

#include "ozarur/game_memory.hpp"
#include "vessik/input/car_feeds.hpp"
#include "vessik/input/control_hooks.hpp"

using ozarur::GameContext;
using namespace vessik::input;

extern "C" {

void contact_rumble(uint8_t* rdram, GameContext* context) { on_wall_contact(rdram, context); }
void car_haptics_hook(uint8_t* rdram, GameContext* context) { on_car_step(rdram, context); }
void analog_pedals_hook(uint8_t* rdram, GameContext* context) { apply_analog_pedals(rdram, context); }

void bindings_first_player_hook(uint8_t* rdram, GameContext* context) { setup_player_records_hook(rdram, context); }
void bindings_heading_y_hook(uint8_t* rdram, GameContext* context) { setup_title_y_hook(rdram, context); }
void bindings_labels_hook(uint8_t* rdram, GameContext* context) { setup_name_table_hook(rdram, context); }
void bindings_panel_draw_hook(uint8_t* rdram, GameContext* context) { controller_setup_draw(rdram, context); }
void bindings_player_number_hook(uint8_t* rdram, GameContext* context) { setup_player_number_hook(rdram, context); }
void bindings_row_step_hook(uint8_t* rdram, GameContext* context) { setup_row_step_hook(rdram, context); }
void bindings_rows_top_hook(uint8_t* rdram, GameContext* context) { setup_rows_top_hook(rdram, context); }
void button_layout_update(uint8_t* rdram, GameContext*) { controls_frame_hook(rdram); }
int32_t controller_layout_input(uint8_t* rdram, GameContext* context) { return controller_setup_frame(rdram, context); }
void controller_layout_setup(uint8_t* rdram, GameContext* context) { controller_setup_enter(rdram, context); }
void controller_layout_view_fit(uint8_t* rdram, GameContext* context) { setup_frame_extent(rdram, context); }

void layout_close_request_take(uint8_t*, GameContext* context) {
    ozarur::set_gpr32(*context, ozarur::reg::v0, setup_exit_taken());
}

} // extern "C"
