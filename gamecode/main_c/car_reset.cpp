// A race car put into a known state before it drives: motion cleared, handling loaded, body and
// wheels at the start pose, wheel and wreck state cleared; the same reset from the respawn pose
// for every car whose respawn is pending.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_setup.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;

namespace {

constexpr uint32_t super_speed_cheat = 0x8011'1950u;
constexpr uint32_t identity_matrix = 0x800C'A27Cu;
constexpr uint32_t default_surface = 0x8010'D390u;
constexpr uint32_t step_time_start = 0x800C'FBD8u, reset_scale_start = 0x800C'FBDCu;
constexpr uint32_t force_start = 0x800C'FBE0u, super_speed_scale = 0x800C'FBE4u;
constexpr uint32_t car_count = 0x8010'C15Au;

constexpr uint32_t vector_transform_routine = 0x8006'929Cu;
constexpr uint32_t rows_rescale_routine = 0x8006'9330u;
constexpr uint32_t wheels_update_routine = 0x8007'03ECu;
constexpr uint32_t body_vectors_update_routine = 0x8006'942Cu;
constexpr uint32_t position_words_update_routine = 0x8006'9254u;
constexpr uint32_t resync_step_routine = 0x8006'722Cu;
constexpr uint32_t player_slot_reset_routine = 0x8006'7D00u;

// Race car record fields of the reset.
constexpr uint32_t start_orientation = 0x6E4, start_offset = 0x708, respawn_position = 0x664;
constexpr uint32_t respawn_speed = 0x6C0, respawn_request = 0x6C8, restart_a = 0x3DA, restart_b = 0x3DC;
constexpr uint32_t restart_c = 0x71C, shown_gear = 0x3DE, gear_choice = 0x3E0, gear = 0x738;
constexpr int32_t respawn_requested = -2;
constexpr uint32_t wheel_speed = 0x090;
constexpr uint32_t data_wheel_points = 0x7C;

uint32_t race_car(uint8_t* rdram, uint32_t record, uint32_t field) {
    return car_record::address(uint32_t(s16_at(rdram, record + field)));
}

// v x M of the three floats at `v`, through the race core's routine, into the frame's slot.
Vec3 transformed(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t v, uint32_t m) {
    set_args(ctx, v, frame.address(0x20), m);
    call_by_address(rdram, ctx, vector_transform_routine);
    return load_vec3(rdram, frame.address(0x20));
}
Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

void call_on(uint8_t* rdram, GameContext* ctx, uint32_t routine, uint32_t a0) {
    set_args(ctx, a0);
    call_by_address(rdram, ctx, routine);
}

} // namespace

extern "C" void car_restart_flags_set_8008D6F8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = car_record::address(uint32_t(s16_reg(ctx, reg::a0)));
    for (uint32_t field : {restart_a, restart_b, restart_c}) {
        game_half(rdram, car + field) = 1;
    }
}

extern "C" void car_wheel_state_clear_8008D738(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    for (uint32_t word = 0x11C; word <= 0x124; word += 4) game_word(rdram, car + word) = 0;
    for (uint32_t word = 0x140; word <= 0x16C; word += 4) game_word(rdram, car + word) = 0;
    for (uint32_t w = 0; w < 4; ++w) {
        game_word(rdram, car + car_record::wheel_cell_node + 4 * w) = game_word(rdram, default_surface);
        for (uint32_t k = 0; k < 3; ++k) game_word(rdram, car + car_record::wheel_contact_force + 12 * w + 4 * k) = 0;
    }
}

extern "C" void car_gear_state_reset_8008D7BC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    game_word(rdram, car + 0x728) = 0;
    game_float(rdram, car + 0x72C) = 0.0f;
    game_float(rdram, car + 0x730) = 0.0f;
    game_float(rdram, car + 0x734) = 1.0f;
    game_half(rdram, car + gear) = 1;
}

extern "C" void car_place_at_start_8008C9A8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t m = car + car_record::orientation;
    GameStackFrame frame(ctx, 0x30);
    matrix3_copy(rdram, ctx, car + start_orientation, m);
    if (game_byte(rdram, super_speed_cheat) != 0) {
        call_on(rdram, ctx, rows_rescale_routine, car);
    }
    const uint32_t object = player_record::address(uint32_t(s16_at(rdram, car + car_record::car_index)));
    matrix3_copy(rdram, ctx, car + start_orientation, car + car_record::orientation_copy);
    matrix3_copy(rdram, ctx, car + start_orientation, object + 0x24);

    const Vec3 body = add(load_vec3(rdram, car + car_record::place_start), transformed(rdram, ctx, frame, car + start_offset, m));
    for (uint32_t copy : {car + car_record::position, car + car_record::shown_position, car + car_record::lead_point, object}) {
        store_vec3(rdram, copy, body);
    }
    const uint32_t data = game_word(rdram, car + car_record::car_data);
    for (uint32_t w = 0; w < 4; ++w) {
        store_vec3(rdram, car + car_record::wheel_point_world + 12 * w,
                   add(transformed(rdram, ctx, frame, data + data_wheel_points + 12 * w, m), body));
        game_float(rdram, car + car_record::suspension_compression + 4 * w) = 0.0f;
        game_float(rdram, car + car_record::wheel_height + 4 * w) = 0.0f;
        game_half(rdram, car + car_record::wheel_material + 2 * w) = 8;
        game_word(rdram, car + car_record::wheel_contact + 4 * w) = 8;
        game_half(rdram, car + car_record::wheel_surface_value + 2 * w) = 0;
        game_half(rdram, car + car_record::wheel_polygon_shape + 2 * w) = 0;
        const Vec3 mount = add(transformed(rdram, ctx, frame, car + car_record::body_point_local + 12 * w, m), body);
        store_vec3(rdram, car + car_record::body_point_world + 12 * w, mount);
        store_vec3(rdram, car + car_record::body_point_previous + 12 * w, mount);
    }
}

extern "C" void car_dynamics_reset_8008E050(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x20);
    for (uint32_t word : {0x394u, 0x398u, 0x3D0u}) game_float(rdram, car + word) = 0.0f;
    game_float(rdram, car + 0x39C) = 50.0f;
    game_float(rdram, car + 0x3A0) = 50.0f;
    for (uint32_t word : {0x630u, 0x634u, 0x65Cu}) game_float(rdram, car + word) = 0.0f;
    game_float(rdram, car + car_record::step_time) = f32(rdram, step_time_start);
    game_float(rdram, car + 0x3BC) = 3.0f;
    game_float(rdram, car + 0x62C) = -1.0f;
    game_float(rdram, car + 0x624) = f32(rdram, reset_scale_start);
    game_byte(rdram, car + car_record::bump_level) = 0;
    for (uint32_t word = 0x004; word <= 0x048; word += 4) game_float(rdram, car + word) = 0.0f;
    game_float(rdram, car + car_record::engine_speed) = 0.0f;
    game_float(rdram, car + 0x650) = f32(rdram, force_start);

    matrix3_copy(rdram, ctx, identity_matrix, car + car_record::orientation);
    if (game_byte(rdram, super_speed_cheat) != 0) {
        for (uint32_t diagonal : {0x2CCu, 0x2DCu, 0x2ECu}) game_float(rdram, car + diagonal) = f32(rdram, super_speed_scale);
    }
    for (GameFunction* step : {car_handling_setup_8008DBA0, car_gear_state_reset_8008D7BC, car_place_at_start_8008C9A8,
                               car_wheel_state_clear_8008D738}) {
        set_args(ctx, car);
        step(rdram, ctx);
    }
    const int32_t player = s16_at(rdram, car + car_record::player_index);
    game_byte(rdram, car + car_record::wrecked) = 0;
    game_byte(rdram, player_record::address(uint32_t(player)) + player_record::wreck_state) = 0;
    game_float(rdram, car + 0x654) = 0.0f;
    game_half(rdram, car + 0x660) = 3;
    call_on(rdram, ctx, resync_step_routine, uint32_t(player));

    if (int32_t(game_byte(rdram, car_setup_record::address(0) + car_setup_record::car_index)) == player) {
        call_on(rdram, ctx, player_slot_reset_routine, 0);
    } else if (s16_at(rdram, car_setup_record::slot_count) >= 2 &&
               int32_t(game_byte(rdram, car_setup_record::address(1) + car_setup_record::car_index)) == player) {
        call_on(rdram, ctx, player_slot_reset_routine, 1);
    }
}

extern "C" void car_reset_and_refresh_8008E220(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x18);
    set_args(ctx, car);
    car_dynamics_reset_8008E050(rdram, ctx);
    for (uint32_t routine : {wheels_update_routine, body_vectors_update_routine, position_words_update_routine}) {
        call_on(rdram, ctx, routine, car);
    }
}

extern "C" void cars_respawn_pending_8008E258(uint8_t* rdram, GameContext* ctx) {
    SavedRegisters saved(ctx, reg::s0);
    GameStackFrame frame(ctx, 0x30);
    for (int32_t i = 0; i < s8_at(rdram, car_count); ++i) {
        const uint32_t listed = car_record::address(uint32_t(i));
        const uint32_t car = race_car(rdram, listed, car_record::car_index);
        if (s16_at(rdram, car + respawn_request) != respawn_requested) {
            continue;
        }
        copy_words(rdram, car + car_record::place_start, car + respawn_position, 3);
        game_half(rdram, car + restart_c) = 0;
        game_half(rdram, car + respawn_request) = uint16_t(-1);
        copy_words(rdram, car + start_orientation, car + car_record::respawn_orientation, 9);
        set_args(ctx, car);
        car_reset_and_refresh_8008E220(rdram, ctx);
        for (uint32_t field : {gear, gear_choice, shown_gear}) game_half(rdram, car + field) = 2;
        set_reg(ctx, reg::s0, car);
        respawn_gear_hook(rdram, ctx);

        const float v = float(int32_t(game_word(rdram, car + respawn_speed)));
        game_float(rdram, car + 0x03C) = v;
        for (uint32_t w = 0; w < 4; ++w) {
            const uint32_t wheel = car + wheel_record::offset_in_car(w);
            game_float(rdram, car + wheel_speed + 12 * w) = v;
            game_float(rdram, wheel + wheel_record::spin_rate) = v / f32(rdram, wheel + wheel_record::radius);
        }
        const uint32_t flagged = race_car(rdram, listed, car_record::car_index);
        for (uint32_t field : {restart_a, restart_b, restart_c}) game_half(rdram, flagged + field) = 1;
    }
}
