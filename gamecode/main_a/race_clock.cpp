// Race clock readings, packed times and the triangle winding flip.
#include "gamecode/main_a/race_clock.hpp"

#include "main_a/float_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace k = gamecode::race_clock;

extern "C" void race_clock_elapsed_8005FF94(uint8_t* rdram, GameContext* ctx) {
    float clock = game_float(rdram, k::timer_game_time);
    float mark = game_float(rdram, k::race_time_accum);
    if (clock >= mark) {
        set_freg(ctx, 0, clock - mark);
        return;
    }
    // A mark beyond the clock (after a clock restart) is dropped.
    game_float(rdram, k::race_time_accum) = 0.0f;
    set_freg(ctx, 0, clock);
}

extern "C" void race_clock_remaining_8005FFDC(uint8_t* rdram, GameContext* ctx) {
    race_clock_elapsed_8005FF94(rdram, ctx);
    set_freg(ctx, 0, game_float(rdram, k::race_time_float) - freg(ctx, 0));
}

extern "C" void packed_fields_unpack_8006002C(uint8_t* rdram, GameContext* ctx) {
    uint32_t packed = game_half(rdram, a_u32(ctx, reg::a0));
    game_word(rdram, a_u32(ctx, reg::a1)) = packed >> 13;
    game_word(rdram, a_u32(ctx, reg::a2)) = (packed >> 7) & 0x3F;
    game_word(rdram, a_u32(ctx, reg::a3)) = packed & 0x7F;
}

extern "C" void packed_fields_to_float_8006005C(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x28);
    const uint32_t minutes = frame.address(0x1C), seconds = frame.address(0x20), hundredths = frame.address(0x24);
    set_args(ctx, a_u32(ctx, reg::a0), minutes, seconds, hundredths);
    packed_fields_unpack_8006002C(rdram, ctx);
    auto value = [&](uint32_t slot) { return float(game_word(rdram, slot)); };
    set_freg(ctx, 0, (value(minutes) * 60.0f + value(seconds)) + value(hundredths) / 100.0f);
}

extern "C" void triangle_winding_flip_8006121C(uint8_t* rdram, GameContext* ctx) {
    uint32_t command = a_u32(ctx, reg::a0);
    auto swap_low_bytes = [](uint32_t w, uint32_t kept) { return (w & kept) | ((w >> 8) & 0xFF) | ((w & 0xFF) << 8); };
    uint32_t first = game_word(rdram, command);
    switch (first >> 24) {
    case 0x05:  // one triangle: its second and third indices swap
        game_word(rdram, command) = swap_low_bytes(first, 0x05FF0000);
        break;
    case 0x06:  // two triangles, or a quadrangle as two: both words
    case 0x07:
        game_word(rdram, command) = swap_low_bytes(first, 0xFFFF0000);
        game_word(rdram, command + 4) = swap_low_bytes(game_word(rdram, command + 4), 0xFFFF0000);
        break;
    default:
        break;
    }
    // The command's length in words, so that a walker calling this for every command moves on.
    set_reg(ctx, reg::v0, 2);
}
