#pragma once
// Model node records: up to four entries of a value, a flag word whose bit 15 marks the entry
// changed, and a display list; node_variant_set changes entry values.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 node handle (bank << 10 | record), a1 entry (negative: every entry), a2 value; v0 = 1 done,
// 0 for an entry beyond the record's count.
GAMECODE_ROUTINE(node_variant_set_80053BE4);

namespace gamecode::node_record {
inline constexpr uint32_t bank_table = 0x8011'8D78u;  // 64 entries of 8 bytes: word 0 = the bank's records
inline constexpr uint32_t bank_entry_size = 8;
inline constexpr uint32_t size = 52;
inline constexpr uint32_t entry_count = 0x00;         // s32, 0..4
inline constexpr uint32_t entries = 0x04;             // 12 bytes each:
inline constexpr uint32_t entry_size = 12;
inline constexpr uint32_t entry_value = 0x00;         //   s16
inline constexpr uint32_t entry_flags = 0x02;         //   u16, bit 15 changed
inline constexpr uint32_t entry_word = 0x04;          //   u32
inline constexpr uint32_t entry_display_list = 0x08;  //   u32
inline constexpr uint16_t changed = 0x8000;
} // namespace gamecode::node_record
