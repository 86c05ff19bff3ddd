// A race car put (back) on the track: the placement at the race start, the respawn after a
// wreck moved forward along the route or the car's drone lane by how long and how fast it was
// off, and the in-place respawn of the resurrect cheat; and the draw transforms of all cars
// carried forward to a given time.
//
// car_respawn keeps the frame layout the program's respawn hooks read: the car in s4, the route
// flag byte at sp + 0x167, the respawn index at sp + 0x1A8 and its path at sp + 0x1B0 (the start
// path before the forward move at sp + 0x1B4).
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_route.hpp"
#include "main_a/float_calls.hpp"
#include "main_c/race_rules.hpp"

using namespace gamecode;
using namespace gamecode::race_rules;
using main_a::freg;
using main_a::set_freg;

namespace {

constexpr uint32_t respawn_option = 0x8010'BC98u, resurrect_cheat = 0x8010'C210u, levitation = 0x8010'C254u;
constexpr uint32_t in_place_marks = 0x800C'44ACu, in_place_cleared = 0x800D'5750u;
constexpr uint32_t start_vectors = 0x800C'C2BCu, base_orientation = 0x800C'A27Cu;
constexpr uint32_t rolling_speed_factor = 0x800C'FBFCu, distance_factor_first = 0x800C'FC00u;
constexpr uint32_t distance_factor = 0x800C'FC04u, route_speed_factor = 0x800C'FC0Cu;
constexpr uint32_t lane_speed_factor = 0x800C'FC10u, speed_threshold = 0x800C'FC14u;
constexpr uint32_t car_dynamics_reset_routine = 0x8008'E050u, wheels_update_routine = 0x8007'03ECu;
constexpr uint32_t body_vectors_update_routine = 0x8006'942Cu, position_words_update_routine = 0x8006'9254u;
constexpr uint32_t drone_lane_position_set_routine = 0x8006'DA90u, route_orientation_set_routine = 0x8006'D348u;
constexpr uint32_t ground_probe_routine = 0x8006'CF00u, matrix_heading_routine = 0x8006'BBF8u;
constexpr uint32_t matrix_yaw_rotate_routine = 0x8006'BB60u, rotation_from_angles_routine = 0x8005'EBCCu;
constexpr uint32_t sine_routine = 0x8000'76F0u, cosine_routine = 0x8000'78B0u;
constexpr int32_t capped_speed = 146, respawned_speed = 58;

// Race car record fields.
constexpr uint32_t start_speed = 0x03C, wheel_speeds = 0x090, target_position = 0x664, target_orientation = 0x67C;
constexpr uint32_t draw_quaternion = 0x6A0, target_quaternion = 0x6B0, speed_value = 0x6C0, respawn_began = 0x6C4;
constexpr uint32_t respawn_state = 0x6C8, last_respawn = 0x6CC, watch_abort = 0x6D0, in_place_request = 0x6D1;
constexpr uint32_t start_row = 0x6D4, previous_position = 0x6D8, previous_orientation = 0x6E4, start_vector = 0x708;
constexpr uint32_t laps_done = 0x7FD, respawned = 0x80E;
// Car object record fields.
constexpr uint32_t seen_orientation = 0x024, first_respawn = 0x300, respawn_clock = 0x304, drone_lane = 0x334;
constexpr uint32_t lane_state = 0x33C;
// The frame the hooks read.
constexpr uint32_t frame_size = 0x1C8, route_flag = 0x167, frame_index = 0x1A8, frame_path = 0x1B0, frame_start_path = 0x1B4;

void on_car(uint8_t* rdram, GameContext* ctx, uint32_t routine, uint32_t c) { call_args(rdram, ctx, routine, c); }
void refresh(uint8_t* rdram, GameContext* ctx, uint32_t c) {
    for (uint32_t routine : {car_dynamics_reset_routine, wheels_update_routine, body_vectors_update_routine,
                             position_words_update_routine}) {
        on_car(rdram, ctx, routine, c);
    }
}
void copy_words(uint8_t* rdram, uint32_t to, uint32_t from, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) game_word(rdram, to + 4 * i) = game_word(rdram, from + 4 * i);
}
float heading(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t m) {
    call_args(rdram, ctx, matrix_heading_routine, m, frame.address(0x20));
    return game_float(rdram, frame.address(0x20));
}

void place_at_start(uint8_t* rdram, GameContext* ctx, uint32_t c, int32_t k) {
    const uint32_t o = player_record::address(uint32_t(k));
    copy_words(rdram, c + previous_position, c + car_record::respawn_point, 3);
    call_args(rdram, ctx, routine_address::matrix3_copy, c + target_orientation, c + previous_orientation);
    set_reg(ctx, reg::t9, game_byte(rdram, fixed_respawn_race));
    vessik::battle_start_point(rdram, ctx);
    if (a_u32(ctx, reg::t9) == 0) {
        copy_words(rdram, c + start_vector, start_vectors + 12 * uint32_t(s16_at(rdram, c + start_row)), 3);
    }
    game_half(rdram, c + respawn_state) = 0xFFFF;
    refresh(rdram, ctx, c);
    if (game_byte(rdram, fixed_respawn_race) != 0) {
        const int32_t lane = s16_at(rdram, o + drone_lane);
        const int32_t i = route::crossing(rdram, s16_at(rdram, c + car_record::path_node), route::lane_slot(lane));
        const float s = float(game_byte(rdram, route::lane_point_address(rdram, lane, i) + lane_point::speed));
        const int32_t v = trunc_to_s32(s * game_float(rdram, rolling_speed_factor) * 0.5f);
        game_word(rdram, c + speed_value) = uint32_t(v);
        game_float(rdram, c + start_speed) = float(v);
        for (uint32_t w = 0; w < 4; ++w) {
            const uint32_t wheel = c + wheel_record::offset_in_car(w);
            game_float(rdram, c + wheel_speeds + 12 * w) = float(v);
            game_float(rdram, wheel + wheel_record::spin_rate) =
                game_float(rdram, c + wheel_speeds + 12 * w) / game_float(rdram, wheel + wheel_record::radius);
        }
    }
    const uint32_t numbered = car_record::address(uint32_t(k));
    for (uint32_t field : {0x3DAu, 0x3DCu, 0x71Cu}) game_half(rdram, numbered + field) = 1;
}

// The respawn along the route (cars of mode 8) or the car's drone lane; leaves the target point
// and orientation.
void respawn_on_path(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t c, int32_t k, bool route_car) {
    const uint32_t o = player_record::address(uint32_t(k));
    const float clock = game_float(rdram, race_clock);
    const float factor = game_float(rdram, s16_at(rdram, o + first_respawn) != 0 ? distance_factor_first : distance_factor);
    game_half(rdram, c + handed_over) = 0;
    game_half(rdram, o + first_respawn) = 0;
    game_byte(rdram, o + 0x308) = game_byte(rdram, o + 0x309) = 0xFF;
    game_float(rdram, o + respawn_clock) = clock;
    game_byte(rdram, c + respawned) = 1;

    const int32_t lane = s16_at(rdram, o + drone_lane);
    const int32_t a = s16_at(rdram, c + car_record::path_node), b = s16_at(rdram, c + car_record::next_path_node);
    route::Position at{};
    if (route_car) {
        set_reg(ctx, reg::s0, c);
        set_reg(ctx, reg::s2, frame.address(frame_path));
        set_reg(ctx, reg::s3, frame.address(frame_index));
        car_route_position_find_80090570(rdram, ctx);
        at = {int32_t(game_word(rdram, frame.address(frame_path))), int32_t(game_word(rdram, frame.address(frame_index)))};
    } else {
        const int32_t first = route::crossing(rdram, a, route::lane_slot(lane));
        const int32_t end = b < a ? route::lane_count(rdram, lane) : route::crossing(rdram, b, route::lane_slot(lane));
        const route::Point car{game_float(rdram, c + car_record::respawn_point), game_float(rdram, c + car_record::respawn_point + 4),
                               game_float(rdram, c + car_record::respawn_point + 8)};
        float best = game_float(rdram, route::rg::respawn_lane_search_start);
        at = {lane, 0};
        for (int32_t i = first; i < end; ++i) {
            const float d = route::distance_squared(route::point_at(rdram, route::lane_point_address(rdram, lane, i)), car);
            if (d < best) {
                best = d;
                at.index = i;
            }
        }
        call_args(rdram, ctx, drone_lane_position_set_routine, c, uint32_t(at.index));
    }
    game_float(rdram, c + last_respawn) = clock;
    const float off = clock - game_float(rdram, c + respawn_began) + 1.5f;

    const bool plain_race = race_mode_word(rdram) != 2 && game_byte(rdram, partner_race) == 0;
    int32_t v = int32_t(game_word(rdram, c + speed_value));
    if (!plain_race) {
        v = 0;
    } else if (v < 0) {
        v = 1;
    } else if (route_car) {
        const int32_t j = route::lane_nearest(rdram, route::route_point_address(rdram, at.path, at.index), 0);
        v = trunc_to_s32(game_float(rdram, route_speed_factor) * float(game_byte(rdram, route::lane_point_address(rdram, 0, j) + lane_point::speed)));
    } else {
        v = trunc_to_s32(game_float(rdram, lane_speed_factor) *
                         float(game_byte(rdram, route::lane_point_address(rdram, lane, at.index) + lane_point::speed)));
    }
    if (game_float(rdram, speed_threshold) < float(v)) {
        v = capped_speed;
    }
    game_word(rdram, c + speed_value) = uint32_t(v);
    int32_t points = trunc_to_s32(factor * float(v) * off / 20.0f);
    if (b == route::flag1_gate(rdram) && s8_at(rdram, c + laps_done) + 1 == s16_at(rdram, race_laps) && plain_race) {
        points = std::min(points, route::points_to_checkpoint(rdram, route_car, at, b) / 2);
    }

    game_byte(rdram, frame.address(route_flag)) = route_car ? 1 : 0;
    game_word(rdram, frame.address(frame_path)) = uint32_t(at.path);
    game_word(rdram, frame.address(frame_start_path)) = uint32_t(at.path);
    game_word(rdram, frame.address(frame_index)) = uint32_t(at.index);
    set_reg(ctx, reg::t0, uint32_t(points));
    vessik::arena_respawn_advance(rdram, ctx);
    vessik::brimlow::respawn_advance(rdram, ctx);
    at = route::advance(rdram, route_car, at, a_s32(ctx, reg::t0));

    // Which path the target lies on: the spine, a lane or a branch.
    const int32_t track = game_byte(rdram, track_number);
    bool on_lane = !route_car;
    if (on_lane && (track == 9 || track == 7)) {
        at = {-1, route::spine_nearest(rdram, route::lane_point_address(rdram, at.path, at.index))};
        on_lane = false;
    }
    const uint32_t point = on_lane ? route::lane_point_address(rdram, at.path, at.index) : route::route_point_address(rdram, at.path, at.index);
    const route::Point p = route::point_at(rdram, point);
    game_float(rdram, c + target_position) = p.x;
    game_float(rdram, c + target_position + 4) = p.y + 1.5f;
    game_float(rdram, c + target_position + 8) = p.z;

    if (plain_race) {
        const uint32_t slot = on_lane ? route::lane_slot(at.path) : at.path < 0 ? route::spine_slot : route::branch_slot(at.path);
        const int32_t ca = route::crossing(rdram, a, slot), cb = route::crossing(rdram, b, slot);
        const bool passed = !on_lane && at.path >= 0 ? cb >= 0 && at.index >= cb
                                                     : (a < b && at.index >= cb) || (a > b && at.index < ca);
        if (passed && game_float(rdram, race_time_float) - race_time(rdram) > 0.5f) {
            set_args(ctx, c);
            car_checkpoint_pass_8008F220(rdram, ctx);
        }
        game_word(rdram, c + speed_value) = respawned_speed;
    }

    game_word(rdram, frame.address(frame_path)) = uint32_t(at.path);
    game_word(rdram, frame.address(frame_index)) = uint32_t(at.index);
    set_reg(ctx, reg::a2, uint32_t(at.path));
    set_reg(ctx, reg::a3, route_car ? 1 : 0);
    set_reg(ctx, reg::s4, c);
    vessik::battle_respawn_point(rdram, ctx);
    vessik::brimlow::respawn_point(rdram, ctx);
    const bool route_point = a_u32(ctx, reg::a3) != 0 || track == 9 || track == 7;
    const uint32_t path = a_u32(ctx, reg::a2);
    set_reg(ctx, reg::s0, c + target_orientation);
    call_args(rdram, ctx, route_orientation_set_routine, route_point ? 1 : 0, game_word(rdram, frame.address(frame_index)), path);
}

void respawn_in_place(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t c) {
    game_float(rdram, c + target_position) = game_float(rdram, c + car_record::position);
    game_float(rdram, c + target_position + 4) = game_float(rdram, c + car_record::position + 4) + 10.0f;
    game_float(rdram, c + target_position + 8) = game_float(rdram, c + car_record::position + 8);
    game_word(rdram, c + speed_value) = 0;
    const float h = heading(rdram, ctx, frame, c + car_record::orientation_copy);
    call_args(rdram, ctx, ground_probe_routine, c + target_position, frame.address(0x40), c + target_orientation);
    float turn = h;
    if (v0_u32(ctx) == 0) {
        call_args(rdram, ctx, routine_address::matrix3_copy, base_orientation, c + target_orientation);
    } else {
        turn = h - heading(rdram, ctx, frame, c + target_orientation);
    }
    const main_a::SineCosine sc = main_a::sine_cosine(rdram, ctx, turn);
    set_freg(ctx, 12, sc.s);
    set_freg(ctx, 14, sc.c);
    set_reg(ctx, reg::a2, c + target_orientation);
    call_by_address(rdram, ctx, matrix_yaw_rotate_routine);
    game_word(rdram, c + car_record::status_flags) &= 0x3FFFEF;
    game_byte(rdram, c + car_record::wrecked) = 0;
}

} // namespace

extern "C" void car_respawn_noop_80090A38(uint8_t*, GameContext*) {}

extern "C" void car_respawn_80090A40(uint8_t* rdram, GameContext* ctx) {
    const uint32_t c = a_u32(ctx, reg::a0);
    if (game_byte(rdram, respawn_option) != 0 && game_float(rdram, c + respawn_began) != 0.0f &&
        game_byte(rdram, c + watch_abort) == 0) {
        return;
    }
    SavedRegisters saved(ctx, reg::s0, reg::s2, reg::s3, reg::s4);
    GameStackFrame frame(ctx, frame_size);
    set_reg(ctx, reg::s4, c);
    const int32_t k = s16_at(rdram, c + car_record::player_index);
    const uint32_t o = player_record::address(uint32_t(k));
    const float clock = game_float(rdram, race_clock);
    game_byte(rdram, c + watch_abort) = 0;
    const bool route_car = car_choice_mode(rdram, k) == route_respawn_mode;

    bool in_place = false;
    if (route_car) {
        const uint32_t mark = in_place_marks + 4 * uint32_t(s16_at(rdram, c + car_record::car_index));
        if (game_float(rdram, mark) > clock) {
            game_float(rdram, mark) = 0.0f;
        }
        if (game_byte(rdram, c + in_place_request) == 0) {
            in_place = game_byte(rdram, partner_race) != 0 ||
                       (game_byte(rdram, resurrect_cheat) != 0 &&
                        (game_byte(rdram, levitation) != 0 || clock > game_float(rdram, mark) + 2.0f) &&
                        game_byte(rdram, respawn_option) == 0);
            if (in_place) {
                game_byte(rdram, in_place_cleared) = 0;
                game_float(rdram, mark) = clock;
            }
        }
        game_byte(rdram, c + in_place_request) = 0;
    }

    if (game_float(rdram, c + respawn_began) == 0.0f) {
        place_at_start(rdram, ctx, c, k);
        return;
    }
    if (in_place) {
        respawn_in_place(rdram, ctx, frame, c);
    } else {
        respawn_on_path(rdram, ctx, frame, c, k, route_car);
    }

    for (uint32_t i = 0; i < 3; ++i) game_float(rdram, c + start_vector + 4 * i) = 0.0f;
    set_args(ctx, o + seen_orientation, c + draw_quaternion);
    matrix_to_quaternion_8008E73C(rdram, ctx);
    set_args(ctx, c + target_orientation, c + target_quaternion);
    matrix_to_quaternion_8008E73C(rdram, ctx);
    float same = 0.0f, opposite = 0.0f;
    for (uint32_t i = 0; i < 4; ++i) {
        const float q0 = game_float(rdram, c + draw_quaternion + 4 * i), q1 = game_float(rdram, c + target_quaternion + 4 * i);
        same += std::fabs(q0 + q1);
        opposite += std::fabs(q0 - q1);
    }
    if (same < opposite) {
        for (uint32_t i = 0; i < 4; ++i) game_float(rdram, c + target_quaternion + 4 * i) *= -1.0f;
    }
    game_half(rdram, c + respawn_state) = 0;
    call_args(rdram, ctx, routine_address::matrix3_copy, c + car_record::orientation_copy, c + previous_orientation);
    copy_words(rdram, c + previous_position, c + car_record::lead_point, 3);
    uint32_t velocity[3];
    for (uint32_t i = 0; i < 3; ++i) velocity[i] = game_word(rdram, c + car_record::world_velocity + 4 * i);
    refresh(rdram, ctx, c);
    for (uint32_t w = 0; w < 4; ++w) {
        game_word(rdram, c + 0x0B8 + 12 * w) = 0;
        game_word(rdram, c + 0x5BC + 4 * w) = 0;
        game_half(rdram, c + 0x61C + 2 * w) = 0;
    }
    game_half(rdram, o + lane_state) = 0;
    for (uint32_t b : {0x649u, 0x64Au, 0x64Bu}) game_byte(rdram, c + b) = 0;
    for (uint32_t i = 0; i < 3; ++i) game_word(rdram, c + car_record::world_velocity + 4 * i) = velocity[i];
}

extern "C" void car_draw_transforms_extrapolate_80091ADC(uint8_t* rdram, GameContext* ctx) {
    const float t = freg(ctx, 12);
    GameStackFrame frame(ctx, 0x30);
    for (uint32_t k = 0; k < 8; ++k) {
        const uint32_t c = car_record::address(k);
        if (s16_at(rdram, c + car_record::car_active) == 0 || s8_at(rdram, player_record::address(k) + computer_driven) >= 2) {
            continue;
        }
        const float s = game_float(rdram, c + car_record::control_gain) * (t - game_float(rdram, c + car_record::last_control_time));
        for (uint32_t i = 0; i < 3; ++i) {
            game_float(rdram, c + car_record::lead_point + 4 * i) =
                game_float(rdram, c + car_record::position + 4 * i) + game_float(rdram, c + car_record::world_velocity + 4 * i) * s;
            game_float(rdram, frame.address(0x20) + 4 * i) = game_float(rdram, c + car_record::angular_velocity + 4 * i) * s;
        }
        copy_words(rdram, c + car_record::orientation_copy, c + car_record::orientation, 9);
        call_args(rdram, ctx, rotation_from_angles_routine, frame.address(0x20), c + car_record::orientation_copy);
    }
}
