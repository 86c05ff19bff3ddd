// Path points and the respawn placement on the racing path.
#include "gamecode/main_b/path_points.hpp"

#include <cmath>

#include "gamecode/main_a/vector_helpers.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/collision_queries.hpp"
#include "gamecode/main_b/curved_surfaces.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "gamecode/main_c/path_file.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::path_points;

namespace {

constexpr int32_t main_path = -1;

// Node n's point on the main path (path -1) or on respawn lane k.
int32_t node_point(uint8_t* rdram, int32_t node, int32_t path) {
    return s16_at(rdram, path_checkpoint::address(uint32_t(node)) + path_checkpoint::crossings + 2 * uint32_t(path + 1));
}
int32_t loop_start(uint8_t* rdram) { return s16_at(rdram, k::loop_start_node); }

uint32_t main_point(uint8_t* rdram, int32_t j) {
    return game_word(rdram, route_network::address + route_network::spine_points) + route_point::size * uint32_t(j);
}
uint32_t main_count(uint8_t* rdram) { return game_half(rdram, route_network::address + route_network::spine_count); }
uint32_t lane_point_at(uint8_t* rdram, int32_t lane, int32_t j) {
    return game_word(rdram, drone_lane::lane(uint32_t(lane)) + drone_lane::points) + lane_point::size * uint32_t(j);
}
uint32_t lane_count(uint8_t* rdram, int32_t lane) { return game_half(rdram, drone_lane::lane(uint32_t(lane)) + drone_lane::point_count); }
uint32_t branch(uint8_t* rdram, int32_t b) {
    return game_word(rdram, route_network::address + route_network::branches) + route_branch::size * uint32_t(b);
}
uint32_t branch_point(uint8_t* rdram, int32_t b, int32_t j) {
    return game_word(rdram, branch(rdram, b) + route_branch::points) + route_point::size * uint32_t(j);
}

// A point's three 16-bit coordinates (route and lane points alike).
struct Point {
    int32_t x, y, z;
};
Point point_at(uint8_t* rdram, uint32_t address) { return {s16_at(rdram, address), s16_at(rdram, address + 2), s16_at(rdram, address + 4)}; }
Vec3 as_floats(Point p) { return {float(p.x), float(p.y), float(p.z)}; }

void rotate_y(uint8_t* rdram, GameContext* ctx, uint32_t m, float s, float c) {
    set_reg(ctx, reg::a2, m);
    set_freg(ctx, 12, s);
    set_freg(ctx, 14, c);
    matrix_rotate_y_8006BB60(rdram, ctx);
}

int32_t next_lane_point(uint8_t* rdram, GameContext* ctx, int32_t j, int32_t lane) {
    set_args(ctx, uint32_t(j), uint32_t(lane));
    track_segment_lookup_8006DB00(rdram, ctx);
    return a_s32(ctx, reg::v0);
}

} // namespace

extern "C" void track_segment_lookup_8006DB00(uint8_t* rdram, GameContext* ctx) {
    const int32_t next = s16_reg(ctx, reg::a0) + 1, lane = s16_reg(ctx, reg::a1);
    set_reg(ctx, reg::v0, uint32_t(next == int32_t(lane_count(rdram, lane)) ? node_point(rdram, loop_start(rdram), lane) : next));
}

extern "C" void path_node_next_8006DDF4(uint8_t* rdram, GameContext* ctx) {
    const int32_t next = s16_reg(ctx, reg::a0) + 1;
    set_reg(ctx, reg::v0, uint32_t(next == s16_at(rdram, k::node_count) ? loop_start(rdram) : next));
}

extern "C" void path_point_orientation_8006D348(uint8_t* rdram, GameContext* ctx) {
    const bool branches = (a_u32(ctx, reg::a0) & 0xFF) != 0;
    const int32_t j = s16_reg(ctx, reg::a1), b = s16_reg(ctx, reg::a2);
    const uint32_t out = a_u32(ctx, reg::a3);
    GameStackFrame frame(ctx, 0x40);
    const uint32_t position = frame.address(0x10), direction = frame.address(0x1C), surface = frame.address(0x28);
    const uint32_t heading = frame.address(0x34);

    Point p, q;
    if (b < 0) {
        p = point_at(rdram, main_point(rdram, j));
        // The last point looks toward the loop start node's point (not point 0).
        q = point_at(rdram, main_point(rdram, uint32_t(j + 1) == main_count(rdram) ? node_point(rdram, loop_start(rdram), main_path) : j + 1));
    } else if (!branches) {
        p = point_at(rdram, lane_point_at(rdram, b, j));
        q = point_at(rdram, lane_point_at(rdram, b, uint32_t(j + 1) == lane_count(rdram, b) ? node_point(rdram, loop_start(rdram), b) : j + 1));
    } else {
        const uint32_t record = branch(rdram, b);
        p = point_at(rdram, branch_point(rdram, b, j));
        if (uint32_t(j + 1) == game_half(rdram, record + route_branch::point_count)) {
            // The end of a branch looks toward the point where it joins the following path.
            const int32_t following = s8_at(rdram, record + route_branch::to_path);
            const int32_t join = game_half(rdram, record + route_branch::to_index);
            q = point_at(rdram, following < 0 ? main_point(rdram, join) : branch_point(rdram, following, join));
        } else {
            q = point_at(rdram, branch_point(rdram, b, j + 1));
        }
    }
    store_vec3(rdram, direction, {float(q.x - p.x), float(q.y - p.y), float(q.z - p.z)});
    set_args(ctx, direction);
    vector_normalize_or_x_8006D2D8(rdram, ctx);
    const Vec3 d = load_vec3(rdram, direction);

    store_vec3(rdram, position, as_floats(p));
    set_args(ctx, position, surface, out);
    ground_probe_8006CF00(rdram, ctx);
    if (v0_u32(ctx) == 0) {
        // No road: level rows pitched by the direction, then turned toward it.
        const float h = std::sqrt(d.x * d.x + d.z * d.z);
        const float s = d.z >= 0.0f ? 1.0f : -1.0f;
        store_vec3(rdram, out, {1.0f, 0.0f, 0.0f});
        store_vec3(rdram, out + 12, {0.0f, h, -(s * d.y)});
        store_vec3(rdram, out + 24, {0.0f, s * d.y, h});
        rotate_y(rdram, ctx, out, -d.x, d.z);
        return;
    }
    // On the road: the surface frame turned about its normal from its own heading to the
    // direction's.
    float angle = vector_helpers::arcsine_with(rdram, d.x, k::heading_arcsine);
    if (d.z < 0.0f) {
        angle = float(game_double(rdram, k::heading_behind) - double(angle));
    }
    set_args(ctx, out, heading);
    matrix_heading_8006BBF8(rdram, ctx);
    const float turn = f32(rdram, heading) + angle;
    const auto [sine, cosine] = main_a::sine_cosine(rdram, ctx, turn);
    rotate_y(rdram, ctx, out, -sine, cosine);
}

extern "C" void respawn_lane_point_set_8006DA90(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t player = pr::address(uint32_t(s16_at(rdram, car + cr::player_index)));
    game_half(rdram, player + pr::respawn_lane_point) = uint16_t(a_u32(ctx, reg::a1));
    game_half(rdram, player + pr::node_lane_point) = uint16_t(-1);
    game_word(rdram, player + pr::respawn_clock) = game_word(rdram, wrecks::timer_game_time);
    game_float(rdram, player + k::respawn_speed) = 20.0f;
    game_float(rdram, player + k::respawn_offset) = 0.0f;
}

extern "C" void respawn_lane_point_select_8006DB70(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const int32_t b = s16_reg(ctx, reg::a1), j = s16_reg(ctx, reg::a2);
    const Vec3 target = as_floats(point_at(rdram, b < 0 ? main_point(rdram, j) : branch_point(rdram, b, j)));
    const uint32_t player = pr::address(uint32_t(s16_at(rdram, car + cr::player_index)));
    const int32_t lane = s16_at(rdram, player + pr::respawn_lane);
    const int32_t node = s16_at(rdram, car + cr::path_node), next = s16_at(rdram, car + cr::next_path_node);
    const int32_t from = node_point(rdram, node, lane);
    // Over the lap's end the search runs to the end of the lane.
    const int32_t to = next < node ? int32_t(lane_count(rdram, lane)) : node_point(rdram, next, lane);

    float best = f32(rdram, k::lane_search_bound);
    int32_t chosen = 0;  // kept: the search starts at index 0 when no point beats the bound
    for (int32_t i = from; i < to; ++i) {
        const Vec3 q = as_floats(point_at(rdram, lane_point_at(rdram, lane, i)));
        const float dx = q.x - target.x, dy = q.y - target.y, dz = q.z - target.z;
        const float d2 = (dx * dx + dy * dy) + dz * dz;
        if (d2 < best) {
            best = d2;
            chosen = i;
        }
    }
    // Cars respawn one lane point apart in car order.
    for (int32_t i = 0; i < s16_at(rdram, car + cr::car_index); ++i) {
        chosen = next_lane_point(rdram, ctx, chosen, lane);
    }
    set_args(ctx, car, uint32_t(chosen));
    respawn_lane_point_set_8006DA90(rdram, ctx);
}
