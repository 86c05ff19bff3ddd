#pragma once
// The object slot and descriptor routines as host calls with their arguments, for the routines
// of the HUD objects, the records panel and the element callbacks.
#include <cstdint>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/hud_objects.hpp"

namespace gamecode::hud_objects {

// Object slots.
int32_t slot_alloc(uint8_t* rdram, GameContext* ctx, uint32_t handle, uint32_t image_ptr, uint32_t color_ptr, int32_t x,
                   int32_t y, int32_t width, int32_t height);
void slot_state_set(uint8_t* rdram, uint32_t slot, uint32_t hidden, int32_t alpha, uint32_t depth);
void slot_source_set(uint8_t* rdram, uint32_t slot, int32_t top, int32_t bottom, int32_t left, int32_t right);
void slot_flag_set(uint8_t* rdram, uint32_t slot, uint8_t bit, bool on);

// Descriptors.
void object_create(uint8_t* rdram, uint32_t desc);
uint32_t object_variant_set(uint8_t* rdram, uint32_t desc, int32_t hidden);
void object_find(uint8_t* rdram, uint32_t desc);
uint32_t object_create_b(uint8_t* rdram, GameContext* ctx, uint32_t name, int32_t x, int32_t y);
// An image (image banks) or palette (record banks) record by name: the record or 0; the handle
// (bank << 10 | index, 0 when not found) goes to the halfword at handle_out.
uint32_t image_record_find(uint8_t* rdram, GameContext* ctx, uint32_t name, uint32_t handle_out, int32_t first,
                           int32_t last);
uint32_t palette_record_find(uint8_t* rdram, GameContext* ctx, uint32_t name, uint32_t handle_out, int32_t first,
                             int32_t last);

// Object lists.
uint32_t object_list_create(uint8_t* rdram, GameContext* ctx, int32_t x, int32_t y, uint32_t list, int32_t count);

} // namespace gamecode::hud_objects
