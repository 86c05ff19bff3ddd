// The placement flight of a car put back on the track, with the interpolation and quaternion
// routines it uses, and the rumble level setter that sits beside them.
#include "gamecode/main_b/car_placement.hpp"

#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "gamecode/main_b/rigid_body.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
namespace cr = gamecode::car_record;
namespace pr = gamecode::player_record;
namespace k = gamecode::car_placement;

namespace {

constexpr uint32_t orientation_renormalise_scaled = 0x8006'9330u;  // a0 car

// array_lerp through its own convention: the last three arguments on the stack.
void lerp(uint8_t* rdram, GameContext* ctx, const GameStackFrame& frame, uint32_t a, uint32_t b, int32_t count, float x0,
          float x1, float x, uint32_t out) {
    set_args(ctx, a, b, uint32_t(count), float_bits(x0));
    frame.set_stack_arg(rdram, 4, float_bits(x1));
    frame.set_stack_arg(rdram, 5, float_bits(x));
    frame.set_stack_arg(rdram, 6, out);
    array_lerp_80075294(rdram, ctx);
}

// Bits of `status_flags` the placement clears.
constexpr uint32_t flag_placing = 0x8;
constexpr uint32_t flag_surface_pair = 0x60;
constexpr uint32_t flag_surface = 0x10;
constexpr uint32_t surface_kept = 0x3F'FFEFu;  // bit 4 and everything from bit 22 up cleared

// The status flags while the car flies, by its surface record and state.
void clear_status(uint8_t* rdram, uint32_t car, int32_t pi, uint8_t record_kind) {
    uint32_t& flags = game_word(rdram, car + cr::status_flags);
    if (record_kind == 8) {
        const uint8_t state = game_byte(rdram, k::surface_state + uint32_t(pi));
        if (state == 2) {
            flags &= ~flag_surface_pair;
            return;
        }
        if (state != 0) {
            return;
        }
    }
    if ((flags & flag_surface) != 0) {
        flags &= surface_kept;
    }
}

} // namespace

extern "C" void port_vibration_level_set_80075284(uint8_t* rdram, GameContext* ctx) {
    game_byte(rdram, k::port_vibration_level + a_u32(ctx, reg::a0)) = uint8_t(a_u32(ctx, reg::a1));
}

extern "C" void array_lerp_80075294(uint8_t* rdram, GameContext* ctx) {
    const uint32_t a = a_u32(ctx, reg::a0), b = a_u32(ctx, reg::a1);
    const int32_t count = s16_reg(ctx, reg::a2);
    const float x0 = bits_float(a_u32(ctx, reg::a3));
    const uint32_t sp = a_u32(ctx, reg::sp);
    const float x1 = f32(rdram, sp + 16), x = f32(rdram, sp + 20);
    const uint32_t out = game_word(rdram, sp + 24);
    if (count <= 0) {
        return;
    }
    const float t = x1 == x0 ? 0.0f : (x - x0) / (x1 - x0);
    for (int32_t i = 0; i < count; ++i) {
        const float from = f32(rdram, a + 4 * uint32_t(i));
        game_float(rdram, out + 4 * uint32_t(i)) = from + (f32(rdram, b + 4 * uint32_t(i)) - from) * t;
    }
}

extern "C" void quat_to_matrix_8007531C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t q = a_u32(ctx, reg::a0), out = a_u32(ctx, reg::a1);
    const float w = f32(rdram, q), x = f32(rdram, q + 4), y = f32(rdram, q + 8), z = f32(rdram, q + 12);
    const float ww = w * w, xx = x * x, yy = y * y, zz = z * z;
    const float n = ((ww + xx) + yy) + zz;
    const float s = n > 0.0f ? 1.0f / n : 0.0f;
    const float m[9] = {
        (ww + xx - yy - zz) * s, 2.0f * (x * y - w * z) * s, 2.0f * (x * z + w * y) * s,
        2.0f * (x * y + w * z) * s, (ww - xx + yy - zz) * s, 2.0f * (y * z - w * x) * s,
        2.0f * (x * z - w * y) * s, 2.0f * (y * z + w * x) * s, (ww - xx - yy + zz) * s,
    };
    for (uint32_t i = 0; i < 9; ++i) {
        game_float(rdram, out + 4 * i) = m[i];
    }
}

extern "C" void car_place_step_800754B4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x98);
    const uint32_t scratch = frame.address(0x28), position = frame.address(0x34);
    const uint32_t rotation = frame.address(0x40), matrix = frame.address(0x50);
    const int32_t pi = s16_at(rdram, car + cr::player_index);
    const uint32_t mid = k::place_mid + 12 * uint32_t(pi);
    const uint32_t start = car + cr::place_start, end = car + cr::place_end;

    if (s16_at(rdram, car + cr::control_mode) == 0) {
        // The arc's top: the midpoint lifted by an eighth of the flight's length, 100 at most.
        const Vec3 s = load_vec3(rdram, start), e = load_vec3(rdram, end);
        store_vec3(rdram, scratch, {s.x - e.x, s.y - e.y, s.z - e.z});
        float lift = vector_length(rdram, ctx, scratch) * 0.125f;
        if (lift > k::highest_lift) {
            lift = k::highest_lift;
        }
        lerp(rdram, ctx, frame, start, end, 3, 0.0f, k::flight_time, k::turn_time, mid);
        game_float(rdram, mid + 4) += lift;
        game_word(rdram, car + cr::status_flags) &= ~flag_placing;
    }
    game_half(rdram, car + cr::control_mode) = uint16_t(s16_at(rdram, car + cr::control_mode) + 1);
    const float elapsed = f32(rdram, wrecks::timer_game_time) - f32(rdram, car + cr::place_start_time);
    const uint8_t record_kind = game_byte(rdram, wrecks::slot_surface_records + wrecks::slot_surface_record_size * uint32_t(pi));

    if (elapsed > k::flight_time) {
        // Down: the position stays where the last step of the flight left it.
        game_half(rdram, car + cr::control_mode) = uint16_t(k::placed);
        if (record_kind == 8 || s16_at(rdram, car + cr::speed_frozen) != 0) {
            game_byte(rdram, car + cr::place_pending) = 0;
        }
        return;
    }
    clear_status(rdram, car, pi, record_kind);

    if (elapsed >= k::turn_time) {
        lerp(rdram, ctx, frame, mid, end, 3, k::turn_time, k::flight_time, elapsed, position);
    } else {
        // An accelerating rise: t = (e / 0.75)^2, while the car turns and slows.
        const float x = 2.0f * elapsed * elapsed / k::flight_time;
        lerp(rdram, ctx, frame, start, mid, 3, 0.0f, k::turn_time, x, position);
        lerp(rdram, ctx, frame, car + cr::place_rot_start, car + cr::place_rot_end, 4, 0.0f, k::turn_time, x, rotation);
        set_args(ctx, rotation, matrix);
        quat_to_matrix_8007531C(rdram, ctx);

        const float g = 1.0f - x / k::turn_time;
        const uint32_t player = pr::address(uint32_t(pi));
        set_reg(ctx, reg::t6, player);
        set_reg(ctx, reg::t7, uint32_t(int32_t(s8_at(rdram, player + pr::view_index))));
        const int32_t view = vessik::online::hook_car_lane(rdram, ctx);
        set_reg(ctx, reg::t7, uint32_t(view));
        if (view >= 0) {
            const float cut_off = f32(rdram, k::velocity_cut_off);
            for (uint32_t i = 0; i < 3; ++i) {
                float& v = game_float(rdram, car + cr::world_velocity + 4 * i);
                v *= g;
                if (std::fabs(v) < cut_off) {
                    v = 0.0f;
                }
            }
        }
        matrix3_copy(rdram, ctx, matrix, car + cr::orientation);
        if (game_byte(rdram, rigid_body::renormalise_scaled) != 0) {
            set_args(ctx, car);
            call_by_address(rdram, ctx, orientation_renormalise_scaled);
        }
    }
    copy_words(rdram, car + cr::position, position, 3);
}
