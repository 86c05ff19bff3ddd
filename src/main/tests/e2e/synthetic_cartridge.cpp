#include "e2e/synthetic_cartridge.hpp"

#include <cstring>

#include "gamecode/testing/deflate_fixtures.hpp"

namespace vessik::e2e {

namespace {

constexpr uint32_t boot_rom = 0x1000;
constexpr uint32_t boot_vram = 0x80000400;
constexpr uint32_t main_segment_offset = 0xAFD0C0;
constexpr uint32_t main_segment_bytes = 0x30000;

void put_word(std::vector<uint8_t>& rom, uint32_t vram, uint32_t value) {
    uint32_t at = boot_rom + (vram - boot_vram);
    rom[at] = uint8_t(value >> 24);
    rom[at + 1] = uint8_t(value >> 16);
    rom[at + 2] = uint8_t(value >> 8);
    rom[at + 3] = uint8_t(value);
}

void put_half(std::vector<uint8_t>& rom, uint32_t vram, uint16_t value) {
    uint32_t at = boot_rom + (vram - boot_vram);
    rom[at] = uint8_t(value >> 8);
    rom[at + 1] = uint8_t(value);
}

// The decoder's tables are game data, carried in the boot segment's image.
void put_deflate_tables(std::vector<uint8_t>& rom) {
    gamecode::testing::for_each_deflate_table_entry([&rom](uint32_t address, uint32_t value, int width) {
        if (width == 4) {
            put_word(rom, address, value);
        } else {
            put_half(rom, address, uint16_t(value));
        }
    });
}

std::vector<uint8_t> build() {
    std::vector<uint8_t> rom(boot_rom + 0x100000, 0);
    const uint8_t header[4] = {0x80, 0x37, 0x12, 0x40};
    std::memcpy(rom.data(), header, 4);
    std::memcpy(rom.data() + 0x20, "VESSIK", 6);
    put_deflate_tables(rom);
    rom.resize(main_segment_offset, 0);
    std::vector<uint8_t> main_segment(main_segment_bytes);
    for (uint32_t i = 0; i < main_segment_bytes; ++i) main_segment[i] = uint8_t((i * 7) ^ (i >> 9));
    std::vector<uint8_t> packed = gamecode::testing::raw_deflate(main_segment);
    rom.insert(rom.end(), packed.begin(), packed.end());
    rom.resize((rom.size() + 3) & ~std::size_t(3), 0);
    return rom;
}

} // namespace

const std::vector<uint8_t>& synthetic_cartridge() {
    static const std::vector<uint8_t> image = build();
    return image;
}

std::vector<uint8_t> byte_swapped(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> swapped(image);
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return swapped;
}

} // namespace vessik::e2e
