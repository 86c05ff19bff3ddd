#pragma once
// The HUD and menu objects: 400 object slots that the HUD drawer walks each frame, the 400
// 64-byte descriptors whose display fields fill them, the image and palette lookups by name, and
// object lists (arrays of 40-byte entries in game data) that create a chain of descriptors.
//
// Who calls what: screens create elements with object_create_b or object_list_create, change a
// descriptor and re-apply it with object_create (or object_variant_set for visibility), and
// remove a chain with object_find. The descriptor pool is reset by object_pool_reset and the
// update callbacks run by object_update_pass, both of the front-end support code.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Object slots.
// a0 handle, a1 image_ptr, a2 color_ptr, a3 x, sp+16 y, sp+20 width, sp+24 height -> v0 slot, -1 when full
GAMECODE_ROUTINE(object_slot_alloc_800541F8);
// a0 slot, a1 handle, a2 image_ptr, a3 color_ptr, sp+16 x, sp+20 y, sp+24 width, sp+28 height
GAMECODE_ROUTINE(object_slot_fill_800541B8);
GAMECODE_ROUTINE(object_slot_free_80054188);           // a0 slot
GAMECODE_ROUTINE(object_slot_callback_set_800540F8);   // a0 slot, a1 on
GAMECODE_ROUTINE(object_slot_mode_set_80054140);       // a0 slot, a1 on
// a0 slot, a1 hidden, a2 alpha (negative keeps), a3 depth (0xFFFF keeps; stored at the caller's sp + 12)
GAMECODE_ROUTINE(object_slot_state_set_800542E8);
// a0 slot, a1 top, a2 bottom, a3 left, sp+16 right (negative: the whole image that way)
GAMECODE_ROUTINE(object_slot_source_set_80054348);

// Descriptors.
GAMECODE_ROUTINE(object_create_80060104);         // a0 descriptor: its display fields into its slot
GAMECODE_ROUTINE(object_variant_set_80060DA8);    // a0 descriptor, a1 hidden -> v0 hidden byte
GAMECODE_ROUTINE(object_find_8005FED8);           // a0 descriptor or 0: removes it and its chain
GAMECODE_ROUTINE(object_create_b_80060418);       // a0 name (0 rectangle, -1 callback), a1 x, a2 y -> v0 descriptor or 0
GAMECODE_ROUTINE(object_image_resolve_80060340);  // a0 descriptor -> v0 = 0xFFFFFFFF
GAMECODE_ROUTINE(object_spawn_800601F8);          // a0 name, a1 handle out, a2 first, a3 last bank -> v0 image record or 0
GAMECODE_ROUTINE(packed_object_setup_800612F0);   // the same over the palette banks -> v0 palette record or 0
GAMECODE_ROUTINE(string_copy_800601C4);           // a0 destination, a1 source -> v0 = a0

// Object lists.
GAMECODE_ROUTINE(object_list_create_800604FC);    // a0 x, a1 y offset, a2 list, a3 count -> v0 head or 0

namespace gamecode::object_slot {

inline constexpr uint32_t table = 0x802F'6C00u;   // object_slot_table
inline constexpr uint32_t size = 32;
inline constexpr uint32_t capacity = 400;
constexpr uint32_t address(uint32_t i) { return table + size * i; }

inline constexpr uint32_t color_ptr = 0x00;     // u32: fill colour, palette record, or the callback's descriptor
inline constexpr uint32_t image_ptr = 0x04;     // u32: image record, or the callback's draw routine
inline constexpr uint32_t image_handle = 0x08;  // u16
inline constexpr uint32_t x = 0x0A;             // s16
inline constexpr uint32_t y = 0x0C;             // s16
inline constexpr uint32_t depth = 0x0E;         // u16, 0 = no depth
inline constexpr uint32_t width = 0x10;         // s16
inline constexpr uint32_t height = 0x12;        // s16
inline constexpr uint32_t alpha = 0x14;         // u8
inline constexpr uint32_t slot_flags = 0x15;    // u8
inline constexpr uint32_t slot_state = 0x16;    // u8: 0 drawn, 1 hidden, 2 free
inline constexpr uint32_t src_top = 0x18;       // s16
inline constexpr uint32_t src_left = 0x1A;
inline constexpr uint32_t src_bottom = 0x1C;
inline constexpr uint32_t src_right = 0x1E;

inline constexpr uint8_t flag_callback = 0x80;
inline constexpr uint8_t flag_mode = 0x04;
inline constexpr uint8_t state_drawn = 0, state_hidden = 1, state_free = 2;

inline constexpr uint32_t slot_count = 0x800F'5444u;   // s32: one past the highest handed out
inline constexpr uint32_t slot_peak = 0x800F'5464u;    // s32

} // namespace gamecode::object_slot

namespace gamecode::object_desc {

inline constexpr uint32_t pool = 0x802F'0000u;         // object_desc_pool
inline constexpr uint32_t size = 64;
inline constexpr uint32_t capacity = 400;
inline constexpr uint32_t list = 0x802F'6400u;         // object_desc_list: u32 per descriptor
inline constexpr uint32_t count = 0x8012'5A58u;        // object_desc_count, s32
constexpr uint32_t address(uint32_t i) { return pool + size * i; }

inline constexpr uint32_t image_name = 0x00;    // u32: name address, 0 rectangle, callback_element
inline constexpr uint32_t color_ptr = 0x04;
inline constexpr uint32_t image_ptr = 0x08;
inline constexpr uint32_t image_handle = 0x0C;  // u16
inline constexpr uint32_t x = 0x0E;             // s16
inline constexpr uint32_t y = 0x10;             // s16
inline constexpr uint32_t depth = 0x12;         // u16, 0xFFFF keeps the slot's
inline constexpr uint32_t width = 0x14;         // s16
inline constexpr uint32_t height = 0x16;        // s16
inline constexpr uint32_t alpha = 0x18;         // u8
inline constexpr uint32_t mode_flag = 0x19;     // u8
inline constexpr uint32_t hidden = 0x1A;        // s8
inline constexpr uint32_t created = 0x1B;       // u8, 1 at creation
inline constexpr uint32_t src_top = 0x1C;       // s16, negative: 0
inline constexpr uint32_t src_bottom = 0x1E;    // s16, negative: height - 1
inline constexpr uint32_t src_left = 0x20;      // s16
inline constexpr uint32_t src_right = 0x22;     // s16
inline constexpr uint32_t reserved_24 = 0x24;   // s16, -1 after object_image_resolve
inline constexpr uint32_t update_fn = 0x28;     // u32 game routine, 0 none
inline constexpr uint32_t update_arg = 0x2C;    // u32
inline constexpr uint32_t update_memo = 0x30;   // u32, 0xFFFFFFFF at creation
inline constexpr uint32_t slot_index = 0x34;    // u16
inline constexpr uint32_t update_state = 0x38;  // u32
inline constexpr uint32_t next_desc = 0x3C;     // u32, 0 ends the chain

inline constexpr uint32_t callback_element = 0xFFFF'FFFFu;
inline constexpr uint32_t default_fill_color = 0x800C'A278u;   // the plain rectangle's colour

} // namespace gamecode::object_desc

namespace gamecode::object_list_entry {

inline constexpr uint32_t size = 40;
inline constexpr uint32_t name = 0x00;          // u32 like image_name
inline constexpr uint32_t x = 0x04;             // s16, relative to the list's offset
inline constexpr uint32_t y = 0x06;             // s16
inline constexpr uint32_t width = 0x08;         // s16, negative keeps the image's
inline constexpr uint32_t height = 0x0A;        // s16
inline constexpr uint32_t src_top = 0x0C;       // s16
inline constexpr uint32_t src_bottom = 0x0E;
inline constexpr uint32_t src_left = 0x10;
inline constexpr uint32_t src_right = 0x12;
inline constexpr uint32_t depth = 0x18;         // u32, low half used
inline constexpr uint32_t alpha = 0x1C;         // u32, low byte used
inline constexpr uint32_t callback = 0x20;      // u32: draw routine of a callback element, else update routine
inline constexpr uint32_t parameter = 0x24;     // u32: becomes update_arg

} // namespace gamecode::object_list_entry
