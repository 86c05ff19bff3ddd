// View records: projection set-up, the one- and two-view screen layouts between the race rules'
// layout hooks, fog and fill colours, saved copies and the projection of world points.
#include "gamecode/main_a/views.hpp"

#include "gamecode/hook_natives.hpp"
#include "main_a/float_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace vr = gamecode::view_record;

namespace {

constexpr uint32_t float_tan_routine = 0x8005'4700u;
constexpr uint32_t float_atan_routine = 0x8005'4A08u;

uint32_t caller_word(uint8_t* rdram, const GameContext* ctx, uint32_t offset) {
    return game_word(rdram, a_u32(ctx, reg::sp) + offset);
}

void put_rect(uint8_t* rdram, uint32_t rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    game_half(rdram, rect) = uint16_t(x0);
    game_half(rdram, rect + 2) = uint16_t(y0);
    game_half(rdram, rect + 4) = uint16_t(x1);
    game_half(rdram, rect + 6) = uint16_t(y1);
}

struct Projection {
    uint32_t view, fov, override_fov;
    float width, height, center_x, center_y;
};

// view_projection_set with its arguments placed as the game's callers place them.
void call_projection_set(uint8_t* rdram, GameContext* ctx, const Projection& p) {
    GameStackFrame frame(ctx, 0x28);
    frame.set_stack_arg(rdram, 4, float_bits(p.height));
    frame.set_stack_arg(rdram, 5, float_bits(p.center_x));
    frame.set_stack_arg(rdram, 6, float_bits(p.center_y));
    set_args(ctx, p.view, p.fov, p.override_fov, float_bits(p.width));
    view_projection_set_80054A50(rdram, ctx);
}

void memory_copy(uint8_t* rdram, GameContext* ctx, uint32_t to, uint32_t from, uint32_t count) {
    GameStackFrame frame(ctx, 0x18);
    set_args(ctx, to, from, count);
    call_by_address(rdram, ctx, routine_address::memory_copy);
}

int16_t screen_coordinate(uint8_t* rdram, float value, uint32_t bound) {
    if (value < -32768.0f) {
        return -32768;
    }
    if (value > game_float(rdram, bound)) {
        return 32767;
    }
    return int16_t(trunc_to_s32(value));
}

} // namespace

extern "C" void fill_color_set_80054414(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, vr::fill_color) = (a_u32(ctx, reg::a0) & 0xFFFF) * 0x10001u;
}

extern "C" void view_record_get_80054430(uint8_t*, GameContext* ctx) {
    set_reg(ctx, reg::v0, vr::table + vr::size * a_u32(ctx, reg::a0));
}

extern "C" void view_project_point_800544E8(uint8_t* rdram, GameContext* ctx) {
    uint32_t view = vr::address(a_u32(ctx, reg::a0));
    uint32_t point = a_u32(ctx, reg::a1);
    uint32_t camera = a_u32(ctx, reg::a2);
    uint32_t out_vector = a_u32(ctx, reg::a3);
    uint32_t screen = caller_word(rdram, ctx, 16);

    GameStackFrame frame(ctx, 0x40);
    const uint32_t d = frame.address(0x24), c = frame.address(0x30);
    for (uint32_t k = 0; k < 3; ++k) {
        game_float(rdram, d + 4 * k) = game_float(rdram, point + 4 * k) - game_float(rdram, camera + 0x24 + 4 * k);
    }
    set_args(ctx, d, c, camera);
    call_by_address(rdram, ctx, routine_address::vector_products);

    float cz = game_float(rdram, c + 8);
    if (cz < 2.5f) {
        cz = 2.5f;
        game_float(rdram, c + 8) = cz;
    }
    float w = 1.0f / cz;
    float cx = game_float(rdram, c), cy = game_float(rdram, c + 4);
    float sx = game_float(rdram, view + vr::center_x) +
               game_float(rdram, view + vr::view_width) * (game_float(rdram, view + vr::scale_x) * (cx * w));
    float sy = game_float(rdram, view + vr::center_y) -
               game_float(rdram, view + vr::view_height) * (game_float(rdram, view + vr::scale_y) * (cy * w));
    game_half(rdram, screen) = uint16_t(screen_coordinate(rdram, sx, vr::project_x_bound));
    game_half(rdram, screen + 2) = uint16_t(screen_coordinate(rdram, sy, vr::project_y_bound));
    if (out_vector != 0) {
        for (uint32_t k = 0; k < 3; ++k) {
            game_word(rdram, out_vector + 4 * k) = game_word(rdram, c + 4 * k);
        }
    }
}

extern "C" void view_viewport_set_800546B0(uint8_t* rdram, GameContext* ctx) {
    uint32_t view = vr::address(a_u32(ctx, reg::a0));
    game_word(rdram, view + vr::viewport) = a_u32(ctx, reg::a1);
    game_word(rdram, view + vr::scissor) = a_u32(ctx, reg::a2);
}

extern "C" void rect_halves_set_800546DC(uint8_t* rdram, GameContext* ctx) {
    put_rect(rdram, a_u32(ctx, reg::a0), a_s32(ctx, reg::a1), a_s32(ctx, reg::a2), a_s32(ctx, reg::a3),
             int32_t(caller_word(rdram, ctx, 16)));
}

extern "C" void view_projection_set_80054A50(uint8_t* rdram, GameContext* ctx) {
    uint32_t view = vr::address(a_u32(ctx, reg::a0));
    uint32_t fov_bits = a_u32(ctx, reg::a1);
    float fov = bits_float(fov_bits);
    float override_fov = bits_float(a_u32(ctx, reg::a2));
    float width = bits_float(a_u32(ctx, reg::a3));
    float height = bits_float(caller_word(rdram, ctx, 16));
    game_float(rdram, view + vr::view_width) = width;
    game_word(rdram, view + vr::view_height) = caller_word(rdram, ctx, 16);
    game_word(rdram, view + vr::center_x) = caller_word(rdram, ctx, 20);
    game_word(rdram, view + vr::center_y) = caller_word(rdram, ctx, 24);
    game_word(rdram, vr::view_fov) = fov_bits;

    GameStackFrame frame(ctx, 0x28);
    float fov_x, fov_y;
    if (fov > 0.0f) {
        fov_x = fov * game_float(rdram, vr::degrees_to_radians_x);
        if (override_fov > 0.0f) {
            fov_y = override_fov * game_float(rdram, vr::degrees_to_radians_y);
        } else {
            float t = call_float(rdram, ctx, float_tan_routine, fov_x * 0.5f);
            fov_y = 2.0f * call_float(rdram, ctx, float_atan_routine, t * height / width);
        }
        game_word(rdram, view + vr::projection_kind) = 0;
    } else {
        fov_x = fov_y = game_float(rdram, vr::default_fov);
        game_word(rdram, view + vr::projection_kind) = 1;
    }
    game_float(rdram, view + vr::fov_x) = fov_x;
    game_float(rdram, view + vr::fov_y) = fov_y;
    float tan_x = call_float(rdram, ctx, float_tan_routine, fov_x * 0.5f);
    game_float(rdram, view + vr::tan_half_x) = tan_x;
    float tan_y = call_float(rdram, ctx, float_tan_routine, fov_y * 0.5f);
    game_float(rdram, view + vr::tan_half_y) = tan_y;
    game_float(rdram, view + vr::scale_y) = 0.5f / tan_y;
    game_float(rdram, view + vr::scale_x) = 0.5f / tan_x;
    set_reg(ctx, reg::v0, view);
}

extern "C" void viewport_setup_80054BB0(uint8_t* rdram, GameContext* ctx) {
    int32_t views = a_s32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x28);
    view_layout_begin_hook(rdram, ctx);
    if (views > 0) {
        game_byte(rdram, vr::view_count) = uint8_t(views);
        int32_t mx = s16_at(rdram, vr::screen_margin_x);
        int32_t my = s16_at(rdram, vr::screen_margin_y);
        uint32_t fov = game_word(rdram, vr::view_fov);
        if (views == 1) {
            call_projection_set(rdram, ctx, {0, fov, 0, 320.0f, 240.0f, 160.0f, 120.0f});
            put_rect(rdram, vr::screen_rect_full, mx, my, 320 - mx, 240 - my);
            game_word(rdram, vr::address(0) + vr::viewport) = vr::viewport_full;
            game_word(rdram, vr::address(0) + vr::scissor) = vr::screen_rect_full;
            game_byte(rdram, vr::view_split) = 0;
        } else {
            call_projection_set(rdram, ctx, {0, fov, 0, 320.0f, 120.0f, 160.0f, 60.0f});
            put_rect(rdram, vr::screen_rect_top, mx, my, 320 - mx, 119);
            game_word(rdram, vr::address(0) + vr::viewport) = vr::viewport_top;
            game_word(rdram, vr::address(0) + vr::scissor) = vr::screen_rect_top;
            call_projection_set(rdram, ctx, {1, fov, 0, 320.0f, 120.0f, 160.0f, 180.0f});
            put_rect(rdram, vr::screen_rect_bottom, mx, 121, 320 - mx, 240 - my);
            game_word(rdram, vr::address(1) + vr::viewport) = vr::viewport_bottom;
            game_word(rdram, vr::address(1) + vr::scissor) = vr::screen_rect_bottom;
            game_byte(rdram, vr::view_split) = 1;
        }
    }
    view_layout_extend_hook(rdram, ctx);
    set_reg(ctx, reg::v0, game_byte(rdram, vr::view_split));
}

extern "C" void view_count_set_80054DA0(uint8_t* rdram, GameContext* ctx) {
    int32_t count = a_s32(ctx, reg::a0);
    if (count > 0) {
        game_byte(rdram, vr::view_count) = uint8_t(count);
        game_byte(rdram, vr::view_split) = 0;
        set_reg(ctx, reg::v0, uint32_t(count));
    } else {
        set_reg(ctx, reg::v0, game_byte(rdram, vr::view_count));
    }
}

extern "C" void view_fog_set_80054DCC(uint8_t* rdram, GameContext* ctx) {
    uint32_t red = a_u32(ctx, reg::a2) & 0xFF, green = a_u32(ctx, reg::a3) & 0xFF;
    uint32_t blue = caller_word(rdram, ctx, 16) & 0xFF, alpha = caller_word(rdram, ctx, 20) & 0xFF;
    uint32_t view = vr::address(caller_word(rdram, ctx, 24));
    game_half(rdram, view + vr::fog_near) = uint16_t(a_u32(ctx, reg::a0));
    game_half(rdram, view + vr::fog_far) = uint16_t(a_u32(ctx, reg::a1));
    game_word(rdram, view + vr::fog_color) = red << 24 | green << 16 | blue << 8 | alpha;
    uint32_t c = (red & 0xF8) << 8 | (green & 0xF8) << 3 | ((blue >> 2) & 0x3E) | 1;
    game_word(rdram, vr::fill_color) = c * 0x10001u;
}

extern "C" void view_restore_80054E5C(uint8_t* rdram, GameContext* ctx) {
    uint32_t view = a_u32(ctx, reg::a0);
    memory_copy(rdram, ctx, vr::address(view), vr::save_area + vr::size * view, vr::size);
}

extern "C" void view_save_80054EA8(uint8_t* rdram, GameContext* ctx) {
    uint32_t view = a_u32(ctx, reg::a0);
    memory_copy(rdram, ctx, vr::save_area + vr::size * view, vr::address(view), vr::size);
}

extern "C" void view_init_80054EF4(uint8_t* rdram, GameContext* ctx) {
    uint32_t index = a_u32(ctx, reg::a0);
    uint32_t view = vr::address(index);
    game_word(rdram, view + vr::viewport) = a_u32(ctx, reg::a1);
    game_word(rdram, view + vr::scissor) = a_u32(ctx, reg::a2);
    game_float(rdram, view + vr::far) = 2000.0f;
    game_float(rdram, view + vr::near) = 2.5f;
    game_float(rdram, vr::far_plane) = 2000.0f;
    call_projection_set(rdram, ctx,
                        {index, a_u32(ctx, reg::a3), caller_word(rdram, ctx, 16), bits_float(caller_word(rdram, ctx, 20)),
                         bits_float(caller_word(rdram, ctx, 24)), bits_float(caller_word(rdram, ctx, 28)),
                         bits_float(caller_word(rdram, ctx, 32))});
    game_half(rdram, view + vr::fog_near) = 996;
    game_half(rdram, view + vr::fog_far) = 1000;
    game_word(rdram, view + vr::fog_color) = 0x0000'00FFu;
    for (uint32_t k = 0; k < 3; ++k) {
        game_float(rdram, view + vr::ambient_color + 4 * k) = 1.0f;
    }
    game_float(rdram, view + vr::ambient_level) = 0.5f;
    game_word(rdram, vr::fill_color) = 0x0001'0001u;
}
