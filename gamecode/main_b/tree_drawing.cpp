// One chain of the instance tree drawn with its descendants: fixed-point matrices (plain,
// billboard, upright billboard), culled sub-lists that start with a bounding box, the model of
// each instance, children, and the deferred instances left for the second pass.
#include "gamecode/main_b/model_drawing.hpp"

#include <algorithm>
#include <cmath>

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "main_a/float_calls.hpp"
#include "main_b/draw_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using gamecode::draw_calls::CommandWriter;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace md = gamecode::model_drawing;
namespace ir = gamecode::instance_record;
namespace td = gamecode::tree_drawing;

namespace {

// The 4 x 4 16.16 fixed-point matrix: integer halves of the sixteen elements row by row, then
// their fraction halves.
void put_fixed(uint8_t* rdram, uint32_t to, const int32_t (&e)[16]) {
    for (uint32_t i = 0; i < 16; i += 2) {
        const uint32_t a = uint32_t(e[i]), b = uint32_t(e[i + 1]);
        game_word(rdram, to + 2 * i) = (a & 0xFFFF'0000u) | b >> 16;
        game_word(rdram, to + 32 + 2 * i) = a << 16 | (b & 0xFFFFu);
    }
}

// trunc_to_s32 for a single: toward zero, 0x7FFFFFFF for what does not fit and for NaN.
int32_t fixed_from(float value) {
    return value >= -2147483648.0f && value < 2147483648.0f ? int32_t(value) : 0x7FFF'FFFF;
}

bool out_of_range(const float (&t)[3]) {
    return t[0] <= -2048.0f || t[0] >= 2048.0f || std::fabs(t[1]) >= 2048.0f || t[2] <= -2048.0f || t[2] >= 2048.0f;
}

// Writes the matrix of rotation element (r, c) = rotation(r, c) and translation t (camera-relative
// at depth 0); v0 = 0 for a translation out of range.
template <class Rotation>
void build_matrix(uint8_t* rdram, GameContext* ctx, uint32_t view, uint32_t position, uint32_t to, int32_t depth, Rotation rotation) {
    float t[3];
    const uint32_t camera = md::camera_table + md::camera_size * view + md::camera_position;
    for (uint32_t k = 0; k < 3; ++k) {
        t[k] = game_float(rdram, position + 4 * k);
        if (depth == 0) {
            t[k] = t[k] - game_float(rdram, camera + 4 * k);
        }
    }
    if (out_of_range(t)) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    int32_t e[16] = {};
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 3; ++c) {
            e[4 * r + c] = fixed_from(rotation(r, c) * 65536.0f);
        }
        e[12 + r] = fixed_from(t[r] * 1048576.0f);
    }
    e[15] = 0x10000;
    put_fixed(rdram, to, e);
    set_reg(ctx, reg::v0, 1);
}

bool identity_below_top(uint8_t* rdram, uint32_t transform) {
    for (uint32_t k = 0; k < 3; ++k) {
        if (game_float(rdram, transform + 0x24 + 4 * k) != 0.0f || game_float(rdram, transform + 16 * k) != 1.0f) {
            return false;
        }
    }
    return true;
}

int32_t instance_index(uint32_t instance) { return int32_t((instance - ir::table) / ir::size); }

struct TreeCall {
    uint32_t pointer_at, first, view;
    int32_t depth;
    uint32_t push, inherit8, inherit_list;
};

int32_t draw_chain(uint8_t* rdram, GameContext* ctx, const TreeCall& call);

// The matrix of one instance into the pool; false when it is out of range.
bool instance_matrix(uint8_t* rdram, GameContext* ctx, uint32_t p, uint32_t flags, uint32_t view, int32_t depth, uint32_t pool) {
    const uint32_t transform = game_word(rdram, p + ir::transform);
    GameStackFrame frame(ctx, 0x20);
    if (flags & td::billboard) {
        uint32_t rotation = td::billboard_rotation;
        float scale = game_float(rdram, p + ir::scale);
        if (scale != 1.0f) {
            rotation = td::scaled_billboard_rotation;
            for (uint32_t i = 0; i < 16; ++i) {
                game_word(rdram, rotation + 4 * i) = game_word(rdram, td::billboard_rotation + 4 * i);
            }
            for (uint32_t r = 0; r < 3; ++r) {
                for (uint32_t c = 0; c < 3; ++c) {
                    game_float(rdram, rotation + 16 * r + 4 * c) *= scale;
                }
            }
        }
        frame.set_stack_arg(rdram, 4, uint32_t(depth));
        set_args(ctx, view, rotation, transform + 0x24, pool);
        billboard_matrix_build_8007B290(rdram, ctx);
    } else if (flags & td::upright_billboard) {
        frame.set_stack_arg(rdram, 4, uint32_t(depth));
        set_args(ctx, view, td::heading_rotation, transform + 0x24, pool);
        billboard_matrix_build_8007B290(rdram, ctx);
    } else {
        set_args(ctx, view, transform, pool, uint32_t(depth));
        instance_matrix_build_8007B00C(rdram, ctx);
    }
    return v0_u32(ctx) != 0;
}

int32_t draw_chain(uint8_t* rdram, GameContext* ctx, const TreeCall& call) {
    // The frame keeps the view word at sp + 0x118 (the caller's a2 home slot), which the
    // four-player view-bit hook reads, and the local write pointer the model draw writes through.
    GameStackFrame frame(ctx, 0x110);
    SavedRegisters saved(ctx, reg::s0, reg::s1, reg::s2, reg::s3, reg::s4, reg::s5, reg::s6, reg::s7, reg::fp);
    const uint32_t local = frame.address(0x100);
    game_word(rdram, frame.address(0x118)) = call.view;
    CommandWriter out{rdram, game_word(rdram, call.pointer_at)};
    scenery_fill_tree_begin(rdram, ctx);
    set_reg(ctx, reg::a2, call.view);
    set_reg(ctx, reg::s0, call.view * 2);
    players4_sibling_link(rdram, ctx);
    const uint32_t link = ir::next_sibling + a_u32(ctx, reg::s0);

    int32_t count = 0;
    uint32_t p = call.first;
    const bool deferred_pass = s16_at(rdram, td::deferred_pass) == 1;
    while (true) {
        set_reg(ctx, reg::s7, p);
        set_reg(ctx, reg::t1, game_word(rdram, p + ir::flags));
        scenery_fill_instance_begin(rdram, ctx);
        race_test_instance_hide(rdram, ctx);
        const uint32_t flags = a_u32(ctx, reg::t1);
        const int32_t next = s16_at(rdram, p + link);
        const uint32_t transform = game_word(rdram, p + ir::transform);
        const uint32_t own_list = game_word(rdram, p + ir::palette_record);
        const uint32_t list = own_list != 0 ? own_list : call.inherit_list;
        do {
            if (flags & td::hidden) {
                break;
            }
            const uint32_t want = call.push != 0 || next >= 0 ? 1 : 0;
            if (!deferred_pass && (flags & td::deferred)) {
                if (s16_at(rdram, td::deferred_index) == -1) {
                    game_half(rdram, td::deferred_index) = uint16_t(instance_index(p));
                }
                break;
            }
            const int32_t child = s16_at(rdram, p + ir::first_child);
            if (child < 0) {
                set_reg(ctx, reg::a0, call.view);
                players4_view_bit(rdram, ctx);
                if (flags & a_u32(ctx, reg::t7)) {
                    break;
                }
            }
            if (flags & td::camera_vertex) {
                out.put(0x0100'1012u, game_word(rdram, td::frame_matrix_block) + 0x40 + 16 * call.view);
            }

            uint32_t pushed = 0;
            if (!(flags & td::no_matrix) &&
                !((flags & td::always_matrix) == 0 && call.depth > 0 && identity_below_top(rdram, transform))) {
                uint32_t& pool = game_word(rdram, td::matrix_pool);
                if (!instance_matrix(rdram, ctx, p, flags, call.view, call.depth, pool)) {
                    break;
                }
                const uint32_t command = out.at;
                out.put(0xDA38'0000u | (want ^ 1), pool);
                set_reg(ctx, reg::v0, command);
                scenery_fill_matrix_command(rdram, ctx);
                pool += 64;
                pushed = want;
            }

            // A culled sub-list: a branch from the main list to commands that start with a box
            // test, dropped again when nothing in it is drawn.
            uint32_t main_position = 0;
            int32_t remembered = 0;
            bool sub_list = false;
            bool own_model = true;
            auto open_sub_list = [&] {
                uint32_t& sub = game_word(rdram, td::sub_list_pointer);
                out.put(0xDE00'0000u, sub);
                main_position = out.at;
                remembered = count;
                out.at = sub;
                count = 0;
                sub_list = true;
            };
            if (flags & (td::box_a | td::box_b)) {
                open_sub_list();
                out.put(0x0100'8010u, flags & td::box_a ? td::fixed_box_a : td::fixed_box_b);
                out.put(0x0300'0000u, 0x0000'000Eu);
            } else if (uint32_t field = (flags >> 19) & 7; field != 0) {
                const uint32_t n = field + 1, k = flags >> 22;
                auto box = [&](uint32_t vertex, uint32_t axis) { return s16_at(rdram, td::box_vertices + 16 * vertex + 2 * axis); };
                const float mx = float(std::max(box(k, 0), box(k + 7, 0))), mz = float(std::max(box(k, 2), box(k + 7, 2)));
                const float r = std::sqrt(mx * mx + mz * mz) * 0.0625f;
                const uint32_t camera = md::camera_table + md::camera_size * call.view + md::camera_position;
                const float dx = game_float(rdram, transform + 0x24) - game_float(rdram, camera);
                const float dz = game_float(rdram, transform + 0x2C) - game_float(rdram, camera + 8);
                const float d = std::sqrt(dx * dx + dz * dz);
                set_freg(ctx, 8, game_float(rdram, td::lod_distance_far));
                scenery_fill_lod_distance(rdram, ctx);
                if (d - r > freg(ctx, 8)) {
                    own_model = false;
                } else {
                    open_sub_list();
                    game_word(rdram, td::state_cache) = 0;
                    game_word(rdram, td::texture_cache) = 0;
                    out.put(0x0100'0000u | n << 12 | (n & 0x7F) * 2, td::box_vertices + 16 * k);
                    out.put(0x0300'0000u, ((n - 1) * 2) & 0xFFFF);
                }
            }

            if (own_model) {
                game_word(rdram, local) = out.at;
                GameStackFrame args(ctx, 0x18);
                game_word(rdram, args.address(0)) = local;
                game_word(rdram, args.address(20)) = list;
                set_reg(ctx, reg::s7, p);
                set_reg(ctx, reg::t1, uint32_t(call.depth));
                set_reg(ctx, reg::a2, call.view);
                set_reg(ctx, reg::a3, call.inherit8);
                model_instance_draw_8007AA48(rdram, ctx);
                count += a_s32(ctx, reg::v0);
                out.at = game_word(rdram, local);
            }
            if (child >= 0) {
                game_word(rdram, local) = out.at;
                const TreeCall inner{local, ir::address(child), call.view, call.depth + (pushed == 1 ? 1 : 0),
                                     s16_at(rdram, p + ir::next_sibling) >= 0 ? 1u : 0u, call.inherit8 | (flags & 8), list};
                count += draw_chain(rdram, ctx, inner);
                out.at = game_word(rdram, local);
            }
            if (sub_list) {
                uint32_t& sub = game_word(rdram, td::sub_list_pointer);
                if (count > 0) {
                    out.put(0xDF00'0000u, 0);
                    sub = out.at;
                    out.at = main_position;
                } else {
                    out.at = main_position - 8;
                }
                count = remembered + count;
            }
            if (pushed == 1) {
                if (count > 0) {
                    out.put(0xD838'0002u, 64);
                } else {
                    out.at -= 8;
                }
                scenery_fill_pop(rdram, ctx);
            }
        } while (false);

        int32_t following = next;
        while (following >= 0 && s16_at(rdram, td::deferred_pass) == 1 &&
               !(game_word(rdram, ir::address(following) + ir::flags) & td::deferred)) {
            following = s16_at(rdram, ir::address(following) + link);
        }
        if (following < 0) {
            break;
        }
        p = ir::address(following);
    }

    set_reg(ctx, reg::t6, out.at);
    set_reg(ctx, reg::t7, call.pointer_at);
    scenery_fill_tree_end(rdram, ctx);
    game_word(rdram, call.pointer_at) = a_u32(ctx, reg::t6);
    return count;
}

} // namespace

extern "C" void instance_matrix_build_8007B00C(uint8_t* rdram, GameContext* ctx) {
    if (scenery_fill_instance_matrix(rdram, ctx) != 0) {
        return;
    }
    const uint32_t view = a_u32(ctx, reg::a0), transform = a_u32(ctx, reg::a1), to = a_u32(ctx, reg::a2);
    build_matrix(rdram, ctx, view, transform + 0x24, to, a_s32(ctx, reg::a3),
                 [&](uint32_t r, uint32_t c) { return game_float(rdram, transform + 12 * r + 4 * c); });
}

extern "C" void billboard_matrix_build_8007B290(uint8_t* rdram, GameContext* ctx) {
    if (scenery_fill_billboard_matrix(rdram, ctx) != 0) {
        return;
    }
    const uint32_t view = a_u32(ctx, reg::a0), rotation = a_u32(ctx, reg::a1), position = a_u32(ctx, reg::a2);
    const uint32_t to = a_u32(ctx, reg::a3);
    const int32_t depth = int32_t(game_word(rdram, a_u32(ctx, reg::sp) + 16));
    build_matrix(rdram, ctx, view, position, to, depth,
                 [&](uint32_t r, uint32_t c) { return game_float(rdram, rotation + 16 * c + 4 * r); });
}

extern "C" void track_draw_8007B518(uint8_t* rdram, GameContext* ctx) {
    const uint32_t sp = a_u32(ctx, reg::sp);
    const TreeCall call{a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2), a_s32(ctx, reg::a3),
                        game_word(rdram, sp + 16), game_word(rdram, sp + 20), game_word(rdram, sp + 24)};
    set_reg(ctx, reg::v0, uint32_t(draw_chain(rdram, ctx, call)));
}
