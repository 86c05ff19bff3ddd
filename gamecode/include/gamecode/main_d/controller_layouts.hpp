#pragma once
// Controller layouts (nine actions, each bound to a button index, per port) turned into the
// players' action masks, and the game's defaults installed once at start (default layout,
// saved settings with the globals they feed, guest profiles).
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(controller_layouts_apply_8009FEE8);  // a0 = 1: the default layout for everyone
GAMECODE_ROUTINE(game_defaults_init_800A00DC);

namespace gamecode::main_d::layouts {
inline constexpr uint32_t port_layouts = 0x80125A70;       // 9 bytes per port
inline constexpr uint32_t default_layout = 0x80125A98;
inline constexpr uint32_t button_masks = 0x800C1028;       // halfword per button index
inline constexpr uint32_t layout_changed = 0x800C1018;     // byte per port
inline constexpr uint32_t pak_settings = 0x800D5760;       // 27 bytes
inline constexpr uint8_t default_order[9] = {0, 1, 10, 7, 8, 3, 2, 6, 5};
} // namespace gamecode::main_d::layouts
