#pragma once
// What the program's boot patches leave in game memory before any main-segment routine runs,
// for fixtures of routines that read it: the game arena moved up to make room for the program's
// tables, the per-car tables widened to 121 car ids, and the live game file tables.
#include <cstdint>

#include "gamecode/testing/game_memory.hpp"

namespace gamecode::testing::boot_layout {

// The arena's five words as the boot patches write them: bottom allocations grow up from
// 0x80420000, top allocations down from 0x80AA0000.
inline constexpr uint32_t arena_bottom = 0x8042'0000u;
inline constexpr uint32_t arena_top = 0x80AA'0000u;
inline constexpr uint32_t arena_current_bottom = 0x8010'C438u;
inline constexpr uint32_t arena_saved_bottom = 0x8010'C44Cu;
inline constexpr uint32_t arena_bottom_base = 0x8010'C444u;
inline constexpr uint32_t arena_current_top = 0x8010'C454u;
inline constexpr uint32_t arena_top_base = 0x8010'C470u;
void write_arena(GameMemory& mem);

// Widened per-car tables: one row of 121 car ids per table, nine rows for the per-player ones
// (row 0 the defaults, rows 1 to 8 one per player).
inline constexpr uint32_t car_tables = 0x8020'0000u;
inline constexpr uint32_t car_ids = 121;
struct CarTable {
    uint32_t game_table;  // the game's own table of 22 cars
    uint32_t widened;     // its copy for 121 car ids
    uint32_t element_size;
    uint32_t rows;
};
inline constexpr CarTable widened_car_tables[22] = {
    {0x800C06B4, 0x80200000, 4, 1}, {0x800C070C, 0x802001E8, 4, 1}, {0x800C0764, 0x802003D0, 4, 1},
    {0x800C07E8, 0x802005B8, 1, 1}, {0x800C0800, 0x80200638, 4, 1}, {0x800C0858, 0x80200820, 4, 1},
    {0x800C08B0, 0x80200A08, 4, 1}, {0x800C090C, 0x80200BF0, 4, 1}, {0x800C0964, 0x80200DD8, 4, 9},
    {0x800C0A6C, 0x80201EE0, 4, 9}, {0x800C0B74, 0x80202FE8, 4, 9}, {0x800C0C7C, 0x802040F0, 1, 9},
    {0x800C0CD0, 0x80204538, 1, 9}, {0x800C0D14, 0x80204980, 1, 9}, {0x800C0D68, 0x80204DC8, 1, 9},
    {0x800C0DAC, 0x80205210, 1, 9}, {0x800C0E48, 0x80205658, 1, 9}, {0x800C0E8C, 0x80205AA0, 1, 9},
    {0x800C0ED0, 0x80205EE8, 1, 9}, {0x800C0F14, 0x80206330, 1, 9}, {0x800C0F58, 0x80206778, 1, 9},
    {0x800C0F9C, 0x80206BC0, 1, 9},
};
// Car `car`'s element in row `row` of a widened table.
constexpr uint32_t car_table_entry(uint32_t widened, uint32_t element_size, uint32_t row, uint32_t car) {
    return widened + element_size * (car_ids * row + car);
}

// The live game file tables: cartridge offset and size of game file i at + 4 i.
inline constexpr uint32_t file_offsets = 0x8021'8000u;
inline constexpr uint32_t file_sizes = 0x8021'8400u;
inline constexpr uint32_t file_count = 256;
void put_game_file(GameMemory& mem, uint32_t index, uint32_t rom_offset, uint32_t size);

} // namespace gamecode::testing::boot_layout
