#pragma once
// Models named by strings of up to 16 characters, held in banks of 24-byte name entries sorted
// by name: model_lookup turns a name into a model id (bank << 10 | index, -1 when missing) with
// the game's binary search, which the HUD objects' image lookups share.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// a0 key, a1 base, a2 count, a3 element size, sp+16 compare routine (game address; a0 key,
// a1 element -> v0 sign) -> v0 element or 0.
GAMECODE_ROUTINE(bsearch_8005BCB4);
GAMECODE_ROUTINE(string_copy_bounded_8005BDDC);   // a0 destination, a1 source, a2 count -> v0 = a0
GAMECODE_ROUTINE(model_lookup_8005BE3C);          // a0 name or 0, a1 first, a2 last bank (signed bytes) -> v0 id or -1

namespace gamecode::model_names {

inline constexpr uint32_t banks = 0x8011'9018u;              // model_name_banks: u32 entries, s32 count
inline constexpr uint32_t bank_count = 0x800D'5788u;         // u8
inline constexpr uint32_t default_model_name = 0x800C'F394u; // 11 bytes with the terminator
inline constexpr uint32_t default_name_bytes = 11;
inline constexpr uint32_t entry_size = 24;
inline constexpr uint32_t entry_callback = 0x14;             // s16, 1-based
inline constexpr uint32_t name_compare_routine = 0x8005'8C6Cu;

} // namespace gamecode::model_names
