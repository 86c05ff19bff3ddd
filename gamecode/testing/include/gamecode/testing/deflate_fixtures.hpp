#pragma once
// Fixtures that tests and benchmarks of the boot segment's loaders share: raw DEFLATE streams
// made with zlib, LZSS streams written item by item, and the DEFLATE decoder's tables, which are
// game data the tests must lay out themselves (the values the DEFLATE format defines, at the game
// addresses the decoder reads).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace gamecode::testing {

// A raw DEFLATE stream (no zlib header) of the data; level 0 gives stored blocks.
std::vector<uint8_t> raw_deflate(const std::vector<uint8_t>& data, int level = 9, int strategy = 0);

// An LZSS stream for the unpacking loader, item by item: a flag byte before every eight items
// (bit set: a literal byte; clear: a two-byte reference to a 4096-byte window that starts at 1),
// references given by their distance back from the output and their length (2 to 17), and the
// zero reference that ends the stream.
class LzssWriter {
public:
    void literal(uint8_t byte);
    void reference(uint32_t distance, uint32_t length);
    void end();
    std::vector<uint8_t> bytes;

private:
    void item(bool literal);
    std::size_t flag_at_ = 0;
    int items_ = 8;
    uint32_t window_ = 1;
};

// Calls `put` with every table entry: its game address, its value and its width in bytes (2 or 4).
void for_each_deflate_table_entry(const std::function<void(uint32_t address, uint32_t value, int width)>& put);

// Writes the tables into game memory.
void seed_deflate_tables(uint8_t* rdram);

} // namespace gamecode::testing
