// Model node records: entry values and their changed bits.
#include "gamecode/main_a/node_variants.hpp"

#include "gamecode/game_calls.hpp"

using namespace gamecode;
using ozarur::game_half;
using ozarur::game_word;
namespace nr = gamecode::node_record;

extern "C" void node_variant_set_80053BE4(uint8_t* rdram, GameContext* ctx) {
    uint32_t sp = a_u32(ctx, reg::sp);
    game_word(rdram, sp + 0) = a_u32(ctx, reg::a0);
    game_word(rdram, sp + 4) = a_u32(ctx, reg::a1);
    game_word(rdram, sp + 8) = a_u32(ctx, reg::a2);

    uint32_t handle = a_u32(ctx, reg::a0) & 0xFFFF;
    uint32_t bank = handle >> 10, index = handle & 0x3FF;
    uint32_t record = game_word(rdram, nr::bank_table + nr::bank_entry_size * bank) + nr::size * index;
    int32_t count = int32_t(game_word(rdram, record + nr::entry_count));
    int32_t entry = int16_t(a_u32(ctx, reg::a1));
    uint16_t value = uint16_t(a_u32(ctx, reg::a2));

    auto set = [&](int32_t i) {
        uint32_t e = record + nr::entries + nr::entry_size * uint32_t(i);
        game_half(rdram, e + nr::entry_value) = value;
        game_half(rdram, e + nr::entry_flags) |= nr::changed;
    };
    if (entry < 0) {
        for (int32_t i = 0; i < count; ++i) {
            set(i);
        }
    } else if (entry < count) {
        set(entry);
    } else {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    set_reg(ctx, reg::v0, 1);
}
