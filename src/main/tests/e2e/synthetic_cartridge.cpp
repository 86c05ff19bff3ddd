#include "e2e/synthetic_cartridge.hpp"

#include <zlib.h>

#include <cstring>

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

// The decoder's tables are game data: the values the DEFLATE format defines.
void put_deflate_tables(std::vector<uint8_t>& rom) {
    static const uint32_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    static const uint16_t length_base[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                             35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
    static const uint16_t length_extra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                              3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
    static const uint16_t distance_base[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                               33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const uint16_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (uint32_t i = 0; i < 19; ++i) put_word(rom, 0x8001AAA0 + 4 * i, order[i]);
    for (uint32_t i = 0; i < 31; ++i) put_half(rom, 0x8001AAEC + 2 * i, length_base[i]);
    for (uint32_t i = 0; i < 31; ++i) put_half(rom, 0x8001AB2C + 2 * i, length_extra[i]);
    for (uint32_t i = 0; i < 30; ++i) put_half(rom, 0x8001AB6C + 2 * i, distance_base[i]);
    for (uint32_t i = 0; i < 30; ++i) put_half(rom, 0x8001ABA8 + 2 * i, distance_extra[i]);
    for (uint32_t i = 0; i < 17; ++i) put_half(rom, 0x8001ABE4 + 2 * i, uint16_t((1u << i) - 1));
    put_word(rom, 0x8001AC08, 9);
    put_word(rom, 0x8001AC0C, 6);
}

std::vector<uint8_t> raw_deflate(const std::vector<uint8_t>& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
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
    std::vector<uint8_t> packed = raw_deflate(main_segment);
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
