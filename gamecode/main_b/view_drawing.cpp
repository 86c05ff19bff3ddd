// One on-screen view into the frame's main display list: viewport, scissor, fog, projection and
// camera matrices, the instance tree, the loose polygons and screen rectangles, the deferred
// instance; and the two matrix helpers of the view.
#include "gamecode/main_b/model_drawing.hpp"

#include <cmath>

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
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
namespace ir = gamecode::instance_record;
namespace vr = gamecode::view_record;
namespace vd = gamecode::view_drawing;
namespace td = gamecode::tree_drawing;

namespace {

constexpr uint32_t ortho_matrix_routine = 0x8000'7B74u;
constexpr uint32_t perspective_matrix_routine = 0x8000'7E10u;
constexpr uint32_t look_at_float_matrix_routine = 0x8000'7E70u;
constexpr uint32_t identity_matrix_routine = 0x8000'8328u;
constexpr uint32_t roll_routine = 0x8005'ADFCu;            // clamped_sincos_a
constexpr uint32_t texture_load_routine = 0x8007'825Cu;
constexpr uint32_t view_zone_update_routine = 0x8007'C27Cu;
constexpr uint32_t track_draw_routine = 0x8007'B518u;

// Frame words of view_draw that the hooks may read or change.
constexpr uint32_t frame_size = 0x110;
constexpr uint32_t slot_normalisation = 0x50;   // u16 of the perspective matrix
constexpr uint32_t slot_roll = 0x60;            // 3 x 3 rolled camera
constexpr uint32_t slot_material = 0xF0;        // s32: -1, 0 rectangle, 1 untextured, 2, 3 textured
constexpr uint32_t slot_fog = 0xF4;             // s32: 1 fog on
constexpr uint32_t slot_depth = 0xF8;           // s32: 0 or the primitive depth set
constexpr uint32_t slot_view = 0x118;           // the view, in the caller's a0 home slot + 0x10

int32_t& frame_s32(uint8_t* rdram, const GameStackFrame& frame, uint32_t slot) {
    return reinterpret_cast<int32_t&>(game_word(rdram, frame.address(slot)));
}

// Commands go at the display-list head in game memory: hooks and the tree draw append there too.
uint32_t scissor_field(float value) { return uint32_t(trunc_to_s32(value * 4.0f)) & 0xFFF; }

void track_draw(uint8_t* rdram, GameContext* ctx, uint32_t instance, uint32_t view, uint32_t last_word) {
    GameStackFrame call(ctx, 0x20);
    call.set_stack_arg(rdram, 4, 1);
    call.set_stack_arg(rdram, 5, 0);
    call.set_stack_arg(rdram, 6, 0);
    call.set_stack_arg(rdram, 7, last_word);
    call_args(rdram, ctx, track_draw_routine, vd::display_list_head, ir::address(int32_t(instance)), view, 0);
}

void look_at(uint8_t* rdram, GameContext* ctx, uint32_t to, const float (&eye)[3], const float (&at)[3], const float (&up)[3]) {
    GameStackFrame call(ctx, 0x28);
    for (int k = 0; k < 3; ++k) {
        call.set_stack_arg(rdram, 4 + k, float_bits(at[k]));
        call.set_stack_arg(rdram, 7 + k, float_bits(up[k]));
    }
    call_args(rdram, ctx, look_at_float_matrix_routine, to, float_bits(eye[0]), float_bits(eye[1]), float_bits(eye[2]));
}

// The two-cycle fog state, or the one-cycle state without fog.
void fog_mode(uint8_t* rdram, bool on) {
    emit(rdram, on ? 0xD9FF'FFFFu : 0xD9FE'FFFFu, on ? 0x0001'0000u : 0);
    emit(rdram, 0xE700'0000u, 0);
    emit(rdram, 0xE300'0A01u, on ? 0x0010'0000u : 0);
}

// The end of the half of the polygon vertex buffer that `next` lies in (0: not in the buffer).
uint32_t vertex_buffer_end(uint32_t next) {
    if (next < vd::vertex_buffer || next >= vd::vertex_buffer + 2 * vd::vertex_buffer_half) {
        return 0;
    }
    return next < vd::vertex_buffer + vd::vertex_buffer_half ? vd::vertex_buffer + vd::vertex_buffer_half
                                                              : vd::vertex_buffer + 2 * vd::vertex_buffer_half;
}

struct MaterialModes {
    uint32_t fog_mode, fog_combine0, fog_combine1, plain_mode, plain_combine0, plain_combine1;
};
constexpr MaterialModes material_modes[4] = {
    {},
    {0xC810'4A50u, 0xFCFF'FFFFu, 0xFFFE'7638u, 0x0050'4A50u, 0xFCFF'FFFFu, 0xFFFE'793Cu},   // untextured
    {0xC810'4A50u, 0xFC12'17FFu, 0xFFFF'FE38u, 0x0050'4A50u, 0xFC12'1824u, 0xFF33'FFFFu},   // textured, depth compare
    {0xC810'4240u, 0xFC12'17FFu, 0xFFFF'FE38u, 0x0050'4240u, 0xFC12'1824u, 0xFF33'FFFFu},   // textured
};

void draw_polygons(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t view, uint32_t camera) {
    int32_t& material = frame_s32(rdram, frame, slot_material);
    int32_t& fog = frame_s32(rdram, frame, slot_fog);
    int32_t& depth = frame_s32(rdram, frame, slot_depth);
    const bool mirrored = game_byte(rdram, vd::mirror_flag) != 0;
    const int32_t offset_x = s16_at(rdram, vd::screen_offset_x), offset_y = s16_at(rdram, vd::screen_offset_y);
    game_word(rdram, vd::texture_cache) = 0;
    fog = 1;
    material = -1;
    for (int32_t n = 0; n < int32_t(game_word(rdram, vd::polygon_count)); ++n) {
        const uint32_t p = vd::polygons + vd::polygon_size * uint32_t(n);
        const uint32_t flags = game_half(rdram, p + 2);
        if (flags & 0x8000) {
            continue;
        }
        set_reg(ctx, reg::t7, 1u << view);
        set_reg(ctx, reg::fp, p);
        set_reg(ctx, reg::a0, flags);
        players4_polygon_visibility(rdram, ctx);
        if ((a_u32(ctx, reg::t7) & flags) == 0) {
            continue;
        }
        const int32_t count = s16_at(rdram, p);
        if (count == 0) {
            continue;
        }
        set_reg(ctx, reg::s6, vd::display_list_head);
        drone_cars_polygon(rdram, ctx);
        set_reg(ctx, reg::v0, emit(rdram, 0xE700'0000u, 0));
        scenery_fill_polygon_begin(rdram, ctx);

        if (flags & 0x2000) {
            if (depth == 0) {
                emit(rdram, 0xE200'1D00u, 4);
                const int32_t prim_depth = s16_at(rdram, p + 6);
                if (prim_depth != 0) {
                    emit(rdram, 0xEE00'0000u, uint32_t(prim_depth) << 16);
                    depth = prim_depth;
                }
            }
        } else if (depth != 0) {
            depth = 0;
            emit(rdram, 0xE200'1D00u, 0);
        }

        if (flags & 0x4000) {
            // A rectangle right after another is drawn too; only its mode commands are not repeated.
            if (material != 0) {
                material = 0;
                emit(rdram, 0xE200'001Cu, 0x0050'4240u);
                emit(rdram, 0xFCFF'FFFFu, 0xFFFD'F6FBu);
            }
            emit(rdram, 0xFA00'0000u, game_word(rdram, p + 0x18));
            auto corner = [&](uint32_t at, int32_t offset) {
                return (uint32_t(trunc_to_s32(game_float(rdram, at)) + offset) & 0x3FF);
            };
            emit(rdram, 0xF600'0000u | corner(p + 0x1C, offset_x) << 14 | corner(p + 0x20, offset_y) << 2,
                 corner(p + 0x08, offset_x) << 14 | corner(p + 0x0C, offset_y) << 2);
            emit(rdram, 0xE700'0000u, 0);
            continue;
        }

        const uint32_t drawn = uint32_t(count < 4 ? count : 4);
        uint32_t& next_vertex = game_word(rdram, vd::vertex_next);
        const uint32_t buffer_end = vertex_buffer_end(next_vertex);
        // Vertices that would run past the frame's half of the buffer are treated like vertices
        // out of range: the game code does not draw the record.
        bool in_range = buffer_end == 0 || next_vertex + 16 * uint32_t(count) <= buffer_end;
        for (uint32_t k = 0; in_range && k < uint32_t(count); ++k) {
            const uint32_t from = p + 8 + 20 * k, to = next_vertex + 16 * k;
            float d[3];
            for (uint32_t axis = 0; axis < 3; ++axis) {
                d[axis] = game_float(rdram, from + 4 * axis) - 16.0f * game_float(rdram, camera + 0x24 + 4 * axis);
                if (d[axis] <= -32768.0f || d[axis] >= 32768.0f) {
                    in_range = false;
                }
            }
            if (!in_range) {
                break;
            }
            for (uint32_t axis = 0; axis < 3; ++axis) {
                game_half(rdram, to + 2 * axis) = uint16_t(trunc_to_s32(d[axis]));
            }
            game_word(rdram, to + 8) = game_word(rdram, from + 0x0C);
            game_word(rdram, to + 12) = game_word(rdram, from + 0x10);
        }
        if (!in_range) {
            set_reg(ctx, reg::fp, p);
            scenery_fill_polygon_draw(rdram, ctx);
            continue;
        }

        const bool unfogged = flags & 0x0100;
        if (unfogged && fog == 1) {
            fog = 0;
            material = -1;
            fog_mode(rdram, false);
        } else if (!unfogged && fog == 0) {
            fog = 1;
            material = -1;
            fog_mode(rdram, true);
        }
        if (fog == 1) {
            emit(rdram, 0xFA00'0000u, game_word(rdram, p + 0x18));
        }

        const int32_t texture = s16_at(rdram, p + 4);
        const int32_t wanted = texture < 0 ? 1 : (flags & 0x0200) ? 2 : 3;
        if (texture >= 0) {
            const uint32_t bank = uint32_t(texture) >> 10;
            const uint32_t record = game_word(rdram, vd::texture_banks + 8 * bank) + 32 * (uint32_t(texture) & 0x3FF);
            if (record != game_word(rdram, vd::texture_cache)) {
                set_reg(ctx, reg::s1, record);
                set_reg(ctx, reg::s4, game_word(rdram, vd::palette_banks + 8 * bank));
                set_reg(ctx, reg::s5, vd::display_list_head);
                set_reg(ctx, reg::s0, 0);
                set_reg(ctx, reg::s3, 0);
                call_by_address(rdram, ctx, texture_load_routine);
                game_word(rdram, vd::texture_cache) = record;
            }
        }
        if (material != wanted) {
            material = wanted;
            const MaterialModes& m = material_modes[wanted];
            emit(rdram, 0xE200'001Cu, fog == 1 ? m.fog_mode : m.plain_mode);
            emit(rdram, fog == 1 ? m.fog_combine0 : m.plain_combine0, fog == 1 ? m.fog_combine1 : m.plain_combine1);
        }

        set_reg(ctx, reg::fp, p);
        scenery_fill_polygon_note(rdram, ctx);
        emit(rdram, 0x0100'0000u | (uint32_t(count) & 0xFF) << 12 | (uint32_t(count) & 0x7F) * 2, next_vertex);
        next_vertex += 16 * uint32_t(count);

        if (flags & 0x1000) {
            emit(rdram, 0x0600'0402u, 0x0004'0002u);
            if (drawn >= 4) {
                emit(rdram, 0x0604'0006u, 0x0000'0406u);
            }
        } else if (mirrored) {
            drawn < 4 ? emit(rdram, 0x0502'0004u, 0) : emit(rdram, 0x0602'0004u, 0x0000'0604u);
        } else {
            drawn < 4 ? emit(rdram, 0x0504'0002u, 0) : emit(rdram, 0x0604'0002u, 0x0000'0406u);
        }
        set_reg(ctx, reg::fp, p);
        scenery_fill_polygon_draw(rdram, ctx);
    }
}

} // namespace

extern "C" void rotation_matrix_to_fixed_8007BE08(uint8_t* rdram, GameContext* ctx) {
    const uint32_t from = a_u32(ctx, reg::a0), to = a_u32(ctx, reg::a1);
    int32_t e[16] = {};
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 3; ++c) {
            e[4 * r + c] = trunc_to_s32(game_float(rdram, from + 16 * r + 4 * c) * 65536.0f);
        }
    }
    e[15] = 0x10000;
    for (uint32_t i = 0; i < 16; ++i) {
        game_half(rdram, to + 2 * i) = uint16_t(uint32_t(e[i]) >> 16);
        game_half(rdram, to + 32 + 2 * i) = uint16_t(uint32_t(e[i]));
    }
}

extern "C" void yaw_matrix_build_8007BF2C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t to = a_u32(ctx, reg::a0);
    const float a = game_float(rdram, vd::look_at_matrix + 8), b = game_float(rdram, vd::look_at_matrix + 40);
    const float d = std::sqrt(a * a + b * b);
    float a1 = 0.0f, b1 = 1.0f;
    if (!(game_float(rdram, vd::yaw_min_length) > d)) {
        b1 = b / d;
        a1 = a / d;
    }
    const float rows[3][3] = {{flip_sign(b1), 0.0f, a1}, {0.0f, 1.0f, 0.0f}, {flip_sign(a1), 0.0f, flip_sign(b1)}};
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 3; ++c) {
            game_float(rdram, to + 16 * r + 4 * c) = rows[r][c];
        }
    }
}

extern "C" void view_draw_8007C624(uint8_t* rdram, GameContext* ctx) {
    const uint32_t v = a_u32(ctx, reg::a0);
    const uint32_t cam = a_u32(ctx, reg::a3);
    GameStackFrame frame(ctx, frame_size);
    SavedRegisters saved(ctx, reg::s0, reg::s1, reg::s3, reg::s4, reg::s5, reg::s6, reg::fp, fpr_register(24));
    game_word(rdram, frame.address(slot_view)) = v;
    const uint32_t rec = vr::address(v);
    const uint32_t block = game_word(rdram, vd::frame_matrix_block);

    set_reg(ctx, reg::a0, v & 3);
    vessik::scenery_fill::on_viewport_camera(rdram, ctx);
    drone_cars_view_begin(rdram, ctx);
    set_reg(ctx, reg::a3, cam);
    call_args(rdram, ctx, view_zone_update_routine, v, cam + 0x24, 0, cam);

    // Viewport in quarter pixels.
    const int32_t offset_x = s16_at(rdram, vd::screen_offset_x), offset_y = s16_at(rdram, vd::screen_offset_y);
    const uint32_t viewport = block + 16 * v;
    const uint32_t from = game_word(rdram, rec + vr::viewport);
    for (uint32_t k = 0; k < 16; k += 4) {
        game_word(rdram, viewport + k) = game_word(rdram, from + k);
    }
    game_half(rdram, viewport) = uint16_t(2 * trunc_to_s32(game_float(rdram, rec + vr::view_width)));
    game_half(rdram, viewport + 2) = uint16_t(2 * trunc_to_s32(game_float(rdram, rec + vr::view_height)));
    game_half(rdram, viewport + 8) = uint16_t((offset_x + trunc_to_s32(game_float(rdram, rec + vr::center_x))) * 4);
    int32_t down = offset_y;
    if (game_byte(rdram, vr::view_split) != 0 && v == 0) {
        down += s16_at(rdram, vr::screen_margin_y);
    }
    game_half(rdram, viewport + 10) = uint16_t((down + trunc_to_s32(game_float(rdram, rec + vr::center_y))) * 4);

    const uint32_t rect = game_word(rdram, rec + vr::scissor);
    set_reg(ctx, reg::t2, uint16_t(s16_at(rdram, rect) + offset_x));
    set_reg(ctx, reg::t3, uint16_t(s16_at(rdram, rect + 2) + offset_y));
    set_reg(ctx, reg::t4, uint16_t(s16_at(rdram, rect + 4) + offset_x));
    set_reg(ctx, reg::t5, uint16_t(s16_at(rdram, rect + 6) + offset_y));
    const uint32_t viewport_command = emit(rdram, 0xDC08'0008u, 0);
    set_reg(ctx, reg::s1, viewport);
    set_reg(ctx, reg::t6, block);
    set_reg(ctx, reg::t7, v);
    players4_scissor(rdram, ctx);
    game_word(rdram, viewport_command + 4) = a_u32(ctx, reg::t6) + 16 * a_u32(ctx, reg::t7);

    emit(rdram, 0xE700'0000u, 0);
    const float left = float(a_u32(ctx, reg::t2) & 0xFFFF), top = float(a_u32(ctx, reg::t3) & 0xFFFF);
    const float right = float(a_u32(ctx, reg::t4) & 0xFFFF), bottom = float(a_u32(ctx, reg::t5) & 0xFFFF);
    set_reg(ctx, reg::a1, emit(rdram, 0xED00'0000u | scissor_field(left) << 12 | scissor_field(top),
                               scissor_field(right) << 12 | scissor_field(bottom)));
    players4_scissor_command(rdram, ctx);

    const uint32_t fog_color = game_word(rdram, rec + vr::fog_color);
    emit(rdram, 0xF800'0000u, fog_color);
    set_reg(ctx, reg::t6, fog_color);
    ghost_fog_note(rdram, ctx);
    // Equal fog start and end would divide by zero: a span of 0 counts as 1.
    const int32_t start = game_half(rdram, rec + vr::fog_near), end = game_half(rdram, rec + vr::fog_far);
    const int32_t span = end - start != 0 ? end - start : 1;
    emit(rdram, 0xDB08'0000u, uint32_t(128000 / span) << 16 | (uint32_t((500 - start) * 256 / span) & 0xFFFF));

    emit(rdram, 0xE300'0A01u, 0x0010'0000u);
    emit(rdram, 0xD9FF'FFFFu, 0x0001'0000u);
    emit(rdram, 0xE200'1D00u, 0);
    frame_s32(rdram, frame, slot_depth) = 0;
    uint32_t& palette_mode = game_word(rdram, vd::palette_mode);
    if (palette_mode != 1) {
        emit(rdram, 0xE300'1001u, 0x0000'8000u);
        palette_mode = 1;
    }

    const uint32_t projection = block + 0x80 + 64 * v;
    const float w = game_float(rdram, rec + vr::view_width), h = game_float(rdram, rec + vr::view_height);
    const float near = game_float(rdram, rec + vr::near), far = game_float(rdram, rec + vr::far);
    if (game_word(rdram, rec + vr::projection_kind) != 0) {
        GameStackFrame call(ctx, 0x28);
        call.set_stack_arg(rdram, 4, float_bits(h / 2.0f));
        call.set_stack_arg(rdram, 5, float_bits(16.0f * near));
        call.set_stack_arg(rdram, 6, float_bits(16.0f * far));
        call.set_stack_arg(rdram, 7, float_bits(1.0f));
        call_args(rdram, ctx, ortho_matrix_routine, projection, float_bits(flip_sign(w / 2.0f)), float_bits(w / 2.0f),
                  float_bits(flip_sign(h / 2.0f)));
    } else {
        GameStackFrame call(ctx, 0x28);
        call.set_stack_arg(rdram, 4, float_bits(16.0f * near));
        set_reg(ctx, reg::s0, rec);
        set_freg(ctx, 8, far);
        set_freg(ctx, 24, 16.0f);
        scenery_fill_perspective(rdram, ctx);
        call.set_stack_arg(rdram, 5, float_bits(freg(ctx, 8) * 16.0f));
        call.set_stack_arg(rdram, 6, float_bits(1.0f));
        const uint32_t normalisation = frame.address(slot_normalisation);
        const float fov = game_float(rdram, rec + vr::fov_y) * game_float(rdram, vd::fov_to_degrees);
        call_args(rdram, ctx, perspective_matrix_routine, projection, normalisation, float_bits(fov), float_bits(w / h));
        emit(rdram, 0xDB0E'0000u, game_half(rdram, normalisation));
    }
    set_reg(ctx, reg::v0, emit(rdram, 0xDA38'0007u, projection));
    scenery_fill_projection_command(rdram, ctx);

    // Camera rotations.
    const bool mirrored = game_byte(rdram, vd::mirror_flag) != 0;
    auto cam_f = [&](uint32_t offset) { return game_float(rdram, cam + offset); };
    float at[3], up[3];
    if (game_byte(rdram, vd::view_roll_flag) == 0) {
        at[0] = mirrored ? cam_f(0x18) : flip_sign(cam_f(0x18));
        up[0] = mirrored ? cam_f(0x0C) : flip_sign(cam_f(0x0C));
        at[1] = cam_f(0x1C), at[2] = cam_f(0x20), up[1] = cam_f(0x10), up[2] = cam_f(0x14);
    } else {
        const uint32_t m = frame.address(slot_roll);
        call_args(rdram, ctx, routine_address::matrix3_copy, cam, m);
        set_freg(ctx, 12, game_float(rdram, vd::view_roll_angle));
        call_args(rdram, ctx, roll_routine, 0, m);
        if (mirrored) {
            game_word(rdram, m + 12) ^= 0x8000'0000u;
            game_word(rdram, m + 24) ^= 0x8000'0000u;
        }
        at[0] = flip_sign(game_float(rdram, m + 24)), at[1] = game_float(rdram, m + 28), at[2] = game_float(rdram, m + 32);
        up[0] = flip_sign(game_float(rdram, m + 12)), up[1] = game_float(rdram, m + 16), up[2] = game_float(rdram, m + 20);
    }
    look_at(rdram, ctx, vd::look_at_matrix, {0.0f, 0.0f, 0.0f}, at, up);
    look_at(rdram, ctx, td::billboard_rotation, {cam_f(0x18), cam_f(0x1C), cam_f(0x20)}, {0.0f, 0.0f, 0.0f},
            {cam_f(0x0C), cam_f(0x10), cam_f(0x14)});
    const float scale = game_float(rdram, vd::billboard_scale);
    if (scale != 1.0f) {
        for (uint32_t r = 0; r < 3; ++r) {
            for (uint32_t c = 0; c < 3; ++c) {
                game_float(rdram, td::billboard_rotation + 16 * r + 4 * c) *= scale;
            }
        }
    }
    call_args(rdram, ctx, 0x8007'BF2Cu, td::heading_rotation);

    const uint32_t fixed_vertex = block + 0x40 + 16 * v;
    const bool players = s16_at(rdram, vd::human_players) > 1;
    for (uint32_t k = 0; k < 3; ++k) {
        float e = game_float(rdram, td::billboard_rotation + 16 * k + 8);
        game_half(rdram, fixed_vertex + 2 * k) = players ? 0 : uint16_t(trunc_to_s32(480.0f * e));
    }

    const uint32_t rotation = block + 0x180 + 64 * v;
    call_args(rdram, ctx, 0x8007'BE08u, vd::look_at_matrix, rotation);
    emit(rdram, 0xDA38'0005u, rotation);
    const uint32_t base = block + 0x280;
    call_args(rdram, ctx, identity_matrix_routine, base);
    if (!mirrored) {
        game_word(rdram, base) = 0xFFFF'0000u;
    }
    set_reg(ctx, reg::v0, emit(rdram, 0xDA38'0003u, base));
    scenery_fill_view_command(rdram, ctx);

    game_half(rdram, td::deferred_pass) = 0;
    game_half(rdram, td::deferred_index) = 0xFFFF;
    const int32_t root = s16_at(rdram, ir::root_lists + 2 * v);
    if (root >= 0) {
        track_draw(rdram, ctx, uint32_t(root), v, 0);
    }

    draw_polygons(rdram, ctx, frame, v, cam);

    if (palette_mode != 1) {
        emit(rdram, 0xE300'1001u, 0x0000'8000u);
        palette_mode = 1;
    }
    if (frame_s32(rdram, frame, slot_depth) != 0) {
        emit(rdram, 0xE200'1D00u, 0);
    }
    if (frame_s32(rdram, frame, slot_fog) == 0) {
        fog_mode(rdram, true);
    }
    set_reg(ctx, reg::s6, vd::display_list_head);
    drone_cars_view_end(rdram, ctx);
    const int32_t deferred = s16_at(rdram, td::deferred_index);
    if (deferred >= 0) {
        game_half(rdram, td::deferred_pass) = 1;
        track_draw(rdram, ctx, uint32_t(deferred), v, 1);
        palette_mode = uint32_t(-1);
    }
    draw_world_models(rdram, ctx);
    scenery_fill_view_end(rdram, ctx);
}
