// The per-frame snapshot of the eight race cars for the drawing and the cameras: position,
// velocity and orientation, the wheels' world points, the value the wheels vote on, a filtered
// body pitch and roll, and the effect flags (kept up to date in the race car record too), written
// while the controller thread that reads them is held.
#include <algorithm>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_c/race_cameras.hpp"
#include "main_b/race_calls.hpp"
#include "ozarur/replacements.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;

namespace {

constexpr uint32_t held_thread = 0x800D'1FB0u;
constexpr uint32_t physics_dt_scale = 0x8010'C0E4u;
constexpr uint32_t extrapolate_routine = 0x8009'1ADCu;     // f12 time
constexpr uint32_t vector_transform_routine = 0x8006'929Cu; // a0 v, a1 out, a2 m: v m
constexpr uint32_t pitch_turn_routine = 0x8005'EA7Cu;       // f12 angle, a1 matrix
constexpr uint32_t roll_turn_routine = 0x8005'ADFCu;        // f12 angle, a1 matrix

constexpr uint32_t car_states = 0x800D'9C18u;               // u8, 9 bytes a car
constexpr uint32_t tilt_rows = 0x8020'4DC8u;                // u8 [row][121 car ids]
constexpr uint32_t tilt_records = 0x800C'0D58u;             // u32 per tilt choice
constexpr uint32_t impact_threshold = 0x800C'FCC4u;         // f32, a squared speed
constexpr uint32_t pitch_bias_17 = 0x800C'FCC8u;            // f64
constexpr uint32_t pitch_weights = 0x800C'FCD0u, roll_weights = 0x800C'FCD8u;  // f32 old, new
constexpr uint32_t invincible_cheat = 0x8011'9634u, no_damage_cheat = 0x8011'CDB0u;
constexpr uint32_t race_clock = 0x8011'7488u;

// Car object record fields.
constexpr uint32_t o_velocity = 0x0C, o_accel = 0x18, o_wheel_world = 0x6C, o_local_velocity = 0x9C;
constexpr uint32_t o_wheel_offset = 0xA8, o_pitch = 0xD8, o_roll = 0xDC, o_wheel_speed = 0xE0;
constexpr uint32_t o_flags = 0xE4, o_byte = 0xE8, o_collision = 0x300, o_clock = 0x304, o_marks = 0x308;
constexpr uint32_t o_vote = 0x33C, o_vote_high = 0x344;
// Race car record fields without a name in the car record's table.
constexpr uint32_t r_wheel_offsets = 0x7C;                  // in the car's model data
constexpr uint32_t r_byte = 0x80C;

void turn(uint8_t* rdram, GameContext* ctx, uint32_t routine, float angle, uint32_t matrix) {
    set_freg(ctx, 12, angle);
    set_reg(ctx, reg::a1, matrix);
    call_by_address(rdram, ctx, routine);
}

void vote(uint8_t* rdram, uint32_t r, uint32_t o) {
    uint32_t counters[4] = {};
    for (uint32_t w = 0; w < 4; ++w) {
        const uint32_t value = game_half(rdram, r + cr::wheel_polygon_shape + 2 * w);
        if (game_half(rdram, r + cr::wheel_material + 2 * w) == 8 && value == 0) {
            continue;
        }
        for (uint32_t j = 0; j < 4; ++j) {
            counters[w] += game_half(rdram, r + cr::wheel_polygon_shape + 2 * j) == value ? 1 : 0;
        }
    }
    uint32_t winner = 0;
    for (uint32_t w = 1; w < 4; ++w) {
        if (counters[w] > counters[winner]) winner = w;   // ties keep the lower wheel
    }
    const uint16_t value = game_half(rdram, r + cr::wheel_polygon_shape + 2 * winner);
    if (counters[winner] != 0 && value != game_half(rdram, o + o_vote)) {
        game_half(rdram, o + o_vote) = value;
    }
    game_byte(rdram, o + o_vote_high) = uint8_t(game_half(rdram, o + o_vote) >> 14);
}

uint32_t set_if(uint32_t flags, uint32_t bit, bool on) { return on ? flags | bit : flags & ~bit; }

uint32_t effect_flags(uint8_t* rdram, uint32_t r, uint32_t o) {
    uint32_t f = game_word(rdram, r + cr::status_flags);
    if (game_byte(rdram, r + cr::wrecked) != 0) {
        f |= 0x70;
    } else if ((f & 0x10) == 0) {
        f &= ~0x70u;
    }
    f = set_if(f, 0x1000, f32(rdram, r + cr::brake) != 0.0f);
    const bool fast = f32(rdram, r + cr::speed) > 20.0f;
    auto force = [&](uint32_t wheel) { return f32(rdram, r + cr::wheel_contact_force + 12 * wheel) != 0.0f; };
    f = set_if(f, 0x80, fast && (force(0) || force(2)));
    f = set_if(f, 0x100, fast && (force(1) || force(3)));
    const int32_t bump = s8_at(rdram, r + cr::bump_level);
    if (bump >= 3) f |= 0x800;
    if (bump == 0) f &= ~0x800u;
    const uint32_t before = game_half(rdram, o + o_collision), now = game_half(rdram, r + cr::collision_enabled);
    if (before == 0 && now == 1) f |= 0x08;
    if (before == 1 && now == 0) f &= ~0x08u;
    return f;
}

uint32_t damage_steps(uint8_t* rdram, uint32_t r, uint32_t f) {
    const uint32_t id = game_byte(rdram, r + cr::car_model);
    for (uint32_t w = 0; w < 4; ++w) {
        const Vec3 v = load_vec3(rdram, r + cr::wheel_contact_force + 12 * w);
        if (!(v.x * v.x + v.y * v.y + v.z * v.z >= f32(rdram, impact_threshold)) || s16_at(rdram, r + cr::collision_enabled) == 0) {
            continue;
        }
        const uint32_t mask = game_word(rdram, pr::damage_zone_masks + 4 * w);
        const uint32_t shift = game_byte(rdram, pr::damage_zone_shifts + w);
        const uint32_t n = ((f & mask) >> shift) + 1;
        if (id == 18 || id == 20 || id == 21) {
            continue;
        }
        const int32_t rule = vessik::cheats::no_damage_rule(rdram, r);
        if (rule == 1) {
            continue;
        }
        if (rule != 0 && game_byte(rdram, r + cr::driver_type) == 2 &&
            (game_byte(rdram, invincible_cheat) != 0 || game_byte(rdram, no_damage_cheat) != 0)) {
            continue;
        }
        if (n < 2) {
            f = (f & ~mask) | (n << shift);
        }
    }
    return f;
}

void snapshot(uint8_t* rdram, GameContext* ctx, uint32_t c) {
    const uint32_t r = cr::address(c), o = pr::address(c);
    copy_words(rdram, o + pr::player_position, r + cr::lead_point, 3);
    matrix3_copy(rdram, ctx, r + cr::orientation_copy, o + gamecode::race_cameras::matrix_a);
    matrix3_copy(rdram, ctx, r + cr::orientation_copy, o + gamecode::race_cameras::matrix_b);

    Vec3 sum{0, 0, 0};
    for (uint32_t w = 0; w < 4; ++w) {
        const Vec3 force = load_vec3(rdram, r + cr::wheel_force + 12 * w);
        sum = {sum.x + force.x, sum.y + force.y, sum.z + force.z};
    }
    const int32_t index = s16_at(rdram, r + cr::car_index);
    const uint32_t row = game_byte(rdram, r + cr::driver_type) != 2 ? 0 : index <= 1 ? uint32_t(index + 1) : 1;
    const uint32_t id = game_byte(rdram, r + cr::car_model);
    const uint32_t p = game_word(rdram, tilt_records + 4 * game_byte(rdram, tilt_rows + 121 * row + id));
    auto param = [&](uint32_t offset) { return f32(rdram, p + offset); };

    float v = 0.0f;
    if (sum.z - param(0x00) > 0.0f) {
        v = std::min((sum.z - param(0x00)) * param(0x08) / param(0x04), param(0x08));
    } else if (sum.z - param(0x0C) < 0.0f) {
        v = std::max((sum.z - param(0x0C)) * (-param(0x14) / param(0x10)), param(0x14));
    }
    if (id == 17) {
        v = float(double(v) - game_double(rdram, pitch_bias_17));
    }
    float& pitch = game_float(rdram, o + o_pitch);
    pitch = f32(rdram, pitch_weights) * pitch + f32(rdram, pitch_weights + 4) * v;
    turn(rdram, ctx, pitch_turn_routine, pitch, o + gamecode::race_cameras::matrix_b);

    v = 0.0f;
    const float band = param(0x18), limit = param(0x20), slope = -param(0x20) / param(0x1C);
    if (sum.x - band > 0.0f) {
        v = std::min((sum.x - band) * slope, limit);
    } else if (sum.x + band < 0.0f) {
        v = std::max((sum.x + band) * slope, -limit);
    }
    float& roll = game_float(rdram, o + o_roll);
    roll = f32(rdram, roll_weights) * roll + f32(rdram, roll_weights + 4) * v;
    turn(rdram, ctx, roll_turn_routine, roll, o + gamecode::race_cameras::matrix_b);

    const uint32_t model = game_word(rdram, r + cr::car_data);
    for (uint32_t w = 0; w < 4; ++w) {
        const uint32_t offset = o + o_wheel_offset + 12 * w, world = o + o_wheel_world + 12 * w;
        copy_words(rdram, offset, model + r_wheel_offsets + 12 * w, 3);
        call_args(rdram, ctx, vector_transform_routine, offset, world, o + gamecode::race_cameras::matrix_a);
        const Vec3 turned = load_vec3(rdram, world), at = load_vec3(rdram, o + pr::player_position);
        store_vec3(rdram, world, {turned.x + at.x, turned.y + at.y, turned.z + at.z});
    }
    copy_words(rdram, o + o_velocity, r + cr::velocity, 3);
    copy_words(rdram, o + o_accel, r + cr::shown_accel_previous, 3);

    const uint32_t state = game_byte(rdram, car_states + 9 * c);
    if (state == 0 || state == 8) {
        vote(rdram, r, o);
    }
    const uint32_t flags = damage_steps(rdram, r, effect_flags(rdram, r, o));
    game_word(rdram, r + cr::status_flags) = flags;

    copy_words(rdram, o + o_local_velocity, r + cr::local_velocity, 3);
    game_half(rdram, o + o_wheel_speed) = game_half(rdram, r + cr::drive_wheel_speed);
    game_word(rdram, o + o_flags) = flags;
    const uint16_t collision = game_half(rdram, r + cr::collision_enabled);
    game_half(rdram, o + o_collision) = collision;
    if (collision == 0 && f32(rdram, o + o_clock) == 0.0f) {
        game_byte(rdram, o + o_marks) = 0xFF;
        game_byte(rdram, o + o_marks + 1) = 0xFF;
        game_float(rdram, o + o_clock) = f32(rdram, race_clock);
    }
    if (collision == 1) {
        game_float(rdram, o + o_clock) = 0.0f;
    }
    game_byte(rdram, o + o_byte) = game_byte(rdram, r + r_byte);
}

} // namespace

extern "C" void car_render_snapshot_update_8009A264(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x50);
    set_args(ctx, held_thread);
    ozarur::stop_thread_hook(rdram, ctx);
    set_freg(ctx, 12, f32(rdram, physics_dt_scale));
    call_by_address(rdram, ctx, extrapolate_routine);
    for (uint32_t c = 0; c < cr::count; ++c) {
        if (s16_at(rdram, cr::address(c) + cr::car_active) != 0 && s8_at(rdram, pr::address(c) + pr::finish_state) < 2) {
            snapshot(rdram, ctx, c);
        }
    }
    set_args(ctx, held_thread);
    ozarur::start_thread_if_stopped(rdram, ctx);
}

extern "C" void step_flag_set_8009ABB0(uint8_t* rdram, GameContext*) { game_half(rdram, 0x8002'01E4u) = 1; }
extern "C" void step_flag_clear_8009ABC4(uint8_t* rdram, GameContext*) { game_half(rdram, 0x8002'01E4u) = 0; }
extern "C" void empty_routine_8009ABD4(uint8_t*, GameContext*) {}
