#pragma once
// Natives of the derived textures and font packs that the translated game code calls around
// texture_load. Off (no font correction, no dumps): nothing. They run on the game thread that
// loads the texture.
#include <cstdint>

#include "ozarur/game_context.hpp"

namespace vessik::fonts {
// texture_load first; reads display_list_head (0x80125ABC) for the dump. Off: nothing.
void dump_font_tables_hook(uint8_t* rdram, ozarur::GameContext* context);
// texture_load last, on every path. Off: nothing.
void dump_images_hook(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::fonts
