#include "e2e/synthetic_cartridge.hpp"

#include <cstring>
#include <string_view>

#include "gamecode/testing/deflate_fixtures.hpp"

namespace vessik::e2e {

namespace {

constexpr uint32_t boot_rom = 0x1000;
constexpr uint32_t boot_vram = 0x80000400;
constexpr uint32_t main_segment_offset = 0xAFD0C0;
constexpr uint32_t main_vram = 0x800539E0;
constexpr uint32_t main_data_vram = 0x800BCBB0;
constexpr uint32_t main_segment_bytes = 0x800D0110 - main_vram;  // code and initialised data

// Big-endian stores into an image that starts at a game address.
struct Image {
    std::vector<uint8_t>& bytes;
    uint32_t base;  // byte offset of game address `vram` in `bytes`
    uint32_t vram;

    uint32_t at(uint32_t address) const { return base + (address - vram); }
    void word(uint32_t address, uint32_t value) const {
        for (int i = 0; i < 4; ++i) bytes[at(address) + i] = uint8_t(value >> (24 - 8 * i));
    }
    void half(uint32_t address, uint16_t value) const {
        bytes[at(address)] = uint8_t(value >> 8);
        bytes[at(address) + 1] = uint8_t(value);
    }
    void single(uint32_t address, float value) const {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        word(address, bits);
    }
    void text(uint32_t address, std::string_view value) const {
        std::memcpy(bytes.data() + at(address), value.data(), value.size());
        bytes[at(address) + value.size()] = 0;
    }
};

// The boot segment's data the game's flow reads: the video modes it picks by television
// standard, the two static set-up lists every frame calls, the front-end overlay's address.
void put_boot_data(const Image& boot) {
    gamecode::testing::for_each_deflate_table_entry([&boot](uint32_t address, uint32_t value, int width) {
        if (width == 4) {
            boot.word(address, value);
        } else {
            boot.half(address, uint16_t(value));
        }
    });
    // An NTSC mode's twenty words, the same for the three standards the scheduler picks.
    const uint32_t mode[20] = {0x02000000, 0x311E, 0x140, 0x03E52239, 0x20D, 0xC15, 0x0C150C15, 0x006C02EC, 0x200, 0,
                               0x280, 0x400, 0x002501FF, 0x000E0204, 2, 0x280, 0x400, 0x002501FF, 0x000E0204, 2};
    for (uint32_t index : {2u, 16u, 30u}) {
        for (uint32_t i = 0; i < 20; ++i) boot.word(0x8001AC60 + 80 * index + 4 * i, mode[i]);
    }
    const uint32_t list_b[] = {0xE7000000, 0, 0xD9000000, 0, 0xDF000000, 0};
    const uint32_t list_a[] = {0xE3000A01, 0, 0xDF000000, 0};
    for (uint32_t i = 0; i < 6; ++i) boot.word(0x80020120 + 4 * i, list_b[i]);
    for (uint32_t i = 0; i < 4; ++i) boot.word(0x800201A8 + 4 * i, list_a[i]);
    boot.word(0x8001AA80, 0x01080000);
}

// The main segment's data image: the seconds per retrace and per frame, the attract screens'
// cycle count, the first text setting, and the texts (no-controller messages, ellipsis).
void put_main_data(const Image& main) {
    main.single(0x800D0098, 1.0f / 60.0f);
    main.single(0x800D009C, 0.02f);
    main.single(0x800CF9E8, 1.0f / 60.0f);
    main.single(0x800CF9EC, 0.02f);
    main.word(0x800BF320, 0);
    main.half(0x800BEE88 + 2, 0x0C04);
    main.half(0x800BEE88 + 4, 0x0001);
    main.half(0x800BEE88 + 6, 0x0200);
    const char* messages[3] = {"NO CONTROLLER", "KEIN CONTROLLER", "PAS DE MANETTE"};
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t text = 0x800CA700 + 0x20 * i;
        main.text(text, messages[i]);
        main.word(0x800C4D08 + 4 * i, text);
    }
    main.text(0x800CA680, "...");
}

std::vector<uint8_t> main_segment() {
    std::vector<uint8_t> segment(main_segment_bytes, 0);
    for (uint32_t i = 0; i < main_data_vram - main_vram; ++i) segment[i] = uint8_t((i * 7) ^ (i >> 9));
    put_main_data(Image{segment, 0, main_vram});
    return segment;
}

std::vector<uint8_t> build() {
    std::vector<uint8_t> rom(boot_rom + 0x100000, 0);
    const uint8_t header[4] = {0x80, 0x37, 0x12, 0x40};
    std::memcpy(rom.data(), header, 4);
    std::memcpy(rom.data() + 0x20, "VESSIK", 6);
    put_boot_data(Image{rom, boot_rom, boot_vram});
    rom.resize(main_segment_offset, 0);
    std::vector<uint8_t> packed = gamecode::testing::raw_deflate(main_segment());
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
