// The decoder's work pool: a bump allocator over a fixed area, reset by its users.
#include "gamecode/boot/loaders.hpp"
#include "gamecode/game_calls.hpp"

using namespace gamecode;
using namespace gamecode::loaders;
using ozarur::game_word;

extern "C" void pool_init_80003EF0(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, deflate_globals::pool_base) = a_u32(ctx, reg::a0);
    game_word(rdram, deflate_globals::pool_size) = a_u32(ctx, reg::a1);
    game_word(rdram, deflate_globals::pool_used) = 0;
    set_reg(ctx, reg::v0, deflate_globals::pool_used);
}

// Kept: the size is stored but never compared; the decoder's per-block resets keep the use
// within the 12000 bytes the loader gives it.
extern "C" void pool_alloc_80003F10(uint8_t* rdram, GameContext* ctx) {
    uint32_t used = game_word(rdram, deflate_globals::pool_used);
    game_word(rdram, deflate_globals::pool_used) = used + a_u32(ctx, reg::a0);
    set_reg(ctx, reg::v0, game_word(rdram, deflate_globals::pool_base) + used);
}
