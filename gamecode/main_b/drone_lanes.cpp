// Computer-car lanes: the lane-point steps, the search for the nearest point of another lane,
// the lane choice (one computer car every half second, in turn) and the projection of the car
// onto its lane segment.
#include <cmath>

#include "gamecode/main_b/computer_drivers.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/drone_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
using namespace gamecode::main_b::drone;
namespace cr = gamecode::car_record;
namespace ds = gamecode::drone_state;
namespace k = gamecode::computer_drivers;

namespace {

constexpr int32_t lanes = 4;

struct Score {
    int32_t point;
    float value;
};

// The score of lane `lane` for a car whose lead point is `lead` (and `near` its nearest point of
// the lane), moving along the unit `u` (or not moving) with squared speed `v2`.
float lane_score(uint8_t* rdram, GameContext* ctx, uint32_t state, int32_t lane, int32_t point, Vec3 lead, bool moving,
                 float ux, float uz, float v2) {
    const LanePoint p = lane_point_at(rdram, lane, point);
    const LanePoint q = lane_point_at(rdram, lane, next_lane_point(rdram, ctx, point, lane));
    const float sx = float(q.x - p.x), sz = float(q.z - p.z);
    const float length = std::sqrt(sx * sx + sz * sz);
    const float lx = lead.x - float(p.x), lz = lead.z - float(p.z);

    float score = 0.0f;
    if (lx * lx + lz * lz < 400.0f && length > f32(rdram, k::shortest_scored_segment)) {
        const float e = std::fabs(sx * lz - sz * lx) / length;
        if (e < 10.0f) {
            score = 1.0f - e * f32(rdram, k::distance_score_slope);
        }
    }
    const float s = f32(rdram, k::choice_speed_unit) * float(speed_code(rdram, lane, point));
    const float mismatch = std::fabs(v2 - s * s);
    const float window = f32(rdram, k::speed_match_window);
    if (mismatch < window) {
        score += (1.0f - mismatch / window) * 0.5f;
    }
    if (lane == s16_at(rdram, state + ds::preferred_lane)) {
        score += 1.0f;
    }
    if (moving) {
        const float along = float(double(sx * ux + sz * uz) / double(length));
        score += (along + 1.0f) * 0.5f;
    } else {
        score += 1.0f;
    }
    return score;
}

// The lane choice of step 2: passes the turn on, then scores the four lanes.
void choose_lane(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t car, uint32_t state) {
    const float now = f32(rdram, wrecks::timer_game_time);
    const int32_t turns = s16_at(rdram, k::drone_turn_count);
    int32_t index = s16_at(rdram, k::drone_path_node_index);
    for (int32_t i = 0; i < turns; ++i) {
        if (++index == turns) {
            index = 0;
        }
        const uint32_t next = cr::address(uint32_t(s16_at(rdram, k::drone_turn_list + 2 * uint32_t(index))));
        if (s16_at(rdram, next + cr::speed_frozen) != 0) {
            break;
        }
    }
    game_half(rdram, k::drone_path_node_index) = uint16_t(index);
    game_float(rdram, k::drone_path_progress) = now;

    const Vec3 v = load_vec3(rdram, car + cr::world_velocity);
    const float h2 = v.x * v.x + v.z * v.z;
    const bool moving = h2 >= f32(rdram, k::moving_threshold);
    float ux = 0.0f, uz = 0.0f;
    if (moving) {
        const float length = std::sqrt(h2);
        ux = float(double(v.x) / double(length));
        uz = float(double(v.z) / double(length));
    }
    const float v2 = h2 + v.y * v.y;

    const Vec3 lead = load_vec3(rdram, car + cr::lead_point);
    const uint32_t point = frame.address(0x20);
    game_half(rdram, point) = uint16_t(trunc_to_s32(lead.x));
    game_half(rdram, point + 2) = uint16_t(trunc_to_s32(lead.y));
    game_half(rdram, point + 4) = uint16_t(trunc_to_s32(lead.z));

    Score best{0, 0.0f};
    int32_t winner = -1;
    for (int32_t lane = 0; lane < lanes; ++lane) {
        set_reg(ctx, reg::a1, uint32_t(int32_t(s16_at(rdram, car + cr::path_node))));
        set_reg(ctx, reg::a2, point);
        set_reg(ctx, reg::t0, uint32_t(lane));
        set_reg(ctx, reg::t2, uint32_t(int32_t(s16_at(rdram, state + ds::respawn_lane))));
        set_reg(ctx, reg::t5, uint32_t(int32_t(s16_at(rdram, state + ds::respawn_lane_point))));
        lane_point_nearest_80074068(rdram, ctx);
        const int32_t j = s16_reg(ctx, reg::v0);
        const float score = lane_score(rdram, ctx, state, lane, j, lead, moving, ux, uz, v2);
        if (score > best.value) {
            best = {j, score};
            winner = lane;
        }
    }
    if (winner >= 0 && winner != s16_at(rdram, state + ds::respawn_lane)) {
        game_half(rdram, state + ds::respawn_lane_point) = uint16_t(best.point);
        game_half(rdram, state + ds::node_lane_point) = uint16_t(-1);
        game_half(rdram, state + ds::respawn_lane) = uint16_t(winner);
        game_float(rdram, state + ds::respawn_clock) = now;
    }
}

} // namespace

extern "C" void empty_routine_80074060(uint8_t*, GameContext*) {}
extern "C" void empty_routine_80074988(uint8_t*, GameContext*) {}

extern "C" void vec2_normalize_80074008(uint8_t* rdram, GameContext* ctx) {
    const uint32_t v = a_u32(ctx, reg::a0);
    const float x = f32(rdram, v), z = f32(rdram, v + 4);
    const float length = std::sqrt(x * x + z * z);
    if (length == 0.0f) {
        game_float(rdram, v) = 1.0f;
        game_float(rdram, v + 4) = 0.0f;
    } else {
        game_float(rdram, v) = x / length;
        game_float(rdram, v + 4) = z / length;
    }
    set_freg(ctx, 0, length);
}

extern "C" void lane_point_prev_800748E8(uint8_t* rdram, GameContext* ctx) {
    const int32_t j = s16_reg(ctx, reg::a0), lane = s16_reg(ctx, reg::a1);
    const int32_t loop_start = s16_at(rdram, k::loop_start_node);
    int32_t previous;
    if (j != 0) {
        previous = j == node_lane_point(rdram, loop_start, lane) ? lane_point_count(rdram, lane) - 1 : j - 1;
    } else {
        // A lane that begins before the loop has nothing before its first point.
        previous = loop_start > 0 ? 0 : lane_point_count(rdram, lane) - 1;
    }
    set_reg(ctx, reg::v0, uint32_t(int32_t(int16_t(previous))));
}

extern "C" void lane_point_nearest_80074068(uint8_t* rdram, GameContext* ctx) {
    const int32_t node = s16_reg(ctx, reg::a1);
    const uint32_t target = a_u32(ctx, reg::a2);
    const int32_t lane = int32_t(a_u32(ctx, reg::t0)), current = int32_t(a_u32(ctx, reg::t2));
    const int32_t p = int32_t(a_u32(ctx, reg::t5));

    const int32_t dk = node_lane_point(rdram, node, lane), dc = node_lane_point(rdram, node, current);
    const int32_t diff = int16_t(dk - dc);
    const int32_t count = lane_point_count(rdram, lane);
    int32_t spread;
    if (node + 1 == s16_at(rdram, k::last_node_mark)) {
        spread = (lane_point_count(rdram, current) - count) - diff;
    } else {
        spread = (node_lane_point(rdram, node + 1, lane) - dk) - (node_lane_point(rdram, node + 1, current) - dc);
    }
    const int32_t window = std::abs(spread) > 5 ? std::abs(spread) : 5;
    int32_t j = p + diff - window;
    if (j < 0) {
        j += count;
    } else if (j >= count) {
        j -= count;
    }

    const int32_t tx = s16_at(rdram, target), ty = s16_at(rdram, target + 2), tz = s16_at(rdram, target + 4);
    const int32_t wrap_to = node_lane_point(rdram, s16_at(rdram, k::loop_start_node), lane);
    float best = f32(rdram, k::search_bound);
    int32_t found = 0;
    for (int32_t i = 0; i < 2 * window + 1; ++i) {
        const LanePoint q = lane_point_at(rdram, lane, j);
        const float dx = float(q.x - tx), dy = float(q.y - ty), dz = float(q.z - tz);
        const float d2 = (dy * dy + dx * dx) + dz * dz;
        if (d2 < best) {
            best = d2;
            found = j;
        }
        j = j == count - 1 ? wrap_to : j + 1;
    }
    set_reg(ctx, reg::v0, uint32_t(found));
}

extern "C" void drone_lane_update_80074284(uint8_t* rdram, GameContext* ctx) {
    const bool allowed = (a_u32(ctx, reg::a0) & 0xFF) != 0;
    const uint32_t car = a_u32(ctx, reg::s5), state = a_u32(ctx, reg::s6);
    GameStackFrame frame(ctx, 0x58);

    if (s16_at(rdram, state + ds::node_lane_point) >= 0) {
        game_word(rdram, state + ds::respawn_clock) = game_word(rdram, wrecks::timer_game_time);
        game_half(rdram, state + ds::node_lane_point) = uint16_t(-1);
    }

    const int32_t turn = s16_at(rdram, k::drone_path_node_index);
    if (allowed && f32(rdram, wrecks::timer_game_time) - f32(rdram, k::drone_path_progress) > 0.5f &&
        (turn == -1 ||
         s16_at(rdram, k::drone_turn_list + 2 * uint32_t(turn)) == s16_at(rdram, car + cr::player_index))) {
        choose_lane(rdram, ctx, frame, car, state);
    }

    // Projection onto the segment from the current lane point to the next.
    const int32_t lane = s16_at(rdram, state + ds::respawn_lane);
    const int32_t pj = s16_at(rdram, state + ds::respawn_lane_point);
    const int32_t qj = next_lane_point(rdram, ctx, pj, lane);
    const int32_t rj = next_lane_point(rdram, ctx, qj, lane);
    const LanePoint p = lane_point_at(rdram, lane, pj), q = lane_point_at(rdram, lane, qj), r = lane_point_at(rdram, lane, rj);
    const uint32_t direction = frame.address(0x18);
    game_float(rdram, direction) = float(q.x - p.x);
    game_float(rdram, direction + 4) = float(q.z - p.z);
    set_args(ctx, direction);
    vec2_normalize_80074008(rdram, ctx);
    game_float(rdram, state + ds::segment_length) = freg(ctx, 0);
    const float dx = f32(rdram, direction), dz = f32(rdram, direction + 4);
    const Vec3 position = load_vec3(rdram, car + cr::position);
    const float rx = position.x - float(p.x), rz = position.z - float(p.z);
    game_float(rdram, state + ds::along) = dx * rx + dz * rz;
    game_float(rdram, state + ds::lateral) = dz * rx - dx * rz;
    game_float(rdram, state + ds::next_turn) = dz * float(r.x - q.x) - dx * float(r.z - q.z);
}
