// Font and image natives of texture_load while no font pack or dump is in use.
#include "vessik/textures/game_natives.hpp"

namespace vessik::fonts {
void dump_font_tables_hook(uint8_t*, ozarur::GameContext*) {}
void dump_images_hook(uint8_t*, ozarur::GameContext*) {}
} // namespace vessik::fonts
