#pragma once
// The Brimlow cartridge image the user supplied, as the sound code reads it: none until the
// Brimlow ROM is loaded.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vessik::brimlow {

using RomImage = std::shared_ptr<const std::vector<uint8_t>>;

// The loaded image, or none (also an empty image counts as none for callers).
RomImage rom();
// What loading the Brimlow ROM hands over (none unloads it).
void set_rom(RomImage image);

// The big-endian word of Brimlow's program data at a word-aligned Brimlow game address from
// 0x80053710 to 0x800E861C (file offset address - 0x800369B0); 0 outside that range or the image.
uint32_t read_rom_word(std::span<const uint8_t> image, uint32_t address);

} // namespace vessik::brimlow
