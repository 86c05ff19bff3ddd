#pragma once
// Microcode data of the benchmarks' own making (the real one comes from the game): the vector
// constants, the jump table with every command's entry, the ADPCM masks, the envelope lanes and
// a Catmull-Rom filter table, written to game memory for the task runner to copy to DMEM.
#include <algorithm>
#include <cstdint>

#include "ozarur/game_memory.hpp"

namespace vessik::bench {

inline void put16(uint8_t* rdram, uint32_t address, uint16_t value) {
    ozarur::game_byte(rdram, address) = uint8_t(value >> 8);
    ozarur::game_byte(rdram, address + 1) = uint8_t(value);
}

inline void write_microcode_data(uint8_t* rdram, uint32_t address) {
    const int16_t constants[8] = {0, 0, 0, 0, 0x20, 0x800, 0x7FFF, 0};
    for (int i = 0; i < 8; i++) put16(rdram, address + 2 * i, uint16_t(constants[i]));
    const uint16_t entries[16] = {0x1118, 0x1470, 0x11DC, 0x1B38, 0x1214, 0x187C, 0x1254, 0x12D0,
                                  0x12EC, 0x1328, 0x140C, 0x1294, 0x1E24, 0x138C, 0x170C, 0x144C};
    for (int i = 0; i < 16; i++) put16(rdram, address + 0x10 + 2 * i, entries[i]);
    const uint16_t masks[8] = {0xF000, 0x0F00, 0x00F0, 0x000F, 1, 16, 256, 4096};
    for (int i = 0; i < 8; i++) put16(rdram, address + 0x30 + 2 * i, masks[i]);
    for (int n = 0; n < 8; n++) {
        put16(rdram, address + 0x50 + 2 * n, 1);
        put16(rdram, address + 0xB0 + 2 * n, uint16_t(n * 0x2000));
    }
    for (int row = 0; row < 64; row++) {
        double t = row / 64.0;
        double c[4] = {(-t * t * t + 2 * t * t - t) / 2, (3 * t * t * t - 5 * t * t + 2) / 2,
                       (-3 * t * t * t + 4 * t * t + t) / 2, (t * t * t - t * t) / 2};
        for (int k = 0; k < 4; k++) {
            put16(rdram, address + 0xC0 + 8 * row + 2 * k, uint16_t(int16_t(std::min(c[k] * 32768, 32767.0))));
        }
    }
}

} // namespace vessik::bench
