#pragma once
// The natives that connect the running game to the progress store: the other games' keys and
// coins recognised by their model names, the game's found test and collect routine answered
// from the store, the sequel's coins with their models, frozen animation, pickup reach and
// glows, and the frame hook that keeps the store's copy of the player records current.
//
// Game functions (game memory, CPU context); a result of non-zero makes the calling routine
// return at once with the v0 the hook set. All run on the game thread that reached the hook.
#include <cstdint>

#include "ozarur/game_context.hpp"

namespace vessik::collectibles {

// game_loop, once per frame.
void coin_hook(uint8_t* rdram, ozarur::GameContext* context);
// track_objects_reset entry: a new race's coins.
void race_start_hook(uint8_t* rdram, ozarur::GameContext* context);
// After a track object is set up; v1 = the object.
void object_hook(uint8_t* rdram, ozarur::GameContext* context);
// item_bits_all_found entry; a0 = bit. v0 := found.
int32_t found_hook(uint8_t* rdram, ozarur::GameContext* context);
// item_bit_set entry; a0 = bit, a1 = race player.
int32_t collect_hook(uint8_t* rdram, ozarur::GameContext* context);
// car_object_contact; a0 = car index (low 16 bits, signed), a1 = object. v0 := within reach.
int32_t pickup_hook(uint8_t* rdram, ozarur::GameContext* context);
// Before a model is attached by name; a0 = the name's address, maybe replaced.
void coin_model_hook(uint8_t* rdram, ozarur::GameContext* context);
// Before the animation step stores a0 at t3 + 12; s0 = object, t3 = animation record.
void coin_frame_hook(uint8_t* rdram, ozarur::GameContext* context);

// Queries of the pause screen's extras.
uint16_t placed_bits();
int32_t added_track_slot();
void hide_coin_glows();

// Forgets the coin names kept in game memory (a new game on fresh game memory).
void forget_game_memory();

} // namespace vessik::collectibles
