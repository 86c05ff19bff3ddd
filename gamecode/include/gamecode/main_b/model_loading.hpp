#pragma once
// Loading the game's files and car models: the game file table and its two loaders, the model
// loader thread with the relocation and preparation of a loaded model bank, the display-list
// walk with the car models' winding for the track's mirror state, and the sequence loader
// thread that unpacks songs for the sequence player.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(file_load_80077F20);              // a0 cartridge, a1 destination, a2 work buffer choice; v0 bytes
GAMECODE_ROUTINE(file_load_unpacked_80077F84);     // a0 cartridge, a1 destination; v0 bytes
GAMECODE_ROUTINE(loader_lock_release_80077310);
GAMECODE_ROUTINE(sequence_loader_thread_8007733C); // game thread 9, does not return
GAMECODE_ROUTINE(display_list_walk_80077518);      // a0 list, a1 flags, a2 callback (0 none)
GAMECODE_ROUTINE(car_model_winding_set_800776DC);  // a0 slot
GAMECODE_ROUTINE(vertex_block_mark_80077810);      // a0 vertex, a1 mirror flag
// a0 list, a1 base, a2 forced segment or -1, a3 mirror flag, sp + 16 marker flags
GAMECODE_ROUTINE(model_display_list_prepare_8007786C);
GAMECODE_ROUTINE(model_command_area_relocate_80077B38);  // a0 start, a1 end, a2 base
GAMECODE_ROUTINE(model_tables_register_80077C38);        // a0 bank, a1 file address
GAMECODE_ROUTINE(car_model_setup_80077CC0);              // a0 slot
GAMECODE_ROUTINE(model_loader_thread_80077FE0);          // game thread 8, does not return

namespace gamecode::model_loading {

// Game file table: entry i of each.
inline constexpr uint32_t game_file_offsets = 0x8021'8000u;
inline constexpr uint32_t game_file_sizes = 0x8021'8400u;
// An entry the file-override registry redirected holds an address no cartridge address reaches.
inline constexpr uint32_t redirected_address = 0x4000'0000u;

// Boot-segment decoders.
inline constexpr uint32_t rom_file_decode = 0x8000'59D4u;   // a0 cartridge, a1 destination, a2 heap buffer
inline constexpr uint32_t rom_unpack = 0x8000'3C6Cu;        // a0 cartridge, a1 destination
inline constexpr uint32_t loader_lock_take = 0x8006'1CF0u;  // a0 wait; v0 1 when held

// Car model slots, 12 bytes from 0x8010C258.
inline constexpr uint32_t car_model_slots = 0x8010'C258u;
inline constexpr uint32_t slot_size = 12;
namespace slot {
inline constexpr uint32_t file_index = 0;      // u8
inline constexpr uint32_t bank = 1;            // s8, negative until set up
inline constexpr uint32_t mirror_state = 2;    // s8
inline constexpr uint32_t kind = 3;            // u8
inline constexpr uint32_t model_address = 4;   // u32
} // namespace slot
constexpr uint32_t slot_address(uint32_t s) { return car_model_slots + slot_size * s; }

// Bank tables: 8 bytes a bank (u32 address, s32 count).
inline constexpr uint32_t node_bank_table = 0x8011'8D78u;     // 52-byte node records
inline constexpr uint32_t model_name_banks = 0x8011'9018u;
inline constexpr uint32_t image_bank_table = 0x8011'9220u;    // 32-byte image records, +0x18 address
inline constexpr uint32_t record_bank_table = 0x8011'9428u;   // 24-byte palette records, +0x14 address
inline constexpr uint32_t node_record_size = 52, image_record_size = 32, palette_record_size = 24;
inline constexpr uint32_t image_address_word = 0x18, palette_address_word = 0x14;
// Node record: +0 s32 entries used; entry i at +4 + 12 i with its display list at +8.
constexpr uint32_t node_entry_list(uint32_t record, uint32_t i) { return record + 4 + 12 * i + 8; }

// Model file header.
namespace header {
inline constexpr uint32_t nodes = 0x00, names = 0x04, images = 0x08, palettes = 0x0C;
inline constexpr uint32_t node_count = 0x10, image_count = 0x14, palette_count = 0x18;
inline constexpr uint32_t commands_start = 0x1C, commands_end = 0x20;
} // namespace header

// Globals.
inline constexpr uint32_t bank_count = 0x800D'5788u;          // u8
inline constexpr uint32_t track_backward = 0x8011'9848u;      // s8
inline constexpr uint32_t player_count = 0x8010'C3E2u;        // s16
inline constexpr uint32_t track_mirrored = 0x800D'0190u;      // s8
inline constexpr uint32_t car_flip_option = 0x8011'74E0u;     // s8
inline constexpr uint32_t model_load_queue = 0x800F'5448u;
inline constexpr uint32_t model_load_queue_slot = 0x800F'5468u;
inline constexpr uint32_t model_load_request = 0x800F'AE60u;  // +0 slot, +1 set up, +2 done, +4/+8 done bytes
inline constexpr uint32_t model_load_reply = 0x8002'3078u;
// The display-list walk's redirect (flag 0x8): calls of the list at the first word go to the second.
inline constexpr uint32_t redirect_from = 0x8011'1880u;
inline constexpr uint32_t redirect_to = 0x8011'1938u;
inline constexpr uint32_t triangle_winding_flip = 0x8006'121Cu;

// Walk flags.
namespace walk_flag {
inline constexpr uint32_t enter_branches = 0x1, follow_branches = 0x2, skip_calls = 0x4, redirect = 0x8;
} // namespace walk_flag

// Sequence loader (the request's words and the player's globals: main_a/sound.hpp).
inline constexpr uint32_t sequence_load_queue_slot = 0x800E'BE3Cu;
inline constexpr uint32_t sequence_record = 0x800F'AEA0u;      // u32 address
inline constexpr uint32_t sequence_loop_start = 0x800F'F3C8u;  // marker record
inline constexpr uint32_t sequence_loop_end = 0x8010'BBE0u;    // marker record
inline constexpr uint32_t sequence_volume_scale = 0x800C'F978u;  // f32
namespace sequence_routine {
inline constexpr uint32_t set_volume = 0x8000'91F0u;
inline constexpr uint32_t marker_new = 0x8000'9448u;
inline constexpr uint32_t sequence_new = 0x8000'9778u;
inline constexpr uint32_t set_sequence = 0x8000'9850u;
inline constexpr uint32_t loop = 0x8000'9890u;
} // namespace sequence_routine

} // namespace gamecode::model_loading
