#pragma once
// The texture and palette loads of model drawing: one image record of a model bank turned into
// the standard load sequence (block or tile form, with its wrap, mirror and mask settings), the
// palette load into the upper half of texture memory, both appended at a write pointer held in
// game memory and both skipping a look-up-table mode or a palette that is already current.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Register arguments as the model drawing leaves them: s1 image record (0: nothing), s0 texture
// rectangle or 0, s3 tile-size rectangle or 0, s4 the bank's palette records or 0, s5 address of
// the write pointer. Saved registers are left as they were except s2, the routine's scratch,
// which it leaves holding the final write pointer.
GAMECODE_ROUTINE(texture_load_commands_8007825C);
GAMECODE_ROUTINE(palette_load_commands_80078190);   // a0 address of the write pointer, a1 palette record

namespace gamecode::texture_load_commands {

inline constexpr uint32_t tlut_mode = 0x8011'2490u;               // s32: 0 none, 1 RGBA16 palette
inline constexpr uint32_t palette_loaded = 0x8011'1954u;          // u32 data address
inline constexpr uint32_t palette_reload_always = 0x8002'2FDCu;   // s32

// Rectangle (four u16 in texels x 32): s0, t0, s1, t1.
inline constexpr uint32_t rect_s0 = 0, rect_t0 = 2, rect_s1 = 4, rect_t1 = 6;

} // namespace gamecode::texture_load_commands
