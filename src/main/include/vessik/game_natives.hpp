#pragma once
// Natives that calls inserted into the translated game code reach. Each has the game-function
// signature: inputs from the registers the game code left in the context, game data read and
// written at fixed game addresses. They run on the game thread that made the call.
#include <cstdint>

#include "ozarur/game_context.hpp"

// C linkage, as the translated code declares the natives it calls.
extern "C" {

// Keeps the Controller Pak record of port s1 (in the caller's frame at sp + 0xD0) in the
// game's table and marks the port in the byte at 0x800D4E75.
void keep_pak_record(uint8_t* rdram, ozarur::GameContext* context);
// Spreads the player mask byte at 0x800BD428 into one byte per player.
void spread_player_mask(uint8_t* rdram, ozarur::GameContext* context);
// Hook at the start of the player select's state change (a0 = state, s0 = player); a non-zero
// result makes that routine return at once.
int32_t player_select_state_hook(uint8_t* rdram, ozarur::GameContext* context);
void player_select_default_hook(uint8_t* rdram, ozarur::GameContext* context);
void player_select_update_hook(uint8_t* rdram, ozarur::GameContext* context);
// Patches texts of the front-end overlay right after it is mapped.
void front_end_overlay_patch(uint8_t* rdram, ozarur::GameContext* context);
// The game frees player record slot a0 (0..19), or the record at s2: the added features forget
// what they kept for that player.
void track_slot_state_reset(uint8_t* rdram, ozarur::GameContext* context);
void track_slot_state_reset_by_address(uint8_t* rdram, ozarur::GameContext* context);
void game_state_request_filter(uint8_t* rdram, ozarur::GameContext* context);

} // extern "C"

namespace vessik {

// The saved car paint's per-record reset, installed by the race rules when they start; the
// slot resets skip it until then.
using RecordResetFunction = void(uint8_t* rdram, uint32_t record_address);
void set_car_paint_reset_slot(RecordResetFunction* reset);

// Game addresses the natives use.
inline constexpr uint32_t saved_registers_call_target_vram = 0x800B22B8;
inline constexpr uint32_t player_select_enter_vram = 0x803B36A8;
inline constexpr uint32_t player_select_update_vram = 0x803B4740;

} // namespace vessik
