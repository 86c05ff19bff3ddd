#pragma once
// Update callbacks of HUD elements, called every frame with a0 = the element's descriptor; each
// returns v0 = 1 (keep) and changes its element only through the descriptor.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(stunt_box_update_80060E34);        // update_arg = player x 16 + kind (1: trick name)
GAMECODE_ROUTINE(bonus_time_box_update_80060F24);   // update_arg kind 1 box, 0 text; bits 4-7: moved
GAMECODE_ROUTINE(hide_on_state_update_800612C0);
GAMECODE_ROUTINE(rising_sprite_update_80061440);    // update_state: 18-byte state record

namespace gamecode::element_callbacks {

inline constexpr uint32_t game_mode = 0x8010'C0D0u;             // s32
inline constexpr uint32_t stunts_on_all_tracks = 0x8010'C200u;  // s8
inline constexpr uint32_t track_number = 0x8010'C3F0u;          // u8, 11 the stunt arena
inline constexpr uint32_t player_count = 0x8010'C3E2u;          // s16
inline constexpr uint32_t trick_scoring = 0x8024'0820u;         // u8 per player
inline constexpr uint32_t bonus_time_end = 0x8010'C3C4u;        // f32
inline constexpr uint32_t bonus_time_stop = 0x8010'C3E8u;       // s32: 2 or 3 stop the box
inline constexpr uint32_t hide_state = 0x8010'C424u;            // s8: 2 or more hides
inline constexpr uint32_t rising_sprite_palettes = 0x800C'17FCu; // 7 x u32 palette names
inline constexpr uint32_t frame_time_scale = 0x8002'3028u;      // f32

// Rising-sprite state record.
inline constexpr uint32_t sprite_x = 0x04;          // f32
inline constexpr uint32_t sprite_y = 0x08;          // f32
inline constexpr uint32_t sprite_home_x = 0x0C;     // s16
inline constexpr uint32_t sprite_wait = 0x0E;       // s8
inline constexpr uint32_t sprite_sideways = 0x0F;   // s8
inline constexpr uint32_t sprite_rising = 0x10;     // u8
inline constexpr uint32_t sprite_phase = 0x11;      // s8: 0 start, 1 wait, 2 rise

} // namespace gamecode::element_callbacks
