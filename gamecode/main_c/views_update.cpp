// Once per frame before the scene is drawn: each camera's mirrored draw copy, the sky of each
// view and the start countdown's digits; and the backup, restore and reset of a camera.
#include "gamecode/main_c/frame_services.hpp"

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
namespace fs = gamecode::frame_services;
namespace vr = gamecode::view_record;

namespace {

constexpr uint32_t vector_rotate_mirrored_routine = 0x8005'9AE0u;
constexpr uint32_t polygon_set_batch_routine = 0x8005'4010u;
constexpr uint32_t polygon_set_routine = 0x8005'3D28u;
constexpr uint32_t sound_effect_play_routine = 0x8006'4908u;
constexpr uint32_t string_format_routine = 0x8000'3600u;

uint32_t camera(uint32_t v) { return fs::cameras + fs::camera_size * v; }
uint32_t chosen_camera(const GameContext* ctx) { return 1 - (a_u32(ctx, reg::a0) & 1); }

uint32_t& word_at(uint8_t* rdram, uint32_t address) { return game_word(rdram, address); }

// A texture offset kept in [0, 4].
float wrapped(float value) {
    if (value < 0.0f) {
        value += 4.0f;
    }
    if (value > 4.0f) {
        value -= 4.0f;
    }
    return value;
}

void spawn_digit(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t name) {
    frame.set_stack_arg(rdram, 4, 1);
    int32_t last_bank = int8_t(game_byte(rdram, fs::model_bank_count) - 1);
    call_args(rdram, ctx, routine_address::object_spawn, name, fs::countdown_image, 0, uint32_t(last_bank));
}

void move_quad(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t quad, uint32_t vertices) {
    frame.set_stack_arg(rdram, 4, fs::countdown_template);
    frame.set_stack_arg(rdram, 5, 0);
    call_args(rdram, ctx, polygon_set_routine, quad, 4, vertices, uint32_t(s16_at(rdram, fs::countdown_image)));
}

void update_sky_strips(uint8_t* rdram, uint32_t strips, uint32_t cam, float s, float t, int32_t threshold) {
    const float cx = game_float(rdram, cam + 0x24), cz = game_float(rdram, cam + 0x2C);
    const bool fade = s8_at(rdram, fs::screen_layout) < 2;
    for (uint32_t k = 0; k < fs::sky_strip_count; ++k) {
        const uint32_t strip = strips + fs::sky_strip_size * k;
        uint16_t& flags = game_half(rdram, strip + 2);
        flags = fade ? flags | fs::sky_fade : flags & ~fs::sky_fade;
        const int32_t count = s16_at(rdram, strip);
        for (int32_t j = 0; j < count; ++j) {
            const uint32_t idx = uint32_t(s8_at(rdram, fs::sky_strip_vertices + 4 * k + uint32_t(j)));
            const uint32_t from = fs::sky_template_positions + 12 * idx, coords = fs::sky_template_coords + 8 * idx;
            const uint32_t vertex = strip + 8 + 20 * uint32_t(j);
            game_float(rdram, vertex) = game_float(rdram, from) + cx * 16.0f;
            game_float(rdram, vertex + 4) = game_float(rdram, from + 4);
            game_float(rdram, vertex + 8) = game_float(rdram, from + 8) + cz * 16.0f;
            if (flags & fs::sky_fade) {
                int32_t alpha = int32_t(game_byte(rdram, fs::sky_template_alpha + idx)) - threshold;
                game_byte(rdram, vertex + 0x13) = uint8_t(alpha > 0 ? alpha : 0);
            }
            float ts = ((s + game_float(rdram, coords)) + 4.0f) * 16.0f * 32.0f - 16.0f;
            float tt = ((t + game_float(rdram, coords + 4)) + 4.0f) * 16.0f * 32.0f - 16.0f;
            game_half(rdram, vertex + 0x0C) = uint16_t(trunc_to_s32(ts));
            game_half(rdram, vertex + 0x0E) = uint16_t(trunc_to_s32(tt));
        }
    }
}

void copy_camera(uint8_t* rdram, GameContext* ctx, uint32_t to, uint32_t from) {
    GameStackFrame frame(ctx, 0x18);
    call_args(rdram, ctx, routine_address::memory_copy, to, from, fs::camera_size);
}

} // namespace

extern "C" void camera_restore_80088AC8(uint8_t* rdram, GameContext* ctx) {
    uint32_t v = chosen_camera(ctx);
    game_byte(rdram, fs::camera_modes + v) = game_byte(rdram, fs::camera_mode_backups + v);
    copy_camera(rdram, ctx, camera(v), fs::camera_backups + fs::camera_size * v);
}

extern "C" void camera_backup_800896CC(uint8_t* rdram, GameContext* ctx) {
    uint32_t v = chosen_camera(ctx);
    game_byte(rdram, fs::camera_mode_backups + v) = game_byte(rdram, fs::camera_modes + v);
    copy_camera(rdram, ctx, fs::camera_backups + fs::camera_size * v, camera(v));
}

extern "C" void camera_reset_8008965C(uint8_t* rdram, GameContext* ctx) {
    uint32_t v = chosen_camera(ctx);
    uint32_t cam = camera(v);
    game_byte(rdram, fs::camera_modes + v) = uint8_t(v);
    for (uint32_t k = 0; k < 3; ++k) {
        game_float(rdram, cam + 0x24 + 4 * k) = 0.0f;
    }
    GameStackFrame frame(ctx, 0x18);
    call_args(rdram, ctx, routine_address::matrix3_copy, fs::identity_matrix, cam);
    game_word(rdram, cam + 0x30) = 0;
}

extern "C" void sky_update_8008918C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t i = a_u32(ctx, reg::a0);
    const uint32_t cam = camera(i);
    GameStackFrame frame(ctx, 0x30);
    const uint32_t model = game_word(rdram, fs::sky_models + 4 * i);
    if (model != 0) {
        word_at(rdram, model + 0x24) = word_at(rdram, cam + 0x24);
        set_reg(ctx, reg::t7, model);
        set_reg(ctx, reg::v1, cam);
        converted_track_sky_height_hook(rdram, ctx);
        word_at(rdram, model + 0x2C) = word_at(rdram, cam + 0x2C);
        return;
    }
    const uint32_t view = vr::address(i);
    int32_t threshold = trunc_to_s32(game_float(rdram, fs::sky_fade_slope) * (2000.0f - game_float(rdram, view + vr::far))) -
                        2 * int32_t(game_half(rdram, view + vr::fog_near)) + 1992;
    set_reg(ctx, reg::a0, uint32_t(threshold));
    set_reg(ctx, reg::v1, view);
    players4_sky_fade_hook(rdram, ctx);
    threshold = a_s32(ctx, reg::a0);

    const uint32_t strips = game_word(rdram, fs::sky_blocks + 96 * i);
    if (strips == 0) {
        return;
    }
    const uint32_t track = game_byte(rdram, fs::track_number);
    float& s_slot = game_float(rdram, fs::sky_offsets_s + 4 * i);
    float& t_slot = game_float(rdram, fs::sky_offsets_t + 4 * i);
    float s = s_slot, t = t_slot;
    float drift = game_float(rdram, fs::sky_drift_speeds + 4 * track) * float(s8_at(rdram, fs::drift_direction)) *
                  game_float(rdram, fs::clock_step) * 0.03125f;
    s = s - drift;
    const float cx = game_float(rdram, cam + 0x24), cz = game_float(rdram, cam + 0x2C);
    float& last_x = game_float(rdram, fs::sky_camera_x + 4 * i);
    float& last_z = game_float(rdram, fs::sky_camera_z + 4 * i);
    const float g = game_float(rdram, fs::sky_parallax + 4 * track);
    if (g != 0.0f) {
        const float divisor = game_float(rdram, fs::sky_parallax_divisor);
        s = s - g * (last_x - cx) / divisor;
        t = t - g * (last_z - cz) / divisor;
    }
    last_x = cx;
    last_z = cz;
    s = wrapped(s);
    t = wrapped(t);
    s_slot = s;
    t_slot = t;
    update_sky_strips(rdram, strips, cam, s, t, threshold);
}

extern "C" void start_countdown_update_80088DF0(uint8_t* rdram, GameContext* ctx) {
    const bool running = a_u32(ctx, reg::a0) != 0;
    const int32_t n = s16_at(rdram, fs::view_count);
    GameStackFrame frame(ctx, 0x78);
    const uint32_t vertices = frame.address(0x28), name = frame.address(0x58);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t& quad_slot = game_word(rdram, fs::countdown_quads + 4 * uint32_t(i));
        if (!running) {
            if (quad_slot != 0) {
                game_half(rdram, quad_slot) = 0;
                quad_slot = 0;
                game_half(rdram, fs::countdown) = 0xFFFF;
            }
            continue;
        }
        const float clock = game_float(rdram, fs::game_clock);
        float& base = game_float(rdram, fs::countdown_base);
        float elapsed;
        if (clock >= base) {
            elapsed = clock - base;
        } else {
            base = 0.0f;
            elapsed = clock;
        }
        const float d = game_float(rdram, fs::countdown_end) - elapsed - game_float(rdram, fs::countdown_offset);
        const float fraction = d - float(trunc_to_s32(d));
        const float z = fraction * 12.0f > 5.0f ? fraction * 12.0f : 5.0f;
        const uint32_t copy = fs::draw_copies + fs::camera_size * uint32_t(i);
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t from = fs::countdown_vertices + 12 * k, to = vertices + 12 * k;
            game_float(rdram, from + 8) = z;
            call_args(rdram, ctx, vector_rotate_mirrored_routine, from, to, copy);
            for (uint32_t axis = 0; axis < 3; ++axis) {
                game_float(rdram, to + 4 * axis) += game_float(rdram, copy + 0x24 + 4 * axis);
            }
        }
        if (quad_slot == 0) {
            spawn_digit(rdram, ctx, frame, fs::first_digit_name);
            frame.set_stack_arg(rdram, 4, (1u << i) | 0x8080);
            call_args(rdram, ctx, polygon_set_batch_routine, 4, vertices, uint32_t(s16_at(rdram, fs::countdown_image)),
                      fs::countdown_template);
            quad_slot = v0_u32(ctx);
            game_half(rdram, fs::countdown_shown) = 4;
            continue;
        }
        const int32_t c = s16_at(rdram, fs::countdown);
        const int32_t shown = game_half(rdram, fs::countdown_shown);
        if (c >= shown) {
            move_quad(rdram, ctx, frame, quad_slot, vertices);
            continue;
        }
        if (i + 1 == n) {
            call_args(rdram, ctx, string_format_routine, name, fs::digit_name_format, uint32_t(c));
            spawn_digit(rdram, ctx, frame, name);
            game_half(rdram, fs::countdown_shown) = uint16_t(c);
            const int32_t cue = c == 3 ? 3 : c == 2 ? 2 : 1;
            const uint32_t sound = c == 3 ? 0x71 : c == 2 ? 0x72 : 0x69;
            announcer_cue_hook(rdram, ctx, cue);
            call_args(rdram, ctx, sound_effect_play_routine, sound, 0);
        }
        move_quad(rdram, ctx, frame, quad_slot, vertices);
        game_half(rdram, quad_slot + 2) &= 0x7FFF;
    }
}

extern "C" void views_update_80089564(uint8_t* rdram, GameContext* ctx) {
    const int32_t n = s16_at(rdram, fs::view_count);
    GameStackFrame frame(ctx, 0x20);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t cam = camera(uint32_t(i)), copy = fs::draw_copies + fs::camera_size * uint32_t(i);
        for (uint32_t k = 0; k < 3; ++k) {
            word_at(rdram, copy + 0x24 + 4 * k) = word_at(rdram, cam + 0x24 + 4 * k);
        }
        call_args(rdram, ctx, routine_address::matrix3_copy, cam, copy);
        for (uint32_t element : {1u, 2u, 3u, 6u}) {
            word_at(rdram, copy + 4 * element) ^= 0x8000'0000u;
        }
        if (s8_at(rdram, fs::pause_flag) == 0) {
            set_args(ctx, uint32_t(i));
            sky_update_8008918C(rdram, ctx);
        }
    }
    set_args(ctx, s16_at(rdram, fs::countdown) > 0 ? 1 : 0);
    start_countdown_update_80088DF0(rdram, ctx);
}
