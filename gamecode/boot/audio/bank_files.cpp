// Sound-bank and sequence-bank files: every stored offset becomes a game address, in place.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

constexpr int16_t bank_file_revision = 0x4231; // "B1"

void relocate_instrument(uint8_t* rdram, GameContext* ctx, uint32_t instrument, uint32_t file, uint32_t sample_base) {
    set_reg(ctx, reg::a0, instrument);
    set_reg(ctx, reg::a1, file);
    set_reg(ctx, reg::a3, sample_base);
    instrument_relocate_800099B0(rdram, ctx);
}

void relocate_bank(uint8_t* rdram, GameContext* ctx, uint32_t bank, uint32_t file, uint32_t sample_base) {
    if (game_byte(rdram, bank + 0x02) != 0) {
        return;
    }
    game_byte(rdram, bank + 0x02) = 1;
    if (uint32_t percussion = game_word(rdram, bank + 0x08); percussion != 0) {
        game_word(rdram, bank + 0x08) = file + percussion;
        relocate_instrument(rdram, ctx, file + percussion, file, sample_base);
    }
    // The count is read again before every comparison, as the game does.
    for (int32_t j = 0; j < game_s16(rdram, bank + 0x00); ++j) {
        uint32_t slot = bank + 0x0C + 4 * uint32_t(j);
        uint32_t offset = game_word(rdram, slot);
        if (offset == 0) {
            continue;
        }
        game_word(rdram, slot) = file + offset;
        relocate_instrument(rdram, ctx, file + offset, file, sample_base);
    }
}

} // namespace

extern "C" void empty_routine_80009A9C(uint8_t*, GameContext*) {}

extern "C" void bank_file_init(uint8_t* rdram, GameContext* ctx) {
    uint32_t file = a_u32(ctx, reg::a0);
    uint32_t sample_base = a_u32(ctx, reg::a1);
    if (game_s16(rdram, file + 0x00) != bank_file_revision) {
        return;
    }
    for (int32_t i = 0; i < game_s16(rdram, file + 0x02); ++i) {
        uint32_t slot = file + 0x04 + 4 * uint32_t(i);
        uint32_t offset = game_word(rdram, slot);
        if (offset == 0) {
            continue;
        }
        game_word(rdram, slot) = file + offset;
        relocate_bank(rdram, ctx, file + offset, file, sample_base);
    }
}

extern "C" void sequence_bank_file_init_80009BA8(uint8_t* rdram, GameContext* ctx) {
    uint32_t file = a_u32(ctx, reg::a0);
    uint32_t base = a_u32(ctx, reg::a1);
    for (int32_t i = 0; i < game_s16(rdram, file + 0x02); ++i) {
        game_word(rdram, file + 0x04 + 8 * uint32_t(i)) += base;
    }
}
