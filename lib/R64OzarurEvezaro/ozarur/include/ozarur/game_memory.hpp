#pragma once
// Game memory: the console's memory as one host range.
//
// One 4 GiB reservation stands for every 32-bit game address; only its first 512 MiB (game
// addresses 0x80000000 to 0x9FFFFFFF) is readable and writable. Any other game address still
// lands inside the reservation and faults, so translated code never checks bounds.
//
// Words are kept in host order: a 32-bit word is the host word at its address, a halfword
// lives at address ^ 2 and a byte at address ^ 3. A doubleword is two words, high half first.
#include <cstdint>
#include <cstring>

namespace ozarur {

using GameAddress = uint32_t;

inline constexpr uint64_t game_memory_reservation_size = 0x1'0000'0000ull;
inline constexpr uint32_t game_memory_usable_size = 0x2000'0000u;
inline constexpr GameAddress game_memory_base_address = 0x8000'0000u;
// What the game is told about the console's memory.
inline constexpr uint32_t console_memory_size = 0x80'0000u;

// Host offset of a game address: (A - 0x80000000) modulo 2^32.
constexpr uint32_t game_offset(GameAddress address) { return address - game_memory_base_address; }

inline uint8_t* game_pointer(uint8_t* rdram, GameAddress address) { return rdram + game_offset(address); }

// Accessors. Each returns a reference into game memory, so one name serves both reading and
// writing: `game_word(rdram, a) = v;`.
inline uint32_t& game_word(uint8_t* rdram, GameAddress address) {
    return *reinterpret_cast<uint32_t*>(rdram + game_offset(address));
}
inline uint16_t& game_half(uint8_t* rdram, GameAddress address) {
    return *reinterpret_cast<uint16_t*>(rdram + game_offset(address ^ 2));
}
inline uint8_t& game_byte(uint8_t* rdram, GameAddress address) {
    return *(rdram + game_offset(address ^ 3));
}
inline float& game_float(uint8_t* rdram, GameAddress address) {
    return *reinterpret_cast<float*>(rdram + game_offset(address));
}

inline uint64_t game_dword(uint8_t* rdram, GameAddress address) {
    return (uint64_t(game_word(rdram, address)) << 32) | game_word(rdram, address + 4);
}
inline void game_dword(uint8_t* rdram, GameAddress address, uint64_t value) {
    game_word(rdram, address) = uint32_t(value >> 32);
    game_word(rdram, address + 4) = uint32_t(value);
}
inline double game_double(uint8_t* rdram, GameAddress address) {
    uint64_t bits = game_dword(rdram, address);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline void game_double(uint8_t* rdram, GameAddress address, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    game_dword(rdram, address, bits);
}

// Byte strings between host order and game memory (each byte through the byte mapping).
void copy_to_game(uint8_t* rdram, GameAddress destination, const void* source, uint32_t size);
void copy_from_game(const uint8_t* rdram, void* destination, GameAddress source, uint32_t size);

// The process's game memory. `reserve_game_memory` makes the reservation and opens its first
// 512 MiB; on failure it releases what it made and returns null.
uint8_t* reserve_game_memory();
bool release_game_memory(uint8_t* rdram);

} // namespace ozarur
