// Wrecking a car and setting up its respawn.
#include "gamecode/main_b/wrecks.hpp"

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/path_points.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/path_file.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::wrecks;

namespace {

constexpr int32_t mode_on_path = 0, mode_wreck = 2;

int32_t node_main_point(uint8_t* rdram, int32_t node) {
    return s16_at(rdram, path_checkpoint::address(uint32_t(node)) + path_checkpoint::crossings);
}

void orientation_at_main_point(uint8_t* rdram, GameContext* ctx, int32_t point, uint32_t out) {
    set_args(ctx, 1, uint32_t(point), uint32_t(-1), out);
    path_point_orientation_8006D348(rdram, ctx);
}

void copy_point(uint8_t* rdram, uint32_t out, uint32_t point) {
    store_vec3(rdram, out, {float(s16_at(rdram, point)), float(s16_at(rdram, point + 2)), float(s16_at(rdram, point + 4))});
}

} // namespace

extern "C" void car_wreck_8006E1A8(uint8_t* rdram, GameContext* ctx) {
    const int32_t index = s16_reg(ctx, reg::a0), cause = a_s32(ctx, reg::a1);
    vessik::brimlow::log_wreck_trigger(rdram, ctx);
    const float now = f32(rdram, k::timer_game_time);
    float& since = game_float(rdram, k::race_time_accum);
    float elapsed;
    if (since <= now) {
        elapsed = now - since;
    } else {
        since = 0.0f;
        elapsed = now;
    }
    if (elapsed < k::wreck_grace) {
        return;
    }
    stunt_end_combo(rdram, index);
    set_args(ctx, uint32_t(mode_wreck), cr::address(uint32_t(index)), 1);
    car_wreck_physics_8006DE20(rdram, ctx);
    const uint32_t player = pr::address(uint32_t(index));
    game_byte(rdram, player + pr::wreck_state) = uint8_t(pr::wrecked_state);
    game_byte(rdram, player + pr::finish_state) = game_byte(rdram, k::wreck_state_switch) == 0 || cause == 0 ? 0xFF : 0;
}

extern "C" void car_wreck_physics_8006DE20(uint8_t* rdram, GameContext* ctx) {
    const int32_t mode = s16_reg(ctx, reg::a0);
    const uint32_t car = a_u32(ctx, reg::a1);
    const uint32_t flag = a_u32(ctx, reg::a2) & 0xFF;
    const int32_t p = s16_at(rdram, car + cr::player_index);
    const uint32_t player = pr::address(uint32_t(p));
    if (s8_at(rdram, player + pr::view_index) >= 0) {
        game_byte(rdram, k::physics_snapshot_flag) = 0;
    }

    if (mode == mode_on_path) {
        if (game_byte(rdram, k::background_race) == 0) {
            const int32_t point = node_main_point(rdram, s16_at(rdram, car + cr::path_node));
            copy_point(rdram, car + cr::respawn_point,
                       game_word(rdram, route_network::address + route_network::spine_points) + route_point::size * uint32_t(point));
            orientation_at_main_point(rdram, ctx, point, car + cr::respawn_orientation);
            set_args(ctx, uint32_t(p));
            respawn_lane_point_from_node_8006BAD8(rdram, ctx);
        } else {
            const int32_t point = s16_at(rdram, path_points::fixed_respawn_point);
            orientation_at_main_point(rdram, ctx, point, car + cr::respawn_orientation);
            // The last node whose main-path point is at or before the fixed point; none leaves
            // the car's nodes as they are.
            int32_t node = s16_at(rdram, path_points::node_count) - 1;
            while (node >= 0 && point < node_main_point(rdram, node)) {
                --node;
            }
            if (node >= 0) {
                game_half(rdram, car + cr::path_node) = uint16_t(node);
                set_args(ctx, uint32_t(node));
                path_node_next_8006DDF4(rdram, ctx);
                game_half(rdram, car + cr::next_path_node) = uint16_t(a_u32(ctx, reg::v0));
            }
            set_args(ctx, car, uint32_t(-1), uint32_t(point));
            respawn_lane_point_select_8006DB70(rdram, ctx);
            const int32_t lane = s16_at(rdram, player + pr::respawn_lane);
            const int32_t chosen = s16_at(rdram, player + pr::respawn_lane_point);
            copy_point(rdram, car + cr::respawn_point,
                       game_word(rdram, drone_lane::lane(uint32_t(lane)) + drone_lane::points) + lane_point::size * uint32_t(chosen));
        }
        game_float(rdram, car + cr::wreck_time) = 0.0f;
    } else if (mode == mode_wreck) {
        const bool tag = game_byte(rdram, k::tag_switch) != 0;
        // In the tag race a wreck by the partner's hand puts the car back at the partner.
        const uint32_t from = tag && flag == 0 ? cr::address(uint32_t(s16_at(rdram, car + cr::car_index) ^ 1)) : car;
        copy_words(rdram, car + cr::respawn_point, from + cr::lead_point, 3);
        game_word(rdram, car + cr::wreck_time) = game_word(rdram, k::timer_game_time);
        if (tag && flag != 0) {
            game_byte(rdram, car + cr::partner_wreck) = 1;
        }
    }
}

extern "C" void respawn_lane_point_from_node_8006BAD8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t p = uint32_t(s16_reg(ctx, reg::a0));
    const uint32_t player = pr::address(p);
    const int32_t node = s16_at(rdram, cr::address(p) + cr::path_node);
    const int32_t lane = s16_at(rdram, player + pr::respawn_lane);
    game_half(rdram, player + pr::node_lane_point) =
        game_half(rdram, path_checkpoint::address(uint32_t(node)) + path_checkpoint::crossings + 2 * uint32_t(lane + 1));
}
