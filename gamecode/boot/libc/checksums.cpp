// Small system-library routines: one word of system data and two block checksums.
#include "gamecode/boot/library.hpp"
#include "gamecode/game_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

extern "C" void os_global_get_800114F0(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, game_word(rdram, 0x8001BAA0));
}

extern "C" void byte_sum_80015370(uint8_t* rdram, GameContext* ctx) {
    uint32_t block = a_u32(ctx, reg::a0);
    int32_t length = a_s32(ctx, reg::a1);
    uint32_t sum = 0;
    for (int32_t i = 0; i < length; ++i) {
        sum = (sum + game_byte(rdram, block + uint32_t(i))) & 0xFFFF;
    }
    set_reg(ctx, reg::v0, sum);
}

extern "C" void id_block_checksum_800153CC(uint8_t* rdram, GameContext* ctx) {
    uint32_t block = a_u32(ctx, reg::a0);
    uint32_t sum_out = a_u32(ctx, reg::a1);
    uint32_t inverted_out = a_u32(ctx, reg::a2);
    game_half(rdram, inverted_out) = 0;
    game_half(rdram, sum_out) = 0;
    uint32_t sum = 0;
    uint32_t inverted = 0;
    for (uint32_t j = 0; j < 28; j += 2) {
        uint32_t d = game_half(rdram, block + j);
        sum = (sum + d) & 0xFFFF;
        inverted = (inverted + (~d & 0xFFFF)) & 0xFFFF;
        game_half(rdram, sum_out) = uint16_t(sum);
        game_half(rdram, inverted_out) = uint16_t(inverted);
    }
    set_reg(ctx, reg::v0, 0);
}
