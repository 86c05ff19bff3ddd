// Track item bits: per track, a 16-bit set of found items for each player profile (a guest set
// for players without one); added tracks keep theirs in the program's progress store.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/track_props.hpp"
#include "gamecode/main_b/player_record.hpp"
#include "main_a/effect_calls.hpp"

using namespace gamecode;
using namespace gamecode::effects;
namespace tp = gamecode::track_props;
namespace cs = gamecode::car_setup_record;

namespace {

// The address of player i's item set for the current track.
uint32_t item_set(uint8_t* rdram, uint32_t player, bool* guest) {
    const uint32_t setup = cs::address(player);
    const uint32_t track = game_byte(rdram, tp::track_number);
    const uint32_t slot = game_byte(rdram, setup + cs::port);
    *guest = s16_at(rdram, tp::profile_slot_map + 2 * slot) == -1;
    if (*guest) {
        return tp::guest_item_bits + 2 * track;
    }
    return game_word(rdram, setup + cs::save_record) + tp::profile_item_bits + 2 * track;
}

} // namespace

extern "C" void item_bits_all_found_8005F00C(uint8_t* rdram, GameContext* ctx) {
    if (track_item_query_hook(rdram, ctx) != 0) {
        return;
    }
    const uint32_t bit = 1u << (a_u32(ctx, reg::a0) & 31);
    if (game_byte(rdram, tp::background_race) != 0) {
        set_reg(ctx, reg::v0, 1);
        return;
    }
    const int32_t players = s16_at(rdram, tp::player_count);
    for (int32_t i = 0; i < players; ++i) {
        bool guest;
        if ((game_half(rdram, item_set(rdram, uint32_t(i), &guest)) & bit) == 0) {
            set_reg(ctx, reg::v0, 0);
            return;
        }
    }
    set_reg(ctx, reg::v0, 1);
}

extern "C" void item_bit_set_8005F418(uint8_t* rdram, GameContext* ctx) {
    if (track_item_record_hook(rdram, ctx) != 0) {
        return;
    }
    const uint32_t bit = 1u << (a_u32(ctx, reg::a0) & 31);
    const uint32_t player = a_u32(ctx, reg::a1);
    if (game_byte(rdram, tp::background_race) != 0 || s32_at(rdram, tp::race_kind) == 3) {
        return;
    }
    bool guest;
    const uint32_t set = item_set(rdram, player, &guest);
    game_half(rdram, set) = uint16_t(game_half(rdram, set) | bit);
    if (!guest) {
        GameStackFrame frame(ctx, 0x18);
        set_reg(ctx, reg::t1, 0);
        set_args(ctx, set, 2);
        call_by_address(rdram, ctx, routine::block_bitmap_mark);
    }
}
