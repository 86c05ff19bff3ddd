// Natives of the car add-ons, car lights and surface effects: nothing of them is drawn or heard
// while they are off.
#include "vessik/cars/game_natives.hpp"

using ozarur::GameContext;

extern "C" {

void custom_surface_material(uint8_t*, GameContext*) {}
void surface_fx_forget(uint8_t*, GameContext*) {}
void wings_height_hook(uint8_t*, GameContext*) {}
void surface_fx_car_hook(uint8_t*, GameContext*) {}
void surface_fx_spray_hook(uint8_t*, GameContext*) {}
void surface_fx_mark_hook(uint8_t*, GameContext*) {}
void surface_fx_new_mark_hook(uint8_t*, GameContext*) {}
void surface_fx_start_texture_hook(uint8_t*, GameContext*) {}
void surface_fx_update_texture_hook(uint8_t*, GameContext*) {}
void surface_fx_fade_texture_hook(uint8_t*, GameContext*) {}
void surface_effect_byte_set(uint8_t*, GameContext*) {}
void wings_car_reset_hook(uint8_t*, GameContext*) {}
void car_addon_setting_hook(uint8_t*, GameContext*, uint32_t, int32_t, int32_t) {}
void ufo_engine_value_hook(uint8_t*, GameContext*) {}
void ufo_horn_save_hook(uint8_t*, GameContext*) {}
void ufo_horn_sound_hook(uint8_t*, GameContext*) {}

} // extern "C"

namespace vessik::fancy_ufo {
int32_t horn_played_hook(uint8_t*, GameContext*) { return 0; }
void race_horn_hook(uint8_t*, GameContext*) {}
void horn_button_hook(uint8_t*, GameContext*) {}
void effects_hook(uint8_t*, GameContext*) {}
void car_pick_hook(uint8_t*, GameContext*, uint32_t, int32_t, int32_t, int64_t*) {}
} // namespace vessik::fancy_ufo

namespace vessik::wings {
void gravity_hook(uint8_t*, GameContext*) {}
void drag_hook(uint8_t*, GameContext*) {}
void control_hook(uint8_t*, GameContext*) {}
void smoke_hook(uint8_t*, GameContext*) {}
} // namespace vessik::wings

namespace vessik::car_lights {
void car_hook(uint8_t*, GameContext*) {}
void flash_glow_hook(uint8_t*, GameContext*) {}
} // namespace vessik::car_lights

namespace vessik::snowfall {
void draw_hook(uint8_t*, GameContext*) {}
}

namespace vessik::surface_fx {
void prepare_track(uint8_t*, GameContext*) {}
}
