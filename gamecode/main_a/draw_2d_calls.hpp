#pragma once
// The 2-D drawing routines as host calls with their arguments, for the routines of the game
// code that call them (the text system, the HUD objects): the translated routines are thin
// wrappers that read the registers and stack words and call these.
#include <cstdint>

#include "gamecode/frame_lists.hpp"
#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/draw_2d.hpp"

namespace gamecode::draw_2d {

// Appends one command at display_list_head.
inline void emit(uint8_t* rdram, uint32_t w0, uint32_t w1) { append_command(rdram, display_list_head, w0, w1); }

void render_mode_set(uint8_t* rdram, int32_t mode);
void render_flags_set(uint8_t* rdram, uint32_t bits);
void render_flags_clear(uint8_t* rdram, uint32_t bits);
void prim_depth_set(uint8_t* rdram, uint32_t depth);
// False when the key was already current (the routine's v0 = 2): nothing emitted.
bool render_state_set(uint8_t* rdram, uint32_t key, int32_t format, int32_t size, uint32_t palette);
void clip_rect_set(uint8_t* rdram, int32_t left, int32_t top, int32_t right, int32_t bottom);

void texture_rect_draw(uint8_t* rdram, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t s, int32_t t);
void fill_rect_draw(uint8_t* rdram, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);

uint32_t tile_mask_bits(int32_t count);

// texture_load's arguments, the halfword ones as their low 16 bits.
struct TextureLoad {
    uint32_t image = 0;
    uint32_t format = 0;
    uint32_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t s0 = 0, t0 = 0, s1 = 0, t1 = 0;
    uint32_t palette = 0;
    uint32_t region = 0;   // 0: whole-width load of rows t0..t1
};
// Runs the routine with its two hooks; returns the row count (the height the routine writes
// back over its caller's fifth argument word).
uint32_t texture_load(uint8_t* rdram, GameContext* ctx, const TextureLoad& load);

} // namespace gamecode::draw_2d
