// Turns of a 3x3 orientation about its own x and y axes, and three angles applied y, x, z. Each
// new pair of a column is formed from the old pair before either is stored.
#include "gamecode/main_a/matrix_rotations.hpp"

#include "gamecode/main_a/vector_helpers.hpp"
#include "main_a/float_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_float;
namespace k = gamecode::matrix_rotations;

extern "C" void matrix_rotate_x_8005EA7C(uint8_t* rdram, GameContext* ctx) {
    turn_rows(rdram, ctx, k::rotate_x_band, 1, 2, [](float s, float c, float y, float z) {
        return TurnedPair{c * y - s * z, s * y + c * z};
    });
}

extern "C" void matrix_rotate_y_8005EB24(uint8_t* rdram, GameContext* ctx) {
    turn_rows(rdram, ctx, k::rotate_y_band, 0, 2, [](float s, float c, float x, float z) {
        return TurnedPair{c * x + s * z, c * z - s * x};
    });
}

extern "C" void rotation_from_angles_8005EBCC(uint8_t* rdram, GameContext* ctx) {
    uint32_t angles = a_u32(ctx, reg::a0), m = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x20);
    struct Turn {
        uint32_t angle;
        GameFunction* routine;
    };
    for (Turn turn : {Turn{4, matrix_rotate_y_8005EB24}, Turn{0, matrix_rotate_x_8005EA7C}, Turn{8, matrix_rotate_z_8005ADFC}}) {
        set_reg(ctx, reg::a1, m);
        set_freg(ctx, 12, game_float(rdram, angles + turn.angle));
        turn.routine(rdram, ctx);
    }
}
