#pragma once
// A digest of chosen stretches of game memory: XXH3-64 over their bytes in the game's byte
// order, the ranges one after another. Two runs that leave the same bytes give the same digest.
#include <cstdint>
#include <initializer_list>
#include <span>

namespace gamecode::testing {

struct MemoryRange {
    uint32_t begin;  // game address
    uint32_t size;   // bytes
};

uint64_t state_hash(uint8_t* rdram, std::span<const MemoryRange> ranges);
inline uint64_t state_hash(uint8_t* rdram, std::initializer_list<MemoryRange> ranges) {
    return state_hash(rdram, std::span<const MemoryRange>(ranges.begin(), ranges.size()));
}

} // namespace gamecode::testing
