// Cheat natives while the cheats page sets nothing.
#include "vessik/options/game_natives.hpp"

using ozarur::GameContext;

namespace vessik::cheats {
int32_t no_damage_rule(uint8_t*, uint32_t) { return -1; }
} // namespace vessik::cheats

extern "C" {
void cheat_surface_kind_filter(uint8_t*, GameContext*) {}
void cheats_apply_hook(uint8_t*, GameContext*) {}
void cheat_car_lists_hook(uint8_t*, GameContext*) {}
} // extern "C"
