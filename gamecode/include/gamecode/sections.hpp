#pragma once
// The translated code's section table as the runtime registers it (zarnik::register_overlays):
// section 0, the boot segment (ROM key 0x1000 at 0x80000400); section 1, the main segment
// (ROM key 0x1000000 at 0x800539E0), which the game's main thread announces after unpacking it;
// section 2, the front-end overlay (ROM key 0x1080000 at 0x803AA800), loaded while menus run.
// The tables are assembled once, on first use, from each group's routine list; the runtime
// keeps pointers into them for the life of the process.
#include "zarnik/sections.hpp"

namespace gamecode {

const zarnik::OverlayConfig& game_overlay_config();
const zarnik::OverlaysByIndex& game_overlays_by_index();

namespace sections {
inline constexpr uint32_t boot_rom = 0x1000;
inline constexpr uint32_t boot_vram = 0x80000400;
inline constexpr uint32_t boot_size = 0x18400;
inline constexpr uint32_t main_rom = 0x1000000;
inline constexpr uint32_t main_vram = 0x800539E0;
inline constexpr uint32_t main_size = 0x691D0;
inline constexpr uint32_t front_end_rom = 0x1080000;
inline constexpr uint32_t front_end_vram = 0x803AA800;
inline constexpr uint32_t front_end_size = 0x1C190;
} // namespace sections

} // namespace gamecode
