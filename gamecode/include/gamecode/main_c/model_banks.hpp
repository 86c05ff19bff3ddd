#pragma once
// The game arena (the two-ended allocator of free game memory above the game's data), the 30
// model bank slots on top of it with a bank's block opened as the arena for a while, and the car
// banks: the eight assignment entries that bind a race car to a bank slot reloaded by the model
// loader thread, and each car's palette record.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Arena release and bank region close.
GAMECODE_ROUTINE(arena_noop_a_800834E4);
GAMECODE_ROUTINE(arena_noop_b_800834EC);
GAMECODE_ROUTINE(bank_region_close_800834F4);
GAMECODE_ROUTINE(bank_slot_free_80083600);            // a0 slot
GAMECODE_ROUTINE(bank_slots_free_by_id_8008366C);     // a0 bank id
GAMECODE_ROUTINE(arena_release_800839C8);             // a0 address, a1 size, a2 end (0 bottom)

// Arena and model banks.
GAMECODE_ROUTINE(arena_alloc_80083A0C);               // a0 size (signed), a1 end (0 bottom) -> v0 block
GAMECODE_ROUTINE(arena_free_space_80087CCC);          // v0 = high - low
GAMECODE_ROUTINE(bank_slot_free_find_800867D4);       // v0 first free slot
GAMECODE_ROUTINE(model_bank_noop_80086874);
GAMECODE_ROUTINE(bank_file_load_8008687C);            // s0 file index -> v0 slot
GAMECODE_ROUTINE(model_bank_slot_find_8008696C);      // a0 bank id -> v0 slot or -1
GAMECODE_ROUTINE(model_bank_load_80086A60);           // a0 bank id, a1 reload -> v0 slot
GAMECODE_ROUTINE(bank_region_open_80086BE8);          // a0 slot
GAMECODE_ROUTINE(bank_region_open_by_id_80086C74);    // a0 bank id

// Car banks and palette records.
GAMECODE_ROUTINE(car_palette_record_init_80087CE4);   // a0 car, a1 car id, a2 buffer or 0
GAMECODE_ROUTINE(bank_reload_request_80087DF8);       // a0 slot, a1 set up, a2/a3 done bytes or 0
GAMECODE_ROUTINE(car_bank_assign_80087E88);           // a0 car, a1 car id, a2 done byte -> v0 1/0
GAMECODE_ROUTINE(car_bank_release_800880DC);          // a0 car

namespace gamecode::game_arena {

inline constexpr uint32_t arena_low = 0x8010'C438u;          // u32, grows up
inline constexpr uint32_t arena_high = 0x8010'C454u;         // u32, grows down
inline constexpr uint32_t arena_high_mark = 0x8010'C470u;    // u32
inline constexpr uint32_t arena_top = 0x80AA'0000u;          // where the flow code starts the top

inline constexpr uint32_t slot_count = 30;
inline constexpr uint32_t slot_size_word = 0x08;            // u32, padded size of the block

inline constexpr uint32_t region_slot = 0x800C'1A24u;       // s32, -1 when none is open
inline constexpr uint32_t region_base = 0x8010'D384u;
inline constexpr uint32_t region_saved_low = 0x8010'D38Cu;
inline constexpr uint32_t region_saved_high = 0x8010'D39Cu;
inline constexpr uint32_t region_saved_mark = 0x8010'D3A8u;
inline constexpr uint32_t tasks_outstanding = 0x8001'AA9Cu;   // s16

// Where model_bank_load leaves the block of a bank it does not set up, by id range.
inline constexpr uint32_t block_of_ids_75_86 = 0x800D'5754u;
inline constexpr uint32_t block_of_ids_87_110 = 0x800D'575Cu;
inline constexpr uint32_t block_of_ids_111_112 = 0x803D'01FCu;

constexpr uint32_t pad16(uint32_t n) { return (n + 15) & ~15u; }

// Files loaded through the unpacking loader; the others through the plain one.
constexpr bool unpacked_file(uint32_t f) { return (f >= 18 && f <= 24 && f != 20) || (f >= 29 && f <= 50); }

} // namespace gamecode::game_arena

// Eight 12-byte entries from 0x800D9CD8 binding a car to a pre-assigned bank slot.
namespace gamecode::car_bank_entry {
inline constexpr uint32_t base = 0x800D'9CD8u;
inline constexpr uint32_t size = 12;
inline constexpr uint32_t count = 8;
constexpr uint32_t address(uint32_t i) { return base + size * i; }
inline constexpr uint32_t slot = 0x00;       // u8
inline constexpr uint32_t palette = 0x04;    // u32, 512-byte buffer
inline constexpr uint32_t car = 0x08;        // s16, -1 free
inline constexpr uint32_t loaded = 0x0A;     // u8, set by the loader thread
// Bank directory of each car's bank (s16 per car).
inline constexpr uint32_t car_directories = 0x8019'7CB0u;
inline constexpr uint32_t file_of_car_id = 29;   // a car id's bank file is id + 29
} // namespace gamecode::car_bank_entry

// 24 bytes per car from 0x80197EA0; the car's instances point at it.
namespace gamecode::car_palette_record {
inline constexpr uint32_t base = 0x8019'7EA0u;
inline constexpr uint32_t size = 24;
constexpr uint32_t address(uint32_t car) { return base + size * car; }
inline constexpr uint32_t palette = 0x14;    // u32, 256 RGBA 5551 colours
inline constexpr uint32_t palette_bytes = 512;
} // namespace gamecode::car_palette_record
