#pragma once
// Fixtures that tests and benchmarks of the boot segment's loaders share: raw DEFLATE streams
// made with zlib, and the decoder's tables, which are game data the tests must lay out
// themselves (the values the DEFLATE format defines, at the game addresses the decoder reads).
#include <cstdint>
#include <functional>
#include <vector>

namespace gamecode::testing {

// A raw DEFLATE stream (no zlib header) of the data; level 0 gives stored blocks.
std::vector<uint8_t> raw_deflate(const std::vector<uint8_t>& data, int level = 9, int strategy = 0);

// Calls `put` with every table entry: its game address, its value and its width in bytes (2 or 4).
void for_each_deflate_table_entry(const std::function<void(uint32_t address, uint32_t value, int width)>& put);

// Writes the tables into game memory.
void seed_deflate_tables(uint8_t* rdram);

} // namespace gamecode::testing
