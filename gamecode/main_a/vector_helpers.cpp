// The engine's small float helpers, in single precision in the game's order of operations.
#include "gamecode/main_a/vector_helpers.hpp"

#include <cmath>

#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_a/vector_arithmetic.hpp"
#include "main_a/float_calls.hpp"
#include "main_a/game_rand.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_double;
using ozarur::game_float;
using ozarur::game_word;
namespace k = gamecode::vector_helpers;

namespace {

float f(uint8_t* rdram, uint32_t address) { return game_float(rdram, address); }

float squared_length(uint8_t* rdram, uint32_t v) {
    float x = f(rdram, v), y = f(rdram, v + 4), z = f(rdram, v + 8);
    return (y * y + x * x) + z * z;
}

float inverse_sqrt_at_least(uint8_t* rdram, float value, uint32_t bound) {
    float c = f(rdram, bound);
    return 1.0f / std::sqrt(value < c ? c : value);
}

} // namespace

// The arc sine of `arcsine` and of `vector_to_angles`, each with its own constants at `base`:
// threshold, result for magnitude 1 or more, then c1..c10.
float gamecode::vector_helpers::arcsine_with(uint8_t* rdram, float x, uint32_t base) {
    auto c = [&](int i) { return f(rdram, base + 4 + 4 * uint32_t(i)); };
    float a = std::fabs(x);
    uint32_t entry = 0;
    float r;
    if (a < f(rdram, base)) {
        r = a;
    } else if (a >= 1.0f) {
        r = c(0);
    } else {
        float t, u;
        if (a > 0.5f) {
            t = ((0.5f - a) + 0.5f) * 0.5f;
            float s = std::sqrt(t);
            u = -(s + s);
            entry = 1;
        } else {
            t = x * x;
            u = a;
        }
        float p = t * ((((c(1) * t + c(2)) * t + c(3)) * t + c(4)) * t + c(5));
        float q = ((((t + c(6)) * t + c(7)) * t + c(8)) * t + c(9)) * t + c(10);
        r = (p / q) * u + u;
    }
    float offset = f(rdram, k::arcsine_offsets + 4 * entry);
    float result = (r + offset) + offset;
    return double(x) < 0.0 ? -result : result;
}

extern "C" void game_rand_80059100(uint8_t* rdram, GameContext* ctx) { set_reg(ctx, reg::v0, main_a::game_rand_step(rdram)); }

extern "C" void game_rand_float_80059130(uint8_t* rdram, GameContext* ctx) {
    float r = float(main_a::game_rand_step(rdram));
    set_freg(ctx, 0, r * freg(ctx, 12) / 32768.0f);
}

extern "C" void inverse_sqrt_clamped_80059178(uint8_t* rdram, GameContext* ctx) {
    set_freg(ctx, 0, inverse_sqrt_at_least(rdram, freg(ctx, 12), k::inverse_sqrt_min));
}

extern "C" void vector_inverse_length_800591A8(uint8_t* rdram, GameContext* ctx) {
    set_freg(ctx, 0, inverse_sqrt_at_least(rdram, squared_length(rdram, a_u32(ctx, reg::a0)), k::inverse_length_min));
}

extern "C" void vector_normalize_800591F8(uint8_t* rdram, GameContext* ctx) {
    uint32_t source = a_u32(ctx, reg::a0), destination = a_u32(ctx, reg::a1);
    vector_inverse_length_800591A8(rdram, ctx);
    float scale = freg(ctx, 0);
    for (uint32_t i = 0; i < 3; ++i) {
        game_float(rdram, destination + 4 * i) = f(rdram, source + 4 * i) * scale;
    }
}

extern "C" void vector_length_80059248(uint8_t* rdram, GameContext* ctx) {
    set_freg(ctx, 0, std::sqrt(squared_length(rdram, a_u32(ctx, reg::a0))));
}

extern "C" void float_matrix_build_80059274(uint8_t* rdram, GameContext* ctx) {
    uint32_t forward = a_u32(ctx, reg::a0), m = a_u32(ctx, reg::a1);
    const uint32_t x_row = m, y_row = m + 12, z_row = m + 24;

    for (uint32_t i = 0; i < 3; ++i) {
        game_word(rdram, z_row + 4 * i) = game_word(rdram, forward + 4 * i);
    }
    set_args(ctx, z_row, z_row);
    vector_normalize_800591F8(rdram, ctx);

    // The world y axis crossed with the forward vector, then the fallback when that is too short
    // (a vertical forward vector).
    game_float(rdram, x_row) = f(rdram, forward + 8);
    game_float(rdram, x_row + 4) = 0.0f;
    game_float(rdram, x_row + 8) = -f(rdram, forward);
    set_args(ctx, x_row);
    vector_length_80059248(rdram, ctx);
    if (game_double(rdram, k::fallback_axis_length) >= double(freg(ctx, 0))) {
        for (uint32_t i = 0; i < 3; ++i) {
            game_word(rdram, x_row + 4 * i) = game_word(rdram, k::fallback_x_axis + 4 * i);
        }
    }
    set_args(ctx, x_row, x_row);
    vector_normalize_800591F8(rdram, ctx);

    float zx = f(rdram, z_row), zy = f(rdram, z_row + 4), zz = f(rdram, z_row + 8);
    float xx = f(rdram, x_row), xy = f(rdram, x_row + 4), xz = f(rdram, x_row + 8);
    float yx = zy * xz - xy * zz, yy = xx * zz - zx * xz, yz = zx * xy - xx * zy;
    game_float(rdram, y_row) = yx;
    game_float(rdram, y_row + 4) = yy;
    game_float(rdram, y_row + 8) = yz;
    game_float(rdram, x_row) = zz * yy - zy * yz;
    game_float(rdram, x_row + 4) = zx * yz - zz * yx;
    game_float(rdram, x_row + 8) = yx * zy - yy * zx;
    set_reg(ctx, reg::a2, forward);
}

extern "C" void instance_transform_aim_800593F4(uint8_t* rdram, GameContext* ctx) {
    uint32_t instance = instance_record::address(int16_t(a_u32(ctx, reg::a0)));
    uint32_t transform = game_word(rdram, instance + instance_record::transform);
    uint32_t position = transform + transform_record::position;
    // The forward vector travels through the position slot; the position follows it.
    for (uint32_t i = 0; i < 3; ++i) {
        game_float(rdram, position + 4 * i) = freg(ctx, 12 + 2 * int(i));
    }
    set_args(ctx, position, transform);
    float_matrix_build_80059274(rdram, ctx);
    for (uint32_t i = 0; i < 3; ++i) {
        game_float(rdram, position + 4 * i) = freg(ctx, 20 + 2 * int(i));
    }
}

extern "C" void vector_transform_mirrored_80059AE0(uint8_t* rdram, GameContext* ctx) {
    uint32_t v = a_u32(ctx, reg::a0), out = a_u32(ctx, reg::a1), m = a_u32(ctx, reg::a2);
    auto mi = [&](uint32_t i) { return f(rdram, m + 4 * i); };
    auto vi = [&](uint32_t i) { return f(rdram, v + 4 * i); };
    game_float(rdram, out) = (mi(0) * vi(0) - mi(3) * vi(1)) - mi(6) * vi(2);
    game_float(rdram, out + 4) = (mi(4) * vi(1) - mi(1) * vi(0)) + mi(7) * vi(2);
    game_float(rdram, out + 8) = (mi(5) * vi(1) - mi(2) * vi(0)) + mi(8) * vi(2);
}

extern "C" void vector3_length_of_args_80059B7C(uint8_t*, GameContext* ctx) {
    float x = freg(ctx, 12), y = freg(ctx, 14), z = bits_float(a_u32(ctx, reg::a2));
    set_freg(ctx, 0, std::sqrt((y * y + x * x) + z * z));
}

extern "C" void matrix3_scale_8005A340(uint8_t* rdram, GameContext* ctx) {
    uint32_t source = a_u32(ctx, reg::a0), out = a_u32(ctx, reg::a1);
    float scale = bits_float(a_u32(ctx, reg::a2));
    for (uint32_t i = 0; i < 9; ++i) {
        game_float(rdram, out + 4 * i) = f(rdram, source + 4 * i) * scale;
    }
}

extern "C" void angles_to_matrix_8005A3B4(uint8_t* rdram, GameContext* ctx) {
    uint32_t m = a_u32(ctx, reg::a0), angles = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x48);
    float trig[6];
    for (uint32_t i = 0; i < 3; ++i) {
        float angle = f(rdram, angles + 4 * i);
        trig[2 * i] = call_float(rdram, ctx, cosine_routine, angle);
        trig[2 * i + 1] = call_float(rdram, ctx, sine_routine, angle);
    }
    const float ca = trig[0], sa = trig[1], cb = trig[2], sb = trig[3], cc = trig[4], sc = trig[5];
    const float p = sa * sb, q = cb * sa;
    auto put = [&](uint32_t i, float value) { game_float(rdram, m + 4 * i) = value; };
    put(7, sa);
    put(0, cb * cc - p * sc);
    put(3, cb * sc + cc * p);
    put(6, (-sb) * ca);
    put(1, (-ca) * sc);
    put(4, ca * cc);
    put(2, q * sc + sb * cc);
    put(8, cb * ca);
    put(5, sc * sb - q * cc);
}

extern "C" void matrix_rotate_z_8005ADFC(uint8_t* rdram, GameContext* ctx) {
    turn_rows(rdram, ctx, k::rotate_z_band, 0, 1, [](float s, float c, float x, float y) {
        return TurnedPair{c * x - s * y, s * x + c * y};
    });
}

extern "C" void float_atan2_8005C8E8(uint8_t* rdram, GameContext* ctx) {
    float y = freg(ctx, 12), x = freg(ctx, 14);
    float result;
    if (y + x == y) {
        result = y == 0.0f ? 0.0f : f(rdram, k::atan2_vertical + (y > 0.0f ? 0 : 4));
    } else if (x < 0.0f) {
        if (y >= 0.0f) {
            result = f(rdram, k::atan2_behind) - call_float(rdram, ctx, atan_nonnegative_80054968, -y / x);
        } else {
            result = f(rdram, k::atan2_behind + 4) + call_float(rdram, ctx, atan_nonnegative_80054968, y / x);
        }
    } else if (y > 0.0f) {
        result = call_float(rdram, ctx, float_atan_80054A08, y / x);
    } else {
        result = -call_float(rdram, ctx, float_atan_80054A08, -y / x);
    }
    set_freg(ctx, 0, result);
}

extern "C" void empty_routine_8005C9F4(uint8_t*, GameContext*) {}

extern "C" void arcsine_8005C9FC(uint8_t* rdram, GameContext* ctx) {
    float result = k::arcsine_with(rdram, freg(ctx, 12), k::arcsine_constants);
    set_freg(ctx, 0, result);
    set_freg(ctx, 12, result);
}

extern "C" void vector_to_angles_8005CB74(uint8_t* rdram, GameContext* ctx) {
    uint32_t v = a_u32(ctx, reg::a0), heading = a_u32(ctx, reg::a1), pitch = a_u32(ctx, reg::a2);
    if (pitch != 0) {
        game_float(rdram, pitch) = k::arcsine_with(rdram, f(rdram, v + 4), k::angles_arcsine_constants);
    }
    if (heading != 0) {
        set_freg(ctx, 12, f(rdram, v));
        set_freg(ctx, 14, -f(rdram, v + 8));
        float_atan2_8005C8E8(rdram, ctx);
        game_float(rdram, heading) = freg(ctx, 0);
    }
}
