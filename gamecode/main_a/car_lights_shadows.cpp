// Brake lights, the opponent marker and the car shadow: three per-car steps over the car's light
// palette and two polygon records (the slot's `instance` is the polygon record's address here).
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/car_visuals.hpp"
#include "gamecode/main_a/polygon_records.hpp"
#include "main_a/effect_calls.hpp"

using namespace gamecode;
using namespace gamecode::effects;
namespace cv = gamecode::car_visuals;
namespace es = gamecode::effect_slot;
namespace pl = gamecode::player_record;
namespace pr = gamecode::polygon_record;

namespace {

// polygon_set(record, 4, points, image -2 (kept), colour address, flags 0 (kept)).
void set_quad(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t record, uint32_t points,
              uint32_t colour) {
    set_args(ctx, record, 4, points, uint32_t(-2));
    frame.set_stack_arg(rdram, 4, colour);
    frame.set_stack_arg(rdram, 5, 0);
    call_by_address(rdram, ctx, routine::polygon_set);
}

} // namespace

extern "C" void brake_light_step_800599A0(uint8_t* rdram, GameContext* ctx) {
    if (car_brake_light_hook(rdram, ctx) != 0) {
        return;
    }
    const uint32_t slot = a_u32(ctx, reg::a0);
    const int16_t enable = int16_t(a_u32(ctx, reg::a1));
    if (game_byte(rdram, cv::brake_light_hold) != 0) {
        return;
    }
    const int32_t c = slot_car_half(rdram, slot);
    const uint32_t state = state_bits(rdram, player_of(c));
    const bool braking = (state & pl::state_braking) != 0 && (state & pl::state_substitute) == 0;
    const uint32_t palette =
        game_word(rdram, cv::car_colour_records + cv::car_colour_size * uint32_t(c) + cv::colour_palette) + cv::brake_light_entries;
    for (uint32_t k = 0; k < cv::brake_light_count; ++k) {
        game_half(rdram, palette + 2 * k) =
            enable != 0 && braking ? cv::brake_light_red : game_half(rdram, cv::brake_light_normal_colours + 2 * k);
    }
}

extern "C" void opponent_marker_step_80059B9C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    game_word(rdram, a_u32(ctx, reg::sp) + 4) = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x70);
    const int32_t c = slot_car_half(rdram, slot);
    const uint32_t p = player_of(c);
    const int32_t view = online_marker_view_hook(rdram, c ^ 1);
    const uint32_t camera = cv::cameras + cv::camera_size * uint32_t(view) + cv::camera_position;
    auto pos = [&](uint32_t i) { return game_float(rdram, p + pl::player_position + 4 * i); };
    const float dx = pos(0) - game_float(rdram, camera), dy = pos(1) - game_float(rdram, camera + 4),
                dz = pos(2) - game_float(rdram, camera + 8);
    const float s = std::sqrt((dy * dy + dx * dx) + dz * dz) / 25.0f;
    const uint32_t points = frame.address(0x20), q = frame.address(0x50);
    for (uint32_t k = 0; k < 4; ++k) {
        set_args(ctx, cv::marker_corners + 12 * k, q, cv::camera_matrices + cv::camera_size * uint32_t(view));
        call_by_address(rdram, ctx, routine::vector_transform_mirrored);
        auto qi = [&](uint32_t i) { return game_float(rdram, q + 4 * i); };
        game_float(rdram, points + 12 * k) = pos(0) + qi(0) * s;
        game_float(rdram, points + 12 * k + 4) = ((pos(1) + qi(1) * s) + s) + 5.0f;
        game_float(rdram, points + 12 * k + 8) = pos(2) + qi(2) * s;
    }
    set_quad(rdram, ctx, frame, game_word(rdram, slot + es::instance), points, 0);
}

extern "C" void car_shadow_step_80059D24(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    const int16_t enable = int16_t(a_u32(ctx, reg::a1));
    GameStackFrame frame(ctx, 0x68);
    const uint32_t polygon = game_word(rdram, slot + es::instance);
    if (enable == 0) {
        if (polygon != 0) {
            game_half(rdram, polygon + pr::vertex_count) = 0;
        }
        game_word(rdram, slot + es::callback) = 0;
        game_word(rdram, slot + es::frame) = 0;
        game_word(rdram, slot + es::instance) = 0;
        car_shadow_polygon_hook(rdram, ctx);
        return;
    }
    const int32_t c = slot_car_half(rdram, slot);
    const uint32_t p = player_of(c), car = car_of(c);
    const uint32_t state = state_bits(rdram, p);
    float h[4];
    for (uint32_t k = 0; k < 4; ++k) {
        h[k] = game_float(rdram, car + cv::corner_heights + 4 * k);
    }
    uint16_t& flags = game_half(rdram, polygon + pr::flags);
    const bool shown = std::fabs(h[3] - h[1]) <= 20.0f && std::fabs(h[2] - h[0]) <= 20.0f &&
                       std::fabs(h[1] - h[0]) <= 20.0f && game_byte(rdram, p + pl::no_shadow) == 0 &&
                       s16_at(rdram, car + car_record::control_mode) < 0 && (state & pl::state_blink) == 0 &&
                       game_byte(rdram, cv::every_car_blinks) == 0 && game_byte(rdram, car + car_record::no_player_near) == 0;
    if (!shown) {
        flags = uint16_t(flags | 0x8000);
        car_shadow_polygon_hook(rdram, ctx);
        return;
    }
    float e[4];
    for (uint32_t k = 0; k < 4; ++k) {
        e[k] = h[k] < 0.0f ? 0.0f : h[k];
    }
    const float average = (((h[0] + h[1]) + h[2]) + h[3]) * 0.25f;
    const uint32_t model = game_byte(rdram, car + car_record::car_model);

    // Points in the order of corners 0, 1, 3, 2.
    float pt[4][3];
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t j = k < 2 ? k : 5 - k;
        float lift = e[j] > 10.0f ? 2.0f : e[j] * game_float(rdram, cv::shadow_lift_factor) + 1.0f;
        if (model == 17) {
            const double extra = game_double(rdram, cv::shadow_model17_lift);
            lift = float(k < 2 ? double(lift) + extra : double(lift) - extra);
        }
        const uint32_t corner = p + pl::ground_corners + 12 * j;
        pt[k][0] = game_float(rdram, corner);
        pt[k][1] = (game_float(rdram, corner + 4) - e[j]) + lift;
        pt[k][2] = game_float(rdram, corner + 8);
    }
    const uint32_t m = (state & pl::state_substitute) ? cv::substitute_model : model;
    const uint32_t spread = cv::shadow_spread + 16 * m;
    const float a = game_float(rdram, spread), b = game_float(rdram, spread + 4), g = game_float(rdram, spread + 8),
                hh = game_float(rdram, spread + 12);
    // Each difference is taken before the pair it moves changes.
    for (uint32_t i = 0; i < 3; ++i) {
        const float d01 = pt[0][i] - pt[1][i];
        pt[0][i] = pt[0][i] + d01 * a;
        pt[1][i] = pt[1][i] - d01 * a;
        const float d32 = pt[3][i] - pt[2][i];
        pt[3][i] = pt[3][i] + d32 * b;
        pt[2][i] = pt[2][i] - d32 * b;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        const float d03 = pt[0][i] - pt[3][i];
        pt[0][i] = pt[0][i] + d03 * g;
        pt[3][i] = pt[3][i] - d03 * hh;
        const float d12 = pt[1][i] - pt[2][i];
        pt[1][i] = pt[1][i] + d12 * g;
        pt[2][i] = pt[2][i] - d12 * hh;
    }
    const float t = average * 8.0f;
    const int32_t alpha = trunc_to_s32(255.0f - (t < 20.0f ? 20.0f : t < 255.0f ? t : 255.0f));
    game_byte(rdram, cv::shadow_colour + 3) = uint8_t(alpha > 192 ? 192 : alpha);

    flags = uint16_t(flags & 0x7FFF);
    const int32_t view = view_of(rdram, p);
    if (view < 0 || views_showing(rdram, p) > 1) {
        flags = uint16_t(flags | 3);
    } else {
        flags = uint16_t(flags & ~(1u << (uint32_t(view) & 31)));
    }
    const uint32_t points = frame.address(0x20);
    for (uint32_t k = 0; k < 4; ++k) {
        for (uint32_t i = 0; i < 3; ++i) {
            game_float(rdram, points + 12 * k + 4 * i) = pt[k][i];
        }
    }
    set_quad(rdram, ctx, frame, polygon, points, cv::shadow_colour);
    car_shadow_polygon_hook(rdram, ctx);
}
