#include "vessik/game_natives.hpp"

#include <atomic>
#include <cstring>

#include "ozarur/game_memory.hpp"
#include "vessik/cars/car_addons.hpp"
#include "vessik/cars/pellix_cars.hpp"
#include "vessik/progress/collectibles.hpp"
#include "vessik/progress/player_records.hpp"
#include "vessik/progress/records.hpp"
#include "zarnik/sections.hpp"

using ozarur::game_byte;
using ozarur::arg_u32;
using ozarur::game_half;
using ozarur::game_word;
using ozarur::GameContext;
using ozarur::SavedContext;
namespace reg = ozarur::reg;

namespace vessik {
namespace {

std::atomic<RecordResetFunction*> car_paint_reset{nullptr};


void run_game_function(uint8_t* rdram, GameContext* context, uint32_t vram) {
    zarnik::find_function_by_vram(vram)(rdram, context);
}

// Every added feature that keeps state per player record, in this order.
void reset_record_slot(uint8_t* rdram, uint32_t slot, uint32_t record) {
    pellix_car_reset_slot(rdram, record);
    if (RecordResetFunction* reset = car_paint_reset.load()) {
        reset(rdram, record);
    }
    ufo_reset_slot(rdram, record);
    records_reset_slot(rdram, slot);
    collectibles::reset_slot(rdram, slot);
}

// Shown by the player select in place of the overlay's own line (36 bytes; the zero after it is written separately).
constexpr char player_select_pak_text[] = "PROFILES ARE SAVED ON CONTROLLER PAK";
static_assert(sizeof(player_select_pak_text) - 1 == 36);

} // namespace

void set_car_paint_reset_slot(RecordResetFunction* reset) { car_paint_reset.store(reset); }

} // namespace vessik

void keep_pak_record(uint8_t* rdram, GameContext* context) {
    uint32_t port = arg_u32(*context, reg::s1);
    if (port > 3) {
        return;
    }
    uint32_t source = arg_u32(*context, reg::sp) + 0xD0;
    uint32_t destination = 0x800D5298 + port * 104;
    for (uint32_t i = 0; i < 26; i++) {
        game_word(rdram, destination + 4 * i) = game_word(rdram, source + 4 * i);
    }
    game_byte(rdram, 0x800D4E75) |= uint8_t(1u << port);
}

void spread_player_mask(uint8_t* rdram, GameContext*) {
    uint8_t mask = game_byte(rdram, 0x800BD428);
    for (uint32_t player = 0; player < 4; player++) {
        game_byte(rdram, 0x800D393C + player) = (mask >> player) & 1;
    }
    game_byte(rdram, 0x800D3E93) = mask == 0 ? 1 : 0;
}

int32_t player_select_state_hook(uint8_t* rdram, GameContext* context) {
    if (arg_u32(*context, reg::a0) != 2) {
        return 0;
    }
    uint32_t player = arg_u32(*context, reg::s0);
    uint32_t state = game_word(rdram, 0x803D0598 + 4 * player);
    {
        SavedContext saved(*context);
        vessik::run_game_function(rdram, context, vessik::saved_registers_call_target_vram);
    }
    if (state == 1 && game_byte(rdram, 0x800D9D98) != 0) {
        game_half(rdram, 0x803D05C8 + 2 * player) = 0;
        if (game_byte(rdram, 0x800D9D9A) == 0) {
            SavedContext saved(*context);
            vessik::run_game_function(rdram, context, vessik::player_select_enter_vram);
            return 1;
        }
        context->gpr[reg::a0] = game_half(rdram, 0x800D9D9E) != 0 ? 8 : 4;
        return 0;
    }
    context->gpr[reg::a0] = 1;
    return 0;
}

void player_select_default_hook(uint8_t* rdram, GameContext* context) {
    uint32_t address = arg_u32(*context, reg::t4);
    if (game_half(rdram, address) == 0 && int32_t(context->gpr[reg::v1]) >= 3) {
        game_half(rdram, address) = 2;
    }
}

void player_select_update_hook(uint8_t* rdram, GameContext* context) {
    uint32_t player = arg_u32(*context, reg::a0);
    if (player < 2 && game_half(rdram, 0x800C2142 + 40 * player) == 0x0800 &&
        game_half(rdram, 0x803D05C0 + 2 * player) == 2) {
        SavedContext saved(*context);
        vessik::run_game_function(rdram, context, vessik::player_select_update_vram);
    }
}

void front_end_overlay_patch(uint8_t* rdram, GameContext*) {
    for (uint32_t address : {0x803CA010u, 0x803CA1E8u}) {
        ozarur::copy_to_game(rdram, address, "%s", 3);
    }
    ozarur::copy_to_game(rdram, 0x803CA294, "?", 2);
    ozarur::copy_to_game(rdram, 0x800CD170, vessik::player_select_pak_text, 36);
    game_byte(rdram, 0x800CD194) = 0;
}

void track_slot_state_reset(uint8_t* rdram, GameContext* context) {
    uint32_t slot = arg_u32(*context, reg::a0);
    if (slot >= vessik::progress::player_record_slots) {
        return;
    }
    vessik::reset_record_slot(rdram, slot, vessik::progress::player_record_address(slot));
}

void track_slot_state_reset_by_address(uint8_t* rdram, GameContext* context) {
    uint32_t record = arg_u32(*context, reg::s2);
    if (auto slot = vessik::progress::player_record_slot(record)) {
        vessik::reset_record_slot(rdram, *slot, record);
    }
}

void game_state_request_filter(uint8_t* rdram, GameContext* context) {
    if (game_word(rdram, 0x800E7BB4) != 13) {
        return;
    }
    int16_t requested = int16_t(context->gpr[reg::a0]);
    game_word(rdram, 0x800E7BB4) = (requested < 0 || requested == 13 || requested == 14) ? 16 : uint32_t(requested);
}
