// The audio heap (a bump allocator that is never freed) and instrument relocation.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

extern "C" void audio_heap_alloc(uint8_t* rdram, GameContext* ctx) {
    uint32_t sp = a_u32(ctx, reg::sp);
    // The routine spills its two unused arguments into the caller's argument save area.
    game_word(rdram, sp + 0) = a_u32(ctx, reg::a0);
    game_word(rdram, sp + 4) = a_u32(ctx, reg::a1);
    uint32_t record = a_u32(ctx, reg::a2);
    uint32_t count = a_u32(ctx, reg::a3);
    uint32_t size = game_word(rdram, sp + 16);

    uint32_t bytes = (count * size + 15) & ~15u;
    uint32_t current = game_word(rdram, record + heap::current);
    uint32_t end = game_word(rdram, record + heap::base) + game_word(rdram, record + heap::length);
    uint32_t result = 0;
    if (end >= current + bytes) {
        result = current;
        game_word(rdram, record + heap::current) = current + bytes;
    }
    set_reg(ctx, reg::v0, result);
}

extern "C" void audio_heap_init_80009960(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    uint32_t base = (a_u32(ctx, reg::a1) + 15) & ~15u;
    game_word(rdram, record + heap::base) = base;
    game_word(rdram, record + heap::length) = a_u32(ctx, reg::a2);
    game_word(rdram, record + heap::count) = 0;
    game_word(rdram, record + heap::current) = base;
}

extern "C" void empty_routine_800099A0(uint8_t*, GameContext*) {}
extern "C" void empty_routine_800099A8(uint8_t*, GameContext*) {}

extern "C" void instrument_relocate_800099B0(uint8_t* rdram, GameContext* ctx) {
    uint32_t instrument = a_u32(ctx, reg::a0);
    uint32_t file = a_u32(ctx, reg::a1);
    uint32_t sample_base = a_u32(ctx, reg::a3);

    if (game_byte(rdram, instrument + 0x03) != 0) {
        return;
    }
    game_byte(rdram, instrument + 0x03) = 1;
    for (int32_t i = 0; i < game_s16(rdram, instrument + 0x0E); ++i) {
        uint32_t slot = instrument + 0x10 + 4 * uint32_t(i);
        uint32_t sound = game_word(rdram, slot) + file;
        game_word(rdram, slot) = sound;
        if (game_byte(rdram, sound + 0x0E) != 0) {
            continue;
        }
        game_byte(rdram, sound + 0x0E) = 1;
        game_word(rdram, sound + 0x00) += file;
        game_word(rdram, sound + 0x04) += file;
        uint32_t wave = game_word(rdram, sound + 0x08) + file;
        game_word(rdram, sound + 0x08) = wave;
        if (game_byte(rdram, wave + 0x09) != 0) {
            continue;
        }
        game_byte(rdram, wave + 0x09) = 1;
        game_word(rdram, wave + 0x00) += sample_base;
        uint8_t type = game_byte(rdram, wave + 0x08);
        if (type == 0) {
            game_word(rdram, wave + 0x10) += file;
        }
        if ((type == 0 || type == 1) && game_word(rdram, wave + 0x0C) != 0) {
            game_word(rdram, wave + 0x0C) += file;
        }
    }
}
