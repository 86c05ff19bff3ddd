#pragma once
// Big-endian byte strings for the layouts that are read byte by byte (collision lists, path
// files): built on the host, then copied into game memory in game order.
#include <bit>
#include <cstdint>
#include <vector>

#include "gamecode/testing/game_memory.hpp"

namespace gamecode::testing::bytes {

struct Writer {
    std::vector<uint8_t> out;

    uint32_t size() const { return uint32_t(out.size()); }
    void u8(uint32_t v) { out.push_back(uint8_t(v)); }
    void u16(uint32_t v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v);
    }
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    void pad_to(uint32_t size) { out.resize(std::max<std::size_t>(out.size(), size), 0); }
    // Overwrites a u16 already written.
    void set_u16(uint32_t at, uint32_t v) {
        out.at(at) = uint8_t(v >> 8);
        out.at(at + 1) = uint8_t(v);
    }
};

inline uint32_t read_u16(const GameMemory& mem, uint32_t address) {
    return uint32_t(mem.u8(address)) << 8 | mem.u8(address + 1);
}
inline uint32_t read_u32(const GameMemory& mem, uint32_t address) {
    return read_u16(mem, address) << 16 | read_u16(mem, address + 2);
}
inline float read_f32(const GameMemory& mem, uint32_t address) { return std::bit_cast<float>(read_u32(mem, address)); }

} // namespace gamecode::testing::bytes
