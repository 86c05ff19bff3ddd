// A frame's drawing step: the frame's lights, every view, the switch to flat drawing over the
// whole screen, and the HUD widget list between the HUD layout's hooks.
#include "gamecode/main_b/model_drawing.hpp"

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/views.hpp"
#include "main_a/float_calls.hpp"
#include "main_b/draw_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using namespace gamecode::draw_calls;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace vr = gamecode::view_record;
namespace vd = gamecode::view_drawing;
namespace fd = gamecode::frame_drawing;

namespace {

constexpr uint32_t view_draw_routine = 0x8007'C624u;
constexpr uint32_t hud_clip_set = 0x8005'8AFCu;
constexpr uint32_t hud_depth_set = 0x8005'8A9Cu;
constexpr uint32_t hud_mode_set = 0x8005'5E50u;
constexpr uint32_t hud_mode_clear = 0x8005'8828u;
constexpr uint32_t hud_alpha_set = 0x8005'87D0u;
constexpr uint32_t hud_palette_load = 0x8005'858Cu;
constexpr uint32_t hud_texture_band_load = 0x8005'5F78u;
constexpr uint32_t hud_texture_band_draw = 0x8005'5000u;
constexpr uint32_t hud_fill_rect = 0x8005'88DCu;

uint8_t unsigned_byte(float value) { return uint8_t(trunc_to_s32(value)); }

// The frame's light record from the scene's lights: level 1 ambient only, 2 one light, 3 two.
void set_lights(uint8_t* rdram, int32_t level) {
    if (level <= 0) {
        emit(rdram, 0xD9FD'FFFFu, 0);
        game_byte(rdram, fd::lighting_flag) = 0;
        return;
    }
    if (level > 3) {
        return;
    }
    const uint32_t view0 = vr::address(0);
    const float a = 255.0f * game_float(rdram, view0 + vr::ambient_level);
    for (uint32_t k = 0; k < 3; ++k) {
        uint8_t c = unsigned_byte(a * game_float(rdram, view0 + vr::ambient_color + 4 * k));
        game_byte(rdram, fd::frame_lights + k) = c;
        game_byte(rdram, fd::frame_lights + 4 + k) = c;
    }
    auto set_light = [&](uint32_t light, uint32_t scene_direction, bool black) {
        for (uint32_t k = 0; k < 3; ++k) {
            uint8_t c = black ? 0 : unsigned_byte(255.0f * game_float(rdram, scene_direction + 12 + 4 * k));
            game_byte(rdram, light + k) = c;
            game_byte(rdram, light + 4 + k) = c;
            if (!black) {
                game_byte(rdram, light + 8 + k) = uint8_t(trunc_to_s32(100.0f * game_float(rdram, scene_direction + 4 * k)));
            }
        }
    };
    set_light(fd::frame_lights + 8, fd::scene_lights + 0x08, level == 1);
    emit(rdram, 0xD9FF'FFFFu, 0x0002'0000u);
    if (level == 3) {
        set_light(fd::frame_lights + 0x18, fd::scene_lights + 0x24, false);
        emit(rdram, 0xDB02'0000u, 48);
        emit(rdram, 0xDC08'060Au, fd::frame_lights + 8);
        emit(rdram, 0xDC08'090Au, fd::frame_lights + 0x18);
        emit(rdram, 0xDC08'0C0Au, fd::frame_lights);
    } else {
        emit(rdram, 0xDB02'0000u, 24);
        emit(rdram, 0xDC08'060Au, fd::frame_lights + 8);
        emit(rdram, 0xDC08'090Au, fd::frame_lights);
    }
    game_byte(rdram, fd::lighting_flag) = 1;
}

void palette_load(uint8_t* rdram, GameContext* ctx, uint32_t palette, uint32_t format, uint32_t size) {
    call_args(rdram, ctx, hud_palette_load, palette, format, size, 0);
}

void draw_image_widget(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t w, int32_t x, int32_t y) {
    const uint32_t image = game_word(rdram, w + fd::widget_image);
    const int32_t width = game_half(rdram, image + 0x10), height = game_half(rdram, image + 0x12);
    const uint32_t size = game_byte(rdram, image + 0x14), format = game_byte(rdram, image + 0x15);
    // Rows per texture load.
    uint32_t rows = game_half(rdram, fd::rows_per_load + 2 * (uint32_t(width) >> (4 - size)));
    if (format == 2 || format == 5) {
        rows >>= 1;
    }
    uint32_t slow = 0;
    if (rows < 2 || width % (16 >> size) != 0) {
        // An image of width 0 would divide by zero here: it has nothing to draw.
        if (width == 0) {
            return;
        }
        rows = uint32_t((size == 0 ? 4096 : size == 3 ? 1024 : 2048) / width);
        slow = 1;
    }
    const int32_t first_row = s16_at(rdram, w + fd::widget_first_row), first_column = s16_at(rdram, w + fd::widget_first_column);
    const int32_t row_count = s16_at(rdram, w + fd::widget_last_row) - first_row + 1;
    const int32_t column_count = s16_at(rdram, w + fd::widget_last_column) - first_column + 1;
    const bool top_down = game_byte(rdram, w + fd::widget_flags) & 0x08;
    call_args(rdram, ctx, top_down ? hud_mode_clear : hud_mode_set, 8);
    const uint32_t alpha = game_byte(rdram, w + fd::widget_alpha);
    if (alpha == 255) {
        call_args(rdram, ctx, hud_mode_clear, 32);
    } else {
        call_args(rdram, ctx, hud_alpha_set, alpha);
    }

    const uint32_t palette = game_word(rdram, w + fd::widget_word0);
    const uint32_t bank = game_half(rdram, w + fd::widget_bank) >> 10;
    const uint32_t selector = game_half(rdram, image + 0x16);
    if (palette != 0) {
        palette_load(rdram, ctx, game_word(rdram, palette + 0x14), format, size);
    } else if (selector & 0x8000) {
        if (format == 3) {
            game_byte(rdram, fd::alpha_palette + 3) = uint8_t(alpha);
            palette_load(rdram, ctx, fd::alpha_palette, format, size);
        } else if (format != 0 && game_word(rdram, vd::palette_banks + 8 * bank + 4) != 0) {
            palette_load(rdram, ctx, game_word(rdram, game_word(rdram, vd::palette_banks + 8 * bank) + 0x14), format, size);
        }
    } else {
        palette_load(rdram, ctx, game_word(rdram, game_word(rdram, vd::palette_banks + 8 * bank) + 24 * selector + 0x14), format, size);
    }

    if (s16_at(rdram, w + fd::widget_last_row) >= height) {
        game_half(rdram, w + fd::widget_last_row) = uint16_t(height - 1);
    }
    const int32_t last = s16_at(rdram, w + fd::widget_last_row);
    int32_t first = first_row > 0 ? first_row : 0;
    const int32_t band = int32_t(rows) < row_count ? int32_t(rows) : row_count;
    // Bands up to and including the last row (the game's loop could leave that row out).
    for (int32_t screen_y = y; first <= last && band > 0;) {
        const int32_t end = first + band - 1 < last ? first + band - 1 : last;
        const int32_t count = end - first + 1;
        const int32_t texture_first = top_down ? first : height - first - count;
        const int32_t texture_last = top_down ? first + count - 1 : height - first - 1;
        const int32_t stack[7] = {height, 0, texture_first, column_count - 1, texture_last, 0, int32_t(slow)};
        for (int k = 0; k < 7; ++k) {
            frame.set_stack_arg(rdram, 4 + k, uint32_t(stack[k]));
        }
        call_args(rdram, ctx, hud_texture_band_load, game_word(rdram, image + 0x18), format, size, uint32_t(width));
        frame.set_stack_arg(rdram, 4, uint32_t(first_column));
        frame.set_stack_arg(rdram, 5, uint32_t(texture_first));
        call_args(rdram, ctx, hud_texture_band_draw, uint32_t(x), uint32_t(screen_y), uint32_t(x + column_count - 1),
                  uint32_t(screen_y + count - 1));
        first = end + 1;
        screen_y += count;
    }
}

void draw_widget(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t w) {
    set_reg(ctx, reg::t7, uint32_t(s8_at(rdram, w + fd::widget_hidden)));
    set_reg(ctx, reg::fp, w);
    hud_widget(rdram, ctx);
    if (a_u32(ctx, reg::t7) != 0) {
        return;
    }
    const uint32_t flags = game_byte(rdram, w + fd::widget_flags);
    const uint32_t routine = game_word(rdram, w + fd::widget_image);
    if (flags & 0x80) {
        if (routine != 0) {
            call_args(rdram, ctx, routine, game_word(rdram, w + fd::widget_word0));
        }
        return;
    }
    const int32_t x = s16_at(rdram, w + fd::widget_x), y = s16_at(rdram, w + fd::widget_y);
    const int32_t width = s16_at(rdram, w + fd::widget_width), height = s16_at(rdram, w + fd::widget_height);
    call_args(rdram, ctx, hud_clip_set, uint32_t(x), uint32_t(y), uint32_t(x + width - 1), uint32_t(y + height - 1));
    const uint32_t depth = game_half(rdram, w + fd::widget_depth);
    if (depth != 0) {
        call_args(rdram, ctx, hud_depth_set, depth);
    } else {
        call_args(rdram, ctx, hud_mode_clear, 16);
    }
    call_args(rdram, ctx, (flags & 0x04) ? hud_mode_set : hud_mode_clear, 4);
    if (width == 0 || height == 0) {
        return;
    }
    if (routine == 0) {
        call_args(rdram, ctx, game_byte(rdram, w + fd::widget_alpha) == 255 ? hud_mode_clear : hud_mode_set, 32);
        frame.set_stack_arg(rdram, 4, game_word(rdram, w + fd::widget_word0));
        call_args(rdram, ctx, hud_fill_rect, uint32_t(x), uint32_t(y), uint32_t(x + width), uint32_t(y + height));
        return;
    }
    draw_image_widget(rdram, ctx, frame, w, x, y);
}

} // namespace

extern "C" void frame_draw_8007D9DC(uint8_t* rdram, GameContext* ctx) {
    const bool views_only = (a_u32(ctx, reg::a0) & 0xFF) != 0;
    GameStackFrame frame(ctx, 0x60);
    SavedRegisters saved(ctx, reg::fp);
    game_word(rdram, fd::state_cache) = 0;
    game_word(rdram, vd::palette_mode) = uint32_t(-1);
    game_word(rdram, vd::texture_cache) = 0;

    const int32_t level = int32_t(game_word(rdram, fd::scene_lights)) + 1;
    const int32_t cap = int32_t(game_word(rdram, fd::lighting_cap));
    set_lights(rdram, level < cap ? level : cap);

    game_word(rdram, vd::vertex_next) = vd::vertex_buffer + vd::vertex_buffer_half * uint32_t(s8_at(rdram, fd::frame_parity));
    const uint32_t views = game_byte(rdram, vr::view_count);
    for (uint32_t v = 0; v < views; ++v) {
        call_args(rdram, ctx, view_draw_routine, v, 0, 0, fd::cameras + 64 * v);
    }

    emit(rdram, 0xD9FE'FFFFu, 0);
    emit(rdram, 0xE700'0000u, 0);
    const int32_t offset_x = s16_at(rdram, vd::screen_offset_x), offset_y = s16_at(rdram, vd::screen_offset_y);
    auto field = [&](uint32_t at, int32_t offset) {
        return uint32_t(trunc_to_s32(float(uint16_t(game_half(rdram, at) + offset)) * 4.0f)) & 0xFFF;
    };
    const uint32_t rect = vr::screen_rect_full;
    emit(rdram, 0xED00'0000u | field(rect, offset_x) << 12 | field(rect + 2, offset_y),
         field(rect + 4, offset_x) << 12 | field(rect + 6, offset_y));
    emit(rdram, 0xE200'1D00u, 0);
    emit(rdram, 0xE300'0A01u, 0);

    const int32_t count = int32_t(game_word(rdram, fd::widget_count));
    if (views_only || count <= 0) {
        return;
    }
    set_reg(ctx, reg::fp, fd::widgets);
    set_reg(ctx, reg::v0, uint32_t(count));
    hud_begin(rdram, ctx);
    for (int32_t n = 0; n < int32_t(game_word(rdram, fd::widget_count)); ++n) {
        draw_widget(rdram, ctx, frame, fd::widgets + fd::widget_size * uint32_t(n));
    }
    hud_end(rdram, ctx);
}
