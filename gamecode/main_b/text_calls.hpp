#pragma once
// The text routines as host calls with their arguments, shared by the text modules.
#include <cstdint>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_b/text.hpp"

namespace gamecode::text {

// text_state_reset over the seven given places.
void state_reset(uint8_t* rdram, uint32_t colors_at, uint32_t level_at, uint32_t x_at, uint32_t y_at, uint32_t font_at,
                 uint32_t line_gap_at, uint32_t spacing_at);
void color_set(uint8_t* rdram, int32_t which, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
void style_set(uint8_t* rdram, GameContext* ctx, int32_t style);

int32_t byte_length(uint8_t* rdram, uint32_t text, int32_t limit);
int32_t measure(uint8_t* rdram, uint32_t text, int32_t limit);
void draw_now(uint8_t* rdram, GameContext* ctx, uint32_t text, int32_t byte_limit);
void draw_string(uint8_t* rdram, GameContext* ctx, uint32_t text, int32_t limit);
void draw(uint8_t* rdram, GameContext* ctx, int32_t x, int32_t y, uint32_t text);
// The recording branch of text_draw_string.
void record(uint8_t* rdram, GameContext* ctx, uint32_t text, int32_t limit);

} // namespace gamecode::text
