// Curved surfaces: heights and frames over curved roads and inside tube sections from the track
// section records, and the matrix turns by a given sine and cosine.
#include "gamecode/main_b/curved_surfaces.hpp"

#include <cmath>

#include "gamecode/main_b/collision_queries.hpp"
#include "gamecode/main_b/track_collision.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace tc = gamecode::track_collision;
namespace k = gamecode::curved_surfaces;

namespace {

struct Sections {
    uint32_t current, next;  // the section after the last one is section 0
};
Sections sections_at(uint8_t* rdram, uint32_t index) {
    uint32_t base = game_word(rdram, tc::track_sections);
    uint32_t count = game_half(rdram, game_word(rdram, tc::track_section_header) + tc::section_header::count);
    uint32_t next = index + 1 >= count ? 0 : index + 1;
    return {base + tc::section::size * index, base + tc::section::size * next};
}

void point_to_frame(uint8_t* rdram, GameContext* ctx, uint32_t out, uint32_t m, uint32_t point, uint32_t origin) {
    set_reg(ctx, reg::a1, out);
    set_reg(ctx, reg::a2, m);
    set_reg(ctx, reg::a3, point);
    set_reg(ctx, reg::t0, origin);
    point_to_frame_8006BD04(rdram, ctx);
}

void lerp(uint8_t* rdram, GameContext* ctx, uint32_t from, uint32_t to, float t, uint32_t out) {
    set_args(ctx, from, to, float_bits(t), out);
    vector_lerp_8006BD54(rdram, ctx);
}

float lerp(float from, float to, float t) { return from * (1.0f - t) + to * t; }

// The turns by (s, c) read each pair of rows before writing either.
template <class Turn>
void turn_rows(uint8_t* rdram, GameContext* ctx, uint32_t first, uint32_t second, Turn turn) {
    const uint32_t m = a_u32(ctx, reg::a2);
    const float s = freg(ctx, 12), c = freg(ctx, 14);
    for (uint32_t i = 0; i < 12; i += 4) {
        float& a = game_float(rdram, m + 12 * first + i);
        float& b = game_float(rdram, m + 12 * second + i);
        const float old_a = a, old_b = b;
        a = turn(s, c, old_a, old_b, true);
        b = turn(s, c, old_a, old_b, false);
    }
}

void rotate(uint8_t* rdram, GameContext* ctx, GameFunction* routine, uint32_t m, float s, float c) {
    set_reg(ctx, reg::a2, m);
    set_freg(ctx, 12, s);
    set_freg(ctx, 14, c);
    routine(rdram, ctx);
}

// A turn by the angle whose sine and cosine are proportional to (s, c).
void rotate_toward(uint8_t* rdram, GameContext* ctx, GameFunction* routine, uint32_t m, float s, float c) {
    const float length = std::sqrt(s * s + c * c);
    rotate(rdram, ctx, routine, m, s / length, c / length);
}

} // namespace

extern "C" void matrix_rotate_y_8006BB60(uint8_t* rdram, GameContext* ctx) {
    turn_rows(rdram, ctx, 0, 2, [](float s, float c, float r0, float r2, bool first) {
        return first ? c * r0 + s * r2 : c * r2 - s * r0;
    });
}

extern "C" void matrix_rotate_x_8006C188(uint8_t* rdram, GameContext* ctx) {
    turn_rows(rdram, ctx, 1, 2, [](float s, float c, float r1, float r2, bool first) {
        return first ? c * r1 - s * r2 : s * r1 + c * r2;
    });
}

extern "C" void matrix_rotate_z_8006C220(uint8_t* rdram, GameContext* ctx) {
    turn_rows(rdram, ctx, 0, 1, [](float s, float c, float r0, float r1, bool first) {
        return first ? c * r0 - s * r1 : s * r0 + c * r1;
    });
}

extern "C" void matrix_heading_8006BBF8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t m = a_u32(ctx, reg::a0), out = a_u32(ctx, reg::a1);
    const float limit = f32(rdram, k::heading_vertical);
    // Row 2 (forward) standing vertical gives no heading of its own: row 0 gives it instead.
    if (std::fabs(f32(rdram, m + 24)) < limit && std::fabs(f32(rdram, m + 32)) < limit) {
        set_freg(ctx, 12, f32(rdram, m + 8));
        set_freg(ctx, 14, f32(rdram, m));
    } else {
        set_freg(ctx, 12, -f32(rdram, m + 24));
        set_freg(ctx, 14, f32(rdram, m + 32));
    }
    call_by_address(rdram, ctx, float_atan2_routine);
    game_float(rdram, out) = freg(ctx, 0);
}

extern "C" void curved_road_refine_8006BDA8(uint8_t* rdram, GameContext* ctx) {
    const auto [s, n] = sections_at(rdram, a_u32(ctx, reg::a1) & 0xFFFF);
    const uint32_t point = a_u32(ctx, reg::a2), local_out = a_u32(ctx, reg::a3);
    const uint32_t frame_out = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    GameStackFrame frame(ctx, 0x78);
    const uint32_t local = frame.address(0x10), start = frame.address(0x1C), end = frame.address(0x28);
    const uint32_t chord = frame.address(0x34), surface = frame.address(0x40);
    auto field = [&](uint32_t section, uint32_t offset) { return f32(rdram, section + offset); };

    point_to_frame(rdram, ctx, local, s + tc::section::frame, point, s + tc::section::origin);
    const Vec3 l = load_vec3(rdram, local);
    // v runs from 0 on the start line to 1 on the end line, u from 0 on the left edge to 1 on
    // the right one.
    const float start_skew = field(s, tc::section::start_skew);
    const float local_length = field(s, tc::section::length) + (field(s, tc::section::end_skew) - start_skew) * l.x;
    const float v = (l.z - start_skew * l.x) / local_length;
    const float u = l.x > 0.0f
                        ? 0.5f + 0.5f * l.x / (field(s, tc::section::right_edge_base) + field(s, tc::section::right_edge_slope) * l.z)
                        : 0.5f - 0.5f * l.x / (field(s, tc::section::left_edge_base) + field(s, tc::section::left_edge_slope) * l.z);

    // Frame rows: lateral D, normal E = C x D, forward C (not normalised).
    const uint32_t d_row = frame_out, e_row = frame_out + 12, c_row = frame_out + 24;
    lerp(rdram, ctx, s + tc::section::forward_left, s + tc::section::forward_right, u, start);
    lerp(rdram, ctx, n + tc::section::forward_left, n + tc::section::forward_right, u, end);
    lerp(rdram, ctx, start, end, v, c_row);
    lerp(rdram, ctx, s + tc::section::lateral, n + tc::section::lateral, v, d_row);
    store_vec3(rdram, e_row, cross(load_vec3(rdram, c_row), load_vec3(rdram, d_row)));

    // The straight chord between the two start lines at u, then the bow away from it.
    auto line_point = [&](uint32_t section, uint32_t out) {
        const Vec3 origin = load_vec3(rdram, section + tc::section::origin);
        const Vec3 lateral = load_vec3(rdram, section + tc::section::lateral);
        const float across = field(section, tc::section::width) * (u - 0.5f);
        store_vec3(rdram, out, {origin.x + lateral.x * across, origin.y + lateral.y * across, origin.z + lateral.z * across});
    };
    line_point(s, start);
    line_point(n, end);
    lerp(rdram, ctx, start, end, v, chord);
    const float h0 = lerp(field(s, tc::section::bow_left), field(s, tc::section::bow_right), u);
    const float h1 = lerp(field(n, tc::section::bow_left), field(n, tc::section::bow_right), u);
    const float v2 = v * v, v3 = v2 * v;
    const float bow = (h0 * v - (2.0f * h0 - h1) * v2) + (h0 - h1) * v3;
    const float d = local_length * bow;
    const Vec3 w0 = load_vec3(rdram, chord), e = load_vec3(rdram, e_row);
    store_vec3(rdram, surface, {w0.x - e.x * d, w0.y - e.y * d, w0.z - e.z * d});
    point_to_frame(rdram, ctx, local_out, frame_out, point, surface);
}

extern "C" void tube_refine_8006C2B8(uint8_t* rdram, GameContext* ctx) {
    const auto [s, n] = sections_at(rdram, a_u32(ctx, reg::a1) & 0xFFFF);
    const uint32_t point = a_u32(ctx, reg::a2), local_out = a_u32(ctx, reg::a3);
    const uint32_t sp = a_u32(ctx, reg::sp);
    const uint32_t frame_out = game_word(rdram, sp + 16);
    const float bound = f32(rdram, sp + 20);
    auto field = [&](uint32_t section, uint32_t offset) { return f32(rdram, section + offset); };

    matrix3_copy(rdram, ctx, s + tc::section::frame, frame_out);
    point_to_frame(rdram, ctx, local_out, s + tc::section::frame, point, s + tc::section::origin);
    const Vec3 l = load_vec3(rdram, local_out);
    const float length = field(s, k::tube_length);
    const float along = l.z < 0.0f ? 0.0f : (l.z > length ? length : l.z);
    const float t = along / length;
    const float flat = lerp(field(s, k::tube_flat), field(n, k::tube_flat), t);
    const float outer = lerp(field(s, k::tube_outer), field(n, k::tube_outer), t);
    const float radius = (outer - flat) - k::tube_wall_margin;
    float a = l.x + field(s, k::tube_offset);
    float h;
    if (f32(rdram, frame_out + 16) >= 0.0f) {
        h = l.y - radius;
    } else {
        rotate(rdram, ctx, matrix_rotate_z_8006C220, frame_out, 0.0f, -1.0f);
        a = -a;
        h = (radius - l.y) + 5.0f;
    }
    float& local_y = game_float(rdram, local_out + 4);

    if (-flat <= a && a <= flat) {
        // The flat strip: the floor below the axis, the ceiling (frame turned over) above it.
        if (h <= 0.0f) {
            local_y = h + radius;
        } else {
            local_y = radius - h;
            rotate(rdram, ctx, matrix_rotate_z_8006C220, frame_out, 0.0f, -1.0f);
        }
        return;
    }
    // A round side, centred at the strip's edge.
    const float d = a > flat ? a - flat : a + flat;
    const float r = std::sqrt(d * d + h * h);
    if (double(r) < game_double(rdram, k::tube_axis_epsilon)) {
        local_y = local_y + radius;
        return;
    }
    local_y = radius - r;
    if (!(local_y < bound)) {
        return;
    }
    const float flat_change = field(n, k::tube_flat) - field(s, k::tube_flat);
    const float g = (field(n, k::tube_outer) - field(n, k::tube_flat)) - (field(s, k::tube_outer) - field(s, k::tube_flat));
    if (std::fabs(g) > 1.0f) {
        rotate_toward(rdram, ctx, matrix_rotate_x_8006C188, frame_out, -g, length);
    }
    rotate(rdram, ctx, matrix_rotate_z_8006C220, frame_out, -d / r, -h / r);
    const float k_tilt = std::fabs(d) * flat_change / r;
    if (std::fabs(flat_change) > 1.0f) {
        rotate_toward(rdram, ctx, matrix_rotate_x_8006C188, frame_out, -k_tilt, length);
    }
    if (std::fabs(g) > 1.0f) {
        rotate_toward(rdram, ctx, matrix_rotate_x_8006C188, frame_out, g, length);
    }
}
