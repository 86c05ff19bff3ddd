#pragma once
// What the computer driver's routines share: the drone lanes' points, the car's drone state and
// the calls between the driver's routines with their register arguments.
#include <cstdint>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/computer_drivers.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/path_file.hpp"
#include "main_b/race_calls.hpp"

namespace gamecode::main_b::drone {

inline constexpr uint32_t track_segment_lookup = 0x8006'DB00u;  // a0 lane point, a1 lane -> v0 the next

// Lane point j of lane k: its s16 coordinates and bytes.
struct LanePoint {
    int32_t x, y, z;
};
inline uint32_t lane_point_address(uint8_t* rdram, int32_t lane, int32_t j) {
    return game_word(rdram, drone_lane::lane(uint32_t(lane)) + drone_lane::points) + lane_point::size * uint32_t(j);
}
inline LanePoint lane_point_at(uint8_t* rdram, int32_t lane, int32_t j) {
    const uint32_t p = lane_point_address(rdram, lane, j);
    return {s16_at(rdram, p + lane_point::x), s16_at(rdram, p + lane_point::y), s16_at(rdram, p + lane_point::z)};
}
inline uint32_t speed_code(uint8_t* rdram, int32_t lane, int32_t j) {
    return game_byte(rdram, lane_point_address(rdram, lane, j) + lane_point::speed);
}
inline int32_t lane_point_count(uint8_t* rdram, int32_t lane) {
    return game_half(rdram, drone_lane::lane(uint32_t(lane)) + drone_lane::point_count);
}
inline int32_t node_lane_point(uint8_t* rdram, int32_t node, int32_t lane) {
    return s16_at(rdram, computer_drivers::node_lane_points + computer_drivers::node_size * uint32_t(node) + 2 * uint32_t(lane));
}

// The lane point after j, wrapping at the lane's end (through the path points' routine).
inline int32_t next_lane_point(uint8_t* rdram, GameContext* ctx, int32_t j, int32_t lane) {
    set_args(ctx, uint32_t(j), uint32_t(lane));
    call_by_address(rdram, ctx, track_segment_lookup);
    return a_s32(ctx, reg::v0);
}

// The car's drone state in its player record.
inline uint32_t state_of(uint8_t* rdram, uint32_t car) {
    return player_record::address(uint32_t(s16_at(rdram, car + car_record::player_index))) + player_record::drone_state;
}

static_assert(player_record::drone_state + drone_state::respawn_clock == player_record::respawn_clock);
static_assert(player_record::drone_state + drone_state::respawn_lane_point == player_record::respawn_lane_point);
static_assert(player_record::drone_state + drone_state::node_lane_point == player_record::node_lane_point);
static_assert(player_record::drone_state + drone_state::respawn_lane == player_record::respawn_lane);

} // namespace gamecode::main_b::drone
