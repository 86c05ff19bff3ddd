#pragma once
// The game's 20 player records in game memory: four groups of five 1728-byte records, the
// groups 8704 bytes apart. Bit 0 of byte +1 is set while a record holds a player; the player's
// name starts at +2.
#include <cstdint>
#include <optional>
#include <string>

namespace vessik::progress {

inline constexpr uint32_t player_record_base = 0x8004B220;
inline constexpr uint32_t player_record_size = 1728;
inline constexpr uint32_t player_record_group_size = 8704;
inline constexpr uint32_t player_record_slots = 20;
inline constexpr uint32_t player_name_offset = 2;
inline constexpr uint32_t player_name_length = 13;

constexpr uint32_t player_record_address(uint32_t slot) {
    return player_record_base + (slot / 5) * player_record_group_size + (slot % 5) * player_record_size;
}

// The slot whose record starts exactly at the address, if any.
std::optional<uint32_t> player_record_slot(uint32_t address);

// The name in a record: up to 13 bytes, ending early at a zero byte.
std::string player_record_name(uint8_t* rdram, uint32_t slot);
// The same, for the record at a game address.
std::string player_name_at(uint8_t* rdram, uint32_t record_address);

} // namespace vessik::progress
