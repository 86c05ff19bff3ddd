#pragma once
// Test fixtures: a Skerry audio image written word by word (commands, instruments, tables), the
// four ROM files that hold it, and a song of 16 tracks on looping instruments.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "audio/skerry.hpp"

namespace vessik::audiopellix::test {

// A processor float for a host float (0, or a value whose exponent fits a signed byte).
inline uint32_t to_processor_float(float value) {
    if (value == 0.0f) return 0x80000000u;
    int e = std::ilogb(std::fabs(value));
    double m = std::ldexp(double(std::fabs(value)), -e);  // 1 <= m < 2
    uint32_t sign = 0;
    double fraction = m - 1.0;                            // (f + 1) * 2^e
    if (value < 0) {
        sign = 0x800000;                                  // (f - 2) * 2^e
        fraction = m == 1.0 ? 0.0 : 2.0 - m;
        e -= m == 1.0 ? 1 : 0;
    }
    auto bits = uint32_t(std::lround(fraction * (1 << 23)));
    return uint32_t(uint8_t(int8_t(e))) << 24 | sign | bits;
}

struct SkerryImage {
    std::vector<uint32_t> words = std::vector<uint32_t>(skerry::word_count, 0);  // every table float 1.0

    void put(uint32_t address, uint32_t word) { words.at(address - skerry::word_base) = word; }
    void put_float(uint32_t address, float value) { put(address, to_processor_float(value)); }
    // Consecutive words from an address; returns the address after them.
    uint32_t put_words(uint32_t address, std::initializer_list<uint32_t> list) {
        for (uint32_t w : list) put(address++, w);
        return address;
    }
    void pan_curve(int x, float value) { put_float(skerry::word_base + 0x1FCDB4 + uint32_t(x), value); }

    struct InstrumentSpec {
        int type = 1;
        float pitch = 1.0f;
        uint32_t first_word = 0;
        uint32_t count = 0;
        uint32_t loop_start = 0, loop_end = 0;
        int root_note = 60;
        float attack = -1.0f, release = -1.0f;
    };
    // Instrument i's record at `record` (a processor address).
    void instrument(int i, uint32_t record, const InstrumentSpec& s) {
        put(skerry::word_base + 0x1F9600 + uint32_t(i), record);
        put(record + 1, uint32_t(s.type));
        put_float(record + 2, s.pitch);
        put(record + 3, s.first_word);
        put(record + 4, s.count);
        put(record + 7, s.loop_start);
        put(record + 8, s.loop_end);
        put(record + 10, uint32_t(s.root_note));
        put_float(record + 13, s.attack);
        put_float(record + 16, s.release);
    }
    // 16-bit samples, two per word from `first_word`.
    void samples16(uint32_t first_word, const std::vector<int16_t>& samples) {
        for (std::size_t n = 0; n < samples.size(); n += 2) {
            uint32_t high = uint16_t(samples[n]);
            uint32_t low = n + 1 < samples.size() ? uint16_t(samples[n + 1]) : 0;
            put(first_word + uint32_t(n / 2), high << 16 | low);
        }
    }

    std::shared_ptr<const skerry::Rom> build() const { return skerry::build_rom(words); }

    // The four files in the order u62, u61, u53, u49.
    std::vector<std::vector<uint8_t>> files() const {
        std::vector<std::vector<uint8_t>> f(4, std::vector<uint8_t>(skerry::file_size));
        const uint32_t half = skerry::word_count / 2;
        auto put16 = [](std::vector<uint8_t>& b, uint32_t j, uint32_t v) {
            b[2 * j] = uint8_t(v), b[2 * j + 1] = uint8_t(v >> 8);
        };
        for (uint32_t j = 0; j < half; j++) {
            put16(f[0], j, words[j]), put16(f[1], j, words[j] >> 16);
            put16(f[2], j, words[half + j]), put16(f[3], j, words[half + j] >> 16);
        }
        return f;
    }
};

// A song of 16 tracks, one per voice, each looping a phrase of notes forever on one of four
// looping instruments (8-bit and 16-bit, with attack and release), spread across the stereo field.
inline std::vector<skerry::TrackStart> sixteen_voice_song(SkerryImage& image) {
    const uint32_t samples = skerry::word_base + 0x10000;
    std::vector<int16_t> wave(2048);
    for (std::size_t n = 0; n < wave.size(); n++) {
        wave[n] = int16_t(9000 * std::sin(double(n) * 2 * M_PI / 64.0) + 3000 * std::sin(double(n) * 2 * M_PI / 23.0));
    }
    image.samples16(samples, wave);
    for (int i = 0; i < 4; i++) {
        SkerryImage::InstrumentSpec spec;
        spec.type = i == 3 ? 3 : 1;
        spec.pitch = 0.5f + 0.25f * float(i);
        spec.first_word = samples;
        spec.count = 2048;
        spec.loop_start = 256 + 64 * uint32_t(i);
        spec.loop_end = 2048;
        spec.root_note = 60;
        spec.attack = i % 2 ? 0.05f : -1.0f;
        spec.release = i < 2 ? 0.02f : -1.0f;
        image.instrument(i, skerry::word_base + 0x20000 + 32 * uint32_t(i), spec);
    }
    std::vector<skerry::TrackStart> tracks;
    uint32_t at = skerry::word_base + 0x30000;
    for (int v = 0; v < 16; v++) {
        tracks.push_back({at, v});
        at = image.put_words(at, {0x9D, uint32_t(v % 4), 0xA2, uint32_t(60 + 4 * v), 0x82, uint32_t(120 + 8 * v),
                                  0xBF, uint32_t(v * 32), 0x84, uint32_t(v % 5) - 2, 0x8E, 0});
        at = image.put_words(at, {45, 0x0B, 49, 0x1C, 52, 0x8B, 0, 0x0C, 57, 0x4B, 49, 0x2C, 0x8F, 0});
    }
    return tracks;
}

} // namespace vessik::audiopellix::test
