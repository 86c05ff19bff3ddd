#pragma once
// Test fixtures: a one-instrument sound bank written byte by byte, and a Brimlow cartridge
// image holding one in its usual place.
#include <cstdint>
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

} // namespace vessik::audio
