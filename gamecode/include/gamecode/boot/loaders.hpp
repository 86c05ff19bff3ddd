#pragma once
// Cartridge reads and the compressed-data loaders, with the DEFLATE decoder they share.
//
// The loaders stream their input through two 4096-byte buffers in game memory
// (0x800491E0, 0x8004A1E0), keep one cartridge read pending while they decode, and write their
// output straight to the destination. They share those buffers, their globals and completion
// queue 0x80022948, so only one compressed load may run at a time (they never yield while
// decoding). Cartridge reads, cache calls and queue receives go through the function lookup to
// the runtime's replacements at their game addresses.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Loaders and the decoder's work pool.
GAMECODE_ROUTINE(rom_read_80000770);                  // a0 cartridge offset, a1 destination, a2 size
GAMECODE_ROUTINE(deflate_load_800059D4);              // a0 offset, a1 destination, a2 pool from main segment; v0 = bytes
GAMECODE_ROUTINE(pool_init_80003EF0);                 // a0 base, a1 size
GAMECODE_ROUTINE(pool_alloc_80003F10);                // a0 size; v0 = block (never checked against the size)
GAMECODE_ROUTINE(lzss_load_80003C6C);                 // a0 offset, a1 destination; v0 = bytes
GAMECODE_ROUTINE(lzss_refill_80003B80);               // result in t1; clobbers s0..s4

// The DEFLATE decoder (raw RFC 1951 streams); 0 on success, 1 on an error in the stream.
GAMECODE_ROUTINE(deflate_decode_80005838);
GAMECODE_ROUTINE(deflate_block_80005694);             // a0 -> last-block flag word
GAMECODE_ROUTINE(deflate_stored_block_80004B1C);
GAMECODE_ROUTINE(deflate_fixed_block_80004D3C);
GAMECODE_ROUTINE(deflate_dynamic_block_80004F04);
GAMECODE_ROUTINE(deflate_codes_decode_80004624);      // a0/a1 tables, a2/a3 lookup widths
GAMECODE_ROUTINE(huffman_table_build_80003F58);
GAMECODE_ROUTINE(deflate_input_refill_80005894);      // v0 = next 16 input bits

namespace gamecode::loaders {

// The end address an unpacking load on the calling thread must stay below while one of these
// lives (nested limits restore the outer one). A stream that would pass it stops there, and the
// loader reports one byte more than fits, so its caller sees that the file does not fit.
class UnpackLimit {
public:
    explicit UnpackLimit(uint32_t end);
    ~UnpackLimit();
    UnpackLimit(const UnpackLimit&) = delete;
    UnpackLimit& operator=(const UnpackLimit&) = delete;

private:
    uint32_t outer_;
};

// Game memory shared by the loaders and the decoder.
inline constexpr uint32_t input_buffer_a = 0x800491E0;
inline constexpr uint32_t input_buffer_b = 0x8004A1E0;
inline constexpr uint32_t input_buffer_size = 4096;
inline constexpr uint32_t transfer_queue = 0x80022948;
inline constexpr uint32_t rom_read_queue = 0x80022910;
inline constexpr uint32_t fixed_pool_base = 0x803BA800;
inline constexpr uint32_t pool_size = 12000;

namespace deflate_globals {
inline constexpr uint32_t input_cursor = 0x80023390;
inline constexpr uint32_t input_end = 0x80023394;
inline constexpr uint32_t output_cursor = 0x80023398;
inline constexpr uint32_t bit_buffer = 0x8002339C;
inline constexpr uint32_t bit_count = 0x800233A0;
inline constexpr uint32_t pool_base = 0x800233A4;
inline constexpr uint32_t pool_used = 0x800233A8;
inline constexpr uint32_t pool_size = 0x800233AC;
inline constexpr uint32_t rom_offset = 0x800233B4;
inline constexpr uint32_t toggle = 0x800233B8;
inline constexpr uint32_t request = 0x800233C0;
} // namespace deflate_globals

// The decoder's tables in the game's read-only data.
namespace deflate_tables {
inline constexpr uint32_t code_length_order = 0x8001AAA0;  // 19 words
inline constexpr uint32_t length_base = 0x8001AAEC;        // 16-bit
inline constexpr uint32_t length_extra = 0x8001AB2C;       // 16-bit, 99 = invalid
inline constexpr uint32_t distance_base = 0x8001AB6C;
inline constexpr uint32_t distance_extra = 0x8001ABA8;
inline constexpr uint32_t masks = 0x8001ABE4;              // 17 halfwords, 2^n - 1
inline constexpr uint32_t literal_width = 0x8001AC08;      // word
inline constexpr uint32_t distance_width = 0x8001AC0C;     // word
} // namespace deflate_tables

namespace lzss_globals {
inline constexpr uint32_t toggle = 0x80023360;
inline constexpr uint32_t request = 0x80023368;
inline constexpr uint32_t next_offset = 0x80023380;
} // namespace lzss_globals

} // namespace gamecode::loaders
