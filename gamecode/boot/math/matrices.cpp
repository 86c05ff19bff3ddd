// Matrix builders for the display lists: float builders work in single precision on a
// `FloatMatrix` (element [i][j] at 16 i + 4 j); the fixed-point builders build the float matrix
// in their own stack frame and convert it into the microcode's split 16.16 format.
#include <cmath>
#include <cstring>

#include "gamecode/boot/library.hpp"
#include "gamecode/game_calls.hpp"

using namespace gamecode;
using ozarur::game_double;
using ozarur::game_float;
using ozarur::game_word;

namespace {

constexpr uint32_t degrees_to_radians = 0x8001C240;

float& element(uint8_t* rdram, uint32_t matrix, int i, int j) { return game_float(rdram, matrix + 16 * i + 4 * j); }

// Argument n of the o32 convention after a leading pointer: a1..a3, then stack words.
float float_arg(uint8_t* rdram, const GameContext* ctx, int n) {
    uint32_t bits = n < 4 ? a_u32(ctx, reg::a0 + n) : game_word(rdram, a_u32(ctx, reg::sp) + 4 * n);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void identity(uint8_t* rdram, uint32_t m) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            element(rdram, m, i, j) = i == j ? 1.0f : 0.0f;
        }
    }
}

void scale_all(uint8_t* rdram, uint32_t m, float scale) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            element(rdram, m, i, j) *= scale;
        }
    }
}

float call_float_routine(uint8_t* rdram, GameContext* ctx, GameFunction* routine, float x) {
    ctx->fpr[12].fl = x;
    routine(rdram, ctx);
    return ctx->fpr[0].fl;
}

// The conversion of the fixed-point builders: out-of-range values and NaN give 0x80000000.
int32_t to_fixed(float value) {
    float scaled = value * 65536.0f;
    if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f)) {
        return int32_t(0x80000000u);
    }
    return int32_t(scaled);
}

// Runs a float builder on a matrix in a fresh frame below the caller's stack pointer, with the
// caller's stack arguments copied into the frame's outgoing area, then converts into a0.
void build_fixed(uint8_t* rdram, GameContext* ctx, GameFunction* float_builder, int stack_words) {
    uint32_t fixed = a_u32(ctx, reg::a0);
    uint32_t caller_sp = a_u32(ctx, reg::sp);
    GameStackFrame frame(ctx, 0x80);
    for (int n = 4; n < 4 + stack_words; ++n) {
        frame.set_stack_arg(rdram, n, game_word(rdram, caller_sp + 4 * n));
    }
    uint32_t matrix = frame.address(0x38);
    set_reg(ctx, reg::a0, matrix);
    float_builder(rdram, ctx);
    set_args(ctx, matrix, fixed);
    matrix_float_to_fixed_800081A0(rdram, ctx);
}

} // namespace

extern "C" void matrix_identity_float_800082A0(uint8_t* rdram, GameContext* ctx) {
    identity(rdram, a_u32(ctx, reg::a0));
}

extern "C" void matrix_ortho_float_80007A20(uint8_t* rdram, GameContext* ctx) {
    uint32_t m = a_u32(ctx, reg::a0);
    float l = float_arg(rdram, ctx, 1), r = float_arg(rdram, ctx, 2), b = float_arg(rdram, ctx, 3);
    float t = float_arg(rdram, ctx, 4), n = float_arg(rdram, ctx, 5), f = float_arg(rdram, ctx, 6);
    float scale = float_arg(rdram, ctx, 7);
    identity(rdram, m);
    element(rdram, m, 0, 0) = 2.0f / (r - l);
    element(rdram, m, 1, 1) = 2.0f / (t - b);
    element(rdram, m, 2, 2) = -2.0f / (f - n);
    element(rdram, m, 3, 0) = -(r + l) / (r - l);
    element(rdram, m, 3, 1) = -(t + b) / (t - b);
    element(rdram, m, 3, 2) = -(f + n) / (f - n);
    element(rdram, m, 3, 3) = 1.0f;
    scale_all(rdram, m, scale);
}

extern "C" void matrix_ortho_80007B74(uint8_t* rdram, GameContext* ctx) {
    build_fixed(rdram, ctx, matrix_ortho_float_80007A20, 4);
}

extern "C" void matrix_perspective_float_80007BE0(uint8_t* rdram, GameContext* ctx) {
    uint32_t m = a_u32(ctx, reg::a0);
    uint32_t norm = a_u32(ctx, reg::a1);
    float fov = float_arg(rdram, ctx, 2), aspect = float_arg(rdram, ctx, 3);
    float n = float_arg(rdram, ctx, 4), f = float_arg(rdram, ctx, 5), scale = float_arg(rdram, ctx, 6);
    identity(rdram, m);
    float h = float(double(fov) * game_double(rdram, degrees_to_radians)) / 2.0f;
    float c = call_float_routine(rdram, ctx, cosine, h);
    float s = call_float_routine(rdram, ctx, sine, h);
    float cot = c / s;
    element(rdram, m, 0, 0) = cot / aspect;
    element(rdram, m, 1, 1) = cot;
    element(rdram, m, 2, 2) = (n + f) / (n - f);
    element(rdram, m, 2, 3) = -1.0f;
    element(rdram, m, 3, 2) = (2.0f * n * f) / (n - f);
    element(rdram, m, 3, 3) = 0.0f;
    scale_all(rdram, m, scale);

    if (norm != 0) {
        double t = double(n + f);
        uint16_t value;
        if (t <= 2.0) {
            value = 0xFFFF;
        } else {
            int32_t v = trunc_to_s32(131072.0 / t);
            if (v < 0) {
                v = -1;
            }
            value = uint16_t(v);
            if (value == 0) {
                value = 1;
            }
        }
        ozarur::game_half(rdram, norm) = value;
    }
}

extern "C" void matrix_perspective_80007E10(uint8_t* rdram, GameContext* ctx) {
    build_fixed(rdram, ctx, matrix_perspective_float_80007BE0, 3);
}

extern "C" void matrix_look_at_float_80007E70(uint8_t* rdram, GameContext* ctx) {
    uint32_t m = a_u32(ctx, reg::a0);
    float ex = float_arg(rdram, ctx, 1), ey = float_arg(rdram, ctx, 2), ez = float_arg(rdram, ctx, 3);
    float tx = float_arg(rdram, ctx, 4), ty = float_arg(rdram, ctx, 5), tz = float_arg(rdram, ctx, 6);
    float ux = float_arg(rdram, ctx, 7), uy = float_arg(rdram, ctx, 8), uz = float_arg(rdram, ctx, 9);
    auto length = [&](float x, float y, float z) {
        return call_float_routine(rdram, ctx, square_root_80011D50, x * x + y * y + z * z);
    };

    float lx = tx - ex, ly = ty - ey, lz = tz - ez;
    float inv = float(-1.0 / double(length(lx, ly, lz)));
    lx *= inv, ly *= inv, lz *= inv;

    float rx = uy * lz - uz * ly, ry = uz * lx - ux * lz, rz = ux * ly - uy * lx;
    inv = float(1.0 / double(length(rx, ry, rz)));
    rx *= inv, ry *= inv, rz *= inv;

    float vx = ly * rz - lz * ry, vy = lz * rx - lx * rz, vz = lx * ry - ly * rx;
    inv = float(1.0 / double(length(vx, vy, vz)));
    vx *= inv, vy *= inv, vz *= inv;

    const float columns[3][3] = {{rx, ry, rz}, {vx, vy, vz}, {lx, ly, lz}};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            element(rdram, m, i, j) = columns[j][i];
        }
        element(rdram, m, 3, j) = -(ex * columns[j][0] + ey * columns[j][1] + ez * columns[j][2]);
    }
    element(rdram, m, 0, 3) = 0.0f;
    element(rdram, m, 1, 3) = 0.0f;
    element(rdram, m, 2, 3) = 0.0f;
    element(rdram, m, 3, 3) = 1.0f;
}

extern "C" void matrix_look_at_80008128(uint8_t* rdram, GameContext* ctx) {
    build_fixed(rdram, ctx, matrix_look_at_float_80007E70, 6);
}

extern "C" void matrix_identity_80008328(uint8_t* rdram, GameContext* ctx) {
    build_fixed(rdram, ctx, matrix_identity_float_800082A0, 0);
}

extern "C" void matrix_float_to_fixed_800081A0(uint8_t* rdram, GameContext* ctx) {
    uint32_t src = a_u32(ctx, reg::a0);
    uint32_t dst = a_u32(ctx, reg::a1);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 2; ++k) {
            uint32_t e1 = uint32_t(to_fixed(element(rdram, src, i, 2 * k)));
            uint32_t e2 = uint32_t(to_fixed(element(rdram, src, i, 2 * k + 1)));
            game_word(rdram, dst + 8 * i + 4 * k) = (e1 & 0xFFFF0000u) | (e2 >> 16);
            game_word(rdram, dst + 32 + 8 * i + 4 * k) = (e1 << 16) | (e2 & 0xFFFFu);
        }
    }
}

extern "C" void matrix_fixed_to_float_80008358(uint8_t* rdram, GameContext* ctx) {
    uint32_t src = a_u32(ctx, reg::a0);
    uint32_t dst = a_u32(ctx, reg::a1);
    constexpr float one_over_65536 = 1.52587890625e-05f; // the single 0x37800000
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 2; ++k) {
            uint32_t integer = game_word(rdram, src + 8 * i + 4 * k);
            uint32_t fraction = game_word(rdram, src + 32 + 8 * i + 4 * k);
            int32_t e1 = int32_t((integer & 0xFFFF0000u) | (fraction >> 16));
            int32_t e2 = int32_t((integer << 16) | (fraction & 0xFFFFu));
            element(rdram, dst, i, 2 * k) = float(e1) * one_over_65536;
            element(rdram, dst, i, 2 * k + 1) = float(e2) * one_over_65536;
        }
    }
}
