// Collision queries: the quadtree walk, the packed cell lists, the point-over-polygon test and
// the ground probe, in single precision in the game's order of operations. The tables are read
// from game memory on every call (the converters of added tracks write the same layout).
#include "gamecode/main_b/collision_queries.hpp"

#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/curved_surfaces.hpp"
#include "gamecode/main_b/track_collision.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace tc = gamecode::track_collision;
namespace k = gamecode::collision_queries;

namespace {

uint32_t node_address(uint8_t* rdram, uint32_t index) {
    return game_word(rdram, tc::collision_tree_nodes) + tc::node::size * index;
}

// Big-endian u16 read byte by byte: the packed lists are not aligned.
uint32_t be16(uint8_t* rdram, uint32_t address) {
    return uint32_t(game_byte(rdram, address)) << 8 | game_byte(rdram, address + 1);
}

float coordinate(uint8_t* rdram, uint32_t vertex, uint32_t field, uint32_t fraction_shift) {
    uint32_t fraction = game_half(rdram, vertex + tc::vertex::fractions) >> fraction_shift;
    return tc::vertex::coordinate(s16_at(rdram, vertex + field), fraction);
}

// A polygon's vertex list: n indices (a run byte of 0xC0 or more after an entry stands for the
// following indices while at least two remain), then the section index. Runs never place more
// than n indices: a longer one in a corrupt list would write past the routine's array.
uint32_t expand_vertex_list(uint8_t* rdram, uint32_t list, uint32_t n, uint16_t* indices) {
    uint32_t count = 0;
    while (count < n) {
        uint32_t index = be16(rdram, list);
        list += 2;
        uint32_t run = 0;
        if (n - count >= 2 && game_byte(rdram, list) >= tc::vertex_run::marker) {
            run = game_byte(rdram, list) & tc::vertex_run::count_mask;
            list += 1;
        }
        for (uint32_t r = 0; r <= run && count < n; ++r) {
            indices[count++] = uint16_t(index + r);
        }
    }
    return be16(rdram, list);
}

bool never_a_floor(uint32_t flags) {
    uint32_t type = flags & tc::polygon::surface_type_mask;
    return type == tc::polygon::surface_one_sided_a || type == tc::polygon::surface_one_sided_b;
}

} // namespace

extern "C" void collision_noop_a_8006C660(uint8_t*, GameContext*) {}
extern "C" void collision_noop_b_8006C668(uint8_t*, GameContext*) {}

extern "C" void collision_tree_descend_8006CD60(uint8_t* rdram, GameContext* ctx) {
    uint32_t node = a_u32(ctx, reg::a0);
    const int32_t x = s16_reg(ctx, reg::a1), z = s16_reg(ctx, reg::a2);
    const uint32_t quadrant_out = a_u32(ctx, reg::a3);
    for (;;) {
        int32_t mid_x = (s16_at(rdram, node + tc::node::x_min) + s16_at(rdram, node + tc::node::x_max)) >> 1;
        int32_t mid_z = (s16_at(rdram, node + tc::node::z_min) + s16_at(rdram, node + tc::node::z_max)) >> 1;
        set_reg(ctx, reg::a0, node);
        set_reg(ctx, reg::t4, uint32_t(mid_x));
        set_reg(ctx, reg::t7, uint32_t(mid_z));
        collision_ext_midpoints(rdram, ctx);
        mid_x = a_s32(ctx, reg::t4);
        mid_z = a_s32(ctx, reg::t7);

        uint32_t q = (x >= mid_x ? tc::node::quadrant_east : 0) + (z < mid_z ? tc::node::quadrant_south : 0);
        if ((game_byte(rdram, node + tc::node::quadrant_bits) & (1u << q)) == 0) {
            game_half(rdram, quadrant_out) = uint16_t(q);
            set_reg(ctx, reg::v0, node);
            return;
        }
        uint32_t child = game_half(rdram, node + tc::node::quadrant + 2 * q);
        if (child == 0) {
            set_reg(ctx, reg::v0, 0);
            return;
        }
        node = node_address(rdram, child);
    }
}

extern "C" void collision_cell_query_8006CE28(uint8_t* rdram, GameContext* ctx) {
    uint32_t node = a_u32(ctx, reg::a0);
    if (node == 0) {
        node = node_address(rdram, 0);
    }
    const int32_t x = s16_reg(ctx, reg::a1), z = s16_reg(ctx, reg::a2);
    for (;;) {
        // The maxima are exclusive: a point on x_max belongs to the next root of the chain.
        if (s16_at(rdram, node + tc::node::x_min) <= x && x < s16_at(rdram, node + tc::node::x_max) &&
            s16_at(rdram, node + tc::node::z_min) <= z && z < s16_at(rdram, node + tc::node::z_max)) {
            set_reg(ctx, reg::a0, node);
            collision_tree_descend_8006CD60(rdram, ctx);
            return;
        }
        int32_t next = s16_at(rdram, node + tc::node::next_root);
        if (next < 0) {
            set_reg(ctx, reg::v0, 0);
            return;
        }
        node = node_address(rdram, uint32_t(next));
    }
}

extern "C" void cell_list_expand_8006CCEC(uint8_t* rdram, GameContext* ctx) {
    if (collision_ext_list_expand(rdram, ctx) != 0) {
        return;
    }
    const int32_t n = a_s32(ctx, reg::a0);
    const int32_t hint = a_s32(ctx, reg::t0);
    uint32_t front = a_u32(ctx, reg::a1);
    uint32_t back = front + 2 * uint32_t(n) - 2;
    uint32_t runs = a_u32(ctx, reg::a2);
    int32_t placed = 0;
    while (placed < n) {
        uint32_t b0 = game_byte(rdram, runs), b1 = game_byte(rdram, runs + 1);
        runs += 2;
        uint32_t index = (b0 & 0x1F) << 8 | b1;
        uint32_t count = (b0 >> 5) + 1;
        // A run never places more than n indices (a corrupt count would write below the array).
        for (uint32_t i = 0; i < count && placed < n; ++i, ++index, ++placed) {
            if (int32_t(index) == hint) {
                game_half(rdram, front) = uint16_t(index);
                front += 2;
            } else {
                game_half(rdram, back) = uint16_t(index);
                back -= 2;
            }
        }
    }
    set_reg(ctx, reg::v0, back);
    set_reg(ctx, reg::a0, 0);
    set_reg(ctx, reg::a1, front);
    set_reg(ctx, reg::a2, runs);
}

extern "C" void collision_polygon_test_8006C670(uint8_t* rdram, GameContext* ctx) {
    const uint32_t polygon = a_u32(ctx, reg::s2), point = a_u32(ctx, reg::t1), second = a_u32(ctx, reg::s4);
    const uint32_t bound = a_u32(ctx, reg::s6), local = a_u32(ctx, reg::s0), frame_out = a_u32(ctx, reg::s3);
    const float lower = freg(ctx, 22);
    SavedRegisters saved(ctx, reg::a0, reg::a1, reg::a2);  // only v0 and t2 change
    GameStackFrame frame(ctx, 0x30);
    const uint32_t offset = frame.address(0x10), second_local = frame.address(0x1C);

    const uint32_t flags = game_half(rdram, polygon + tc::polygon::flags);
    const uint32_t n = game_half(rdram, polygon + tc::polygon::shape) & tc::polygon::vertex_count_mask;
    uint16_t indices[tc::polygon::vertex_count_mask] = {};
    uint32_t list = game_word(rdram, tc::collision_vertex_lists) + game_half(rdram, polygon + tc::polygon::vertex_list);
    set_reg(ctx, reg::t2, expand_vertex_list(rdram, list, n, indices));

    const uint32_t vertices = game_word(rdram, tc::collision_vertices);
    const uint32_t v0 = vertices + tc::vertex::size * indices[0];
    const Vec3 origin{coordinate(rdram, v0, tc::vertex::x, tc::vertex::x_fraction_shift),
                      coordinate(rdram, v0, tc::vertex::y, tc::vertex::y_fraction_shift),
                      coordinate(rdram, v0, tc::vertex::z, tc::vertex::z_fraction_shift)};
    const Vec3 p = load_vec3(rdram, point);
    store_vec3(rdram, offset, {p.x - origin.x, p.y - origin.y, p.z - origin.z});
    for (uint32_t i = 0; i < 9; ++i) {
        game_float(rdram, frame_out + 4 * i) = float(s16_at(rdram, polygon + tc::polygon::axis_x + 2 * i)) / tc::polygon::axis_one;
    }
    vector_products(rdram, ctx, offset, local, frame_out);
    const Vec3 l = load_vec3(rdram, local);
    set_reg(ctx, reg::v0, 0);
    if (l.y <= lower || l.y > f32(rdram, bound)) {
        return;
    }

    // The outline in the polygon's plane, V0 at the origin: edges V(n-1) -> V0, V0 -> V1, ...
    // A point on an edge passes.
    float xs[tc::polygon::vertex_count_mask] = {}, zs[tc::polygon::vertex_count_mask] = {};
    for (uint32_t i = 1; i < n; ++i) {
        uint32_t v = vertices + tc::vertex::size * indices[i];
        xs[i] = coordinate(rdram, v, tc::vertex::x, tc::vertex::x_fraction_shift);
        zs[i] = coordinate(rdram, v, tc::vertex::z, tc::vertex::z_fraction_shift);
    }
    for (uint32_t a = n - 1, b = 0; b < n; a = b, ++b) {
        if ((l.z - zs[a]) * (xs[b] - xs[a]) - (l.x - xs[a]) * (zs[b] - zs[a]) < 0.0f) {
            return;
        }
    }
    game_float(rdram, bound) = l.y;
    set_reg(ctx, reg::v0, 1);

    // One-sided surfaces count only for a point that came from above: the second point lay
    // higher and not more than 0.25 under the plane.
    if (second != 0 && never_a_floor(flags)) {
        const Vec3 q = load_vec3(rdram, second);
        store_vec3(rdram, offset, {q.x - origin.x, q.y - origin.y, q.z - origin.z});
        vector_products(rdram, ctx, offset, second_local, frame_out);
        float l2y = f32(rdram, second_local + 4);
        if (!(l.y < l2y && l2y >= -0.25f)) {
            set_reg(ctx, reg::v0, 0);
        }
    }
}

extern "C" void ground_probe_8006CF00(uint8_t* rdram, GameContext* ctx) {
    const uint32_t point = a_u32(ctx, reg::a0), surface_out = a_u32(ctx, reg::a1), frame_out = a_u32(ctx, reg::a2);
    SavedRegisters saved(ctx, reg::s0, reg::s2, reg::s3, reg::s4, reg::s6, fpr_register(22));
    GameStackFrame frame(ctx, 0xE0);
    const uint32_t local = frame.address(0x20), polygon_frame = frame.address(0x2C);
    const uint32_t bound = frame.address(0x50), quadrant = frame.address(0x54);
    const uint32_t own_array = frame.address(k::ground_probe_array);

    float x = f32(rdram, point), z = f32(rdram, point + 8);
    if (x < 0.0f) {
        x -= f32(rdram, k::probe_floor_bias_x);
    }
    if (z < 0.0f) {
        z -= f32(rdram, k::probe_floor_bias_z);
    }
    set_reg(ctx, reg::t0, point);
    set_reg(ctx, reg::a1, uint32_t(trunc_to_s32(x)));
    set_reg(ctx, reg::a2, uint32_t(trunc_to_s32(z)));
    collision_ext_cell_coords(rdram, ctx);
    set_args(ctx, 0, uint32_t(s16_reg(ctx, reg::a1)), uint32_t(s16_reg(ctx, reg::a2)), quadrant);
    collision_cell_query_8006CE28(rdram, ctx);
    const uint32_t leaf = v0_u32(ctx);
    if (leaf == 0) {
        return;
    }
    const uint32_t q = game_half(rdram, quadrant);
    set_reg(ctx, reg::t8, q);
    set_reg(ctx, reg::v1, game_half(rdram, leaf + tc::node::quadrant + 2 * q));
    collision_ext_list_offset_probe(rdram, ctx);
    const uint32_t offset = a_u32(ctx, reg::v1);
    if (offset == 0) {
        set_reg(ctx, reg::v0, 0);
        return;
    }

    // The list goes to the probe's scratch block (a count byte of up to 255 does not fit the
    // frame's own 36 entries); the array register is redirected again for the loop.
    const uint32_t list = game_word(rdram, tc::collision_cell_lists) + offset;
    const uint32_t n = game_byte(rdram, list);
    set_reg(ctx, reg::a1, own_array);
    records_redirect_slot_ground_probe(rdram, ctx, &ctx->gpr[reg::a1]);
    set_reg(ctx, reg::a0, n);
    set_reg(ctx, reg::a2, list + 1);
    set_reg(ctx, reg::t0, uint32_t(-1));
    cell_list_expand_8006CCEC(rdram, ctx);
    set_reg(ctx, reg::a1, own_array);
    records_redirect_slot_ground_probe(rdram, ctx, &ctx->gpr[reg::a1]);
    const uint32_t array = a_u32(ctx, reg::a1);

    const uint32_t polygons = game_word(rdram, tc::collision_polygons);
    float best = k::probe_search_start, height = 0.0f;
    uint32_t best_polygon = 0, section = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t polygon = polygons + tc::polygon::size * game_half(rdram, array + 2 * i);
        if (never_a_floor(game_half(rdram, polygon + tc::polygon::flags))) {
            continue;
        }
        game_float(rdram, bound) = best;
        set_reg(ctx, reg::s2, polygon);
        set_reg(ctx, reg::t1, point);
        set_reg(ctx, reg::s4, 0);
        set_freg(ctx, 22, -20.0f);
        set_reg(ctx, reg::s6, bound);
        set_reg(ctx, reg::s0, local);
        set_reg(ctx, reg::s3, polygon_frame);
        collision_polygon_test_8006C670(rdram, ctx);
        if (v0_u32(ctx) == 0) {
            continue;
        }
        const float h = f32(rdram, bound);
        if (std::fabs(h) < best) {  // kept: equal heights keep the earlier polygon
            best = std::fabs(h);
            height = h;
            best_polygon = polygon;
            section = a_u32(ctx, reg::t2);
            copy_words(rdram, surface_out, local, 3);
            matrix3_copy(rdram, ctx, polygon_frame, frame_out);
        }
    }
    set_reg(ctx, reg::v0, 0);
    if (best == k::probe_search_start) {
        return;
    }

    const uint32_t flags = game_half(rdram, best_polygon + tc::polygon::flags);
    if (flags & tc::polygon::tube_section) {
        frame.set_stack_arg(rdram, 4, frame_out);
        frame.set_stack_arg(rdram, 5, float_bits(k::probe_search_start));
        frame.set_stack_arg(rdram, 6, uint32_t(-1));
        set_args(ctx, best_polygon, section, point, surface_out);
        tube_refine_8006C2B8(rdram, ctx);
        height = f32(rdram, surface_out + 4);
        if (height < -5.0f) {
            set_reg(ctx, reg::v0, 0);
            return;
        }
    } else if (flags & tc::polygon::curved_road) {
        frame.set_stack_arg(rdram, 4, frame_out);
        set_args(ctx, best_polygon, section, point, surface_out);
        curved_road_refine_8006BDA8(rdram, ctx);
        for (uint32_t row = 0; row < 3; ++row) {
            set_args(ctx, frame_out + 12 * row);
            vector_normalize_8006BC78(rdram, ctx);
        }
    }
    // The point moved along the surface normal onto the surface.
    const Vec3 p = load_vec3(rdram, point), normal = load_vec3(rdram, frame_out + 12);
    store_vec3(rdram, surface_out, {p.x - height * normal.x, p.y - height * normal.y, p.z - height * normal.z});
    set_reg(ctx, reg::v0, best_polygon);
}

extern "C" void vector_normalize_8006BC78(uint8_t* rdram, GameContext* ctx) {
    const uint32_t address = a_u32(ctx, reg::a0);
    const Vec3 v = load_vec3(rdram, address);
    const float length = std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
    if (!(length > f32(rdram, k::normalize_epsilon))) {
        set_freg(ctx, 0, 0.0f);
        return;
    }
    store_vec3(rdram, address, {v.x / length, v.y / length, v.z / length});
    set_freg(ctx, 0, length);
}

extern "C" void vector_normalize_or_x_8006D2D8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t address = a_u32(ctx, reg::a0);
    const Vec3 v = load_vec3(rdram, address);
    const float length = std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
    if (length == 0.0f) {
        store_vec3(rdram, address, {1.0f, 0.0f, 0.0f});
    } else {
        store_vec3(rdram, address, {v.x / length, v.y / length, v.z / length});
    }
    set_freg(ctx, 0, length);
}

extern "C" void point_to_frame_8006BD04(uint8_t* rdram, GameContext* ctx) {
    const uint32_t out = a_u32(ctx, reg::a1), m = a_u32(ctx, reg::a2);
    const Vec3 p = load_vec3(rdram, a_u32(ctx, reg::a3)), o = load_vec3(rdram, a_u32(ctx, reg::t0));
    GameStackFrame frame(ctx, 0x20);
    const uint32_t offset = frame.address(0x10);
    store_vec3(rdram, offset, {p.x - o.x, p.y - o.y, p.z - o.z});
    vector_products(rdram, ctx, offset, out, m);
}

extern "C" void vector_lerp_8006BD54(uint8_t* rdram, GameContext* ctx) {
    const uint32_t from = a_u32(ctx, reg::a0), to = a_u32(ctx, reg::a1), out = a_u32(ctx, reg::a3);
    const float t = bits_float(a_u32(ctx, reg::a2));
    for (uint32_t i = 0; i < 12; i += 4) {
        game_float(rdram, out + i) = f32(rdram, from + i) * (1.0f - t) + f32(rdram, to + i) * t;
    }
}
