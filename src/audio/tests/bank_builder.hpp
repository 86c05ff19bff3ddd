#pragma once
// Test fixtures: a one-instrument sound bank written byte by byte, and a Brimlow cartridge
// image holding one in its usual place.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace vessik::audio {

// Writes a one-instrument bank through `put` (big-endian bytes at bank addresses that count
// from `origin`); the wave data goes to `wave` in the image.
struct BankBuilder {
    std::function<void(uint32_t, uint8_t)> put;
    uint32_t origin;  // address of the bank's first record (the instrument)
    void word(uint32_t a, uint32_t v) { for (int i = 0; i < 4; i++) put(a + i, uint8_t(v >> (24 - 8 * i))); }
    void half(uint32_t a, uint16_t v) { put(a, uint8_t(v >> 8)), put(a + 1, uint8_t(v)); }

    // Instrument at origin, its sound at +0x40, envelope +0x80, key map +0xA0, wave table +0xC0,
    // codebook +0x100, loop +0x180. Offsets are written as origin-relative plus `pointer_base`.
    void build(uint32_t pointer_base, uint32_t wave_base, uint32_t length, int predictors, uint32_t loop_start,
               uint32_t loop_end, uint32_t loop_count) {
        auto at = [&](uint32_t off) { return pointer_base + off; };
        half(origin + 14, 1);
        word(origin + 16, at(0x40));
        word(origin + 0x40, at(0x80));
        word(origin + 0x44, at(0xA0));
        word(origin + 0x48, at(0xC0));
        put(origin + 0x4D, 127);   // volume
        put(origin + 0x80 + 13, 64);  // decay volume
        put(origin + 0xA0 + 4, 60);   // key base
        put(origin + 0xA0 + 5, uint8_t(int8_t(-1200 / 100)));  // detune -12 cents
        word(origin + 0xC0, wave_base);
        word(origin + 0xC4, length);
        put(origin + 0xC8, 0);
        word(origin + 0xCC, at(0x180));
        word(origin + 0xD0, at(0x100));
        word(origin + 0x100, 2);
        word(origin + 0x104, uint32_t(predictors));
        word(origin + 0x180, loop_start);
        word(origin + 0x184, loop_end);
        word(origin + 0x188, loop_count);
    }
};

// A Brimlow image with a bank of one sound (two frames: code 7, then silence) and room for
// the program data that the engine tables are read from.
inline std::vector<uint8_t> make_brimlow_image() {
    std::vector<uint8_t> image(0xD78C40 + 0x100, 0);
    BankBuilder b;
    b.put = [&](uint32_t a, uint8_t v) { image.at(0xD73AE0 + a) = v; };
    b.word(4, 0x20);           // bank 0 at control offset 0x20
    b.word(0x20 + 12, 0x100);  // its instrument 0 at 0x100
    b.origin = 0x100;
    b.build(0x100, 0x10, 18, 1, 0, 0, 0);
    for (int f = 0; f < 2; f++) image[0xD78C40 + 0x10 + 9 * f + 1] = 0x70;
    return image;
}

// The same with `count` sounds, every one of them the image's one sound.
inline std::vector<uint8_t> make_brimlow_image(int count) {
    std::vector<uint8_t> image = make_brimlow_image();
    BankBuilder b;
    b.put = [&](uint32_t a, uint8_t v) { image.at(0xD73AE0 + a) = v; };
    b.word(0x20 + 12, 0x1000);  // bank 0's instrument 0 moves to 0x1000
    b.half(0x1000 + 14, uint16_t(count));
    for (uint32_t n = 0; n < uint32_t(count); n++) b.word(0x1000 + 16 + 4 * n, 0x140);
    return image;
}

// Words of Brimlow's program data at Brimlow game addresses.
inline void put_word(std::vector<uint8_t>& image, uint32_t address, uint32_t value) {
    uint32_t at = address - 0x800369B0u;
    for (int i = 0; i < 4; i++) image.at(at + i) = uint8_t(value >> (24 - 8 * i));
}
inline void put_float(std::vector<uint8_t>& image, uint32_t address, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put_word(image, address, bits);
}

inline std::vector<uint8_t> brimlow_program_image() {
    auto image = make_brimlow_image();
    for (uint32_t j = 0; j < 21; j++) image.at(0x8007D284 - 0x800369B0 + j) = uint8_t(j % 9);
    for (uint32_t e = 0; e < 18; e++) {
        put_word(image, 0x80058228 + 8 * e, 0x80000000u);             // negative: no sound
        put_word(image, 0x80058228 + 8 * e + 4, e % 2 ? 35 : 0x200);   // 35: none; 0x200 -> sound 0
        put_float(image, 0x80058198 + 8 * e + 4, 1.5f + float(e));
    }
    put_float(image, 0x80058354 + 44 + 4 * 10, 0.75f);   // layer 1's last gain by revs
    put_float(image, 0x800582B8 + 52 * 0 + 4 * 12, 0.25f);
    put_float(image, 0x800AE3DC, 1234.5f);
    put_word(image, 0x800AE3E0, uint32_t(-2));
    return image;
}

} // namespace vessik::audio
