#include "gamecode/testing/boot_layouts.hpp"

#include <stdexcept>

namespace gamecode::testing::boot_layout {

void write_arena(GameMemory& mem) {
    for (uint32_t word : {arena_current_bottom, arena_saved_bottom, arena_bottom_base}) {
        mem.put_u32(word, arena_bottom);
    }
    for (uint32_t word : {arena_current_top, arena_top_base}) {
        mem.put_u32(word, arena_top);
    }
}

void put_game_file(GameMemory& mem, uint32_t index, uint32_t rom_offset, uint32_t size) {
    if (index >= file_count) {
        throw std::out_of_range("game file index beyond the live file tables");
    }
    mem.put_u32(file_offsets + 4 * index, rom_offset);
    mem.put_u32(file_sizes + 4 * index, size);
}

} // namespace gamecode::testing::boot_layout
