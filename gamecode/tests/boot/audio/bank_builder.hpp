#pragma once
// A small sound-bank file laid out in game memory by a test, in the format the game loads:
// every reference a byte offset from the file's start (sample data: from the sample base).
#include <cstdint>

#include "ozarur/game_memory.hpp"

namespace gamecode::audio::testing {

struct BankFileImage {
    uint8_t* rdram;
    uint32_t file;

    void put32(uint32_t offset, uint32_t v) { ozarur::game_word(rdram, file + offset) = v; }
    void put16(uint32_t offset, uint16_t v) { ozarur::game_half(rdram, file + offset) = v; }
    void put8(uint32_t offset, uint8_t v) { ozarur::game_byte(rdram, file + offset) = v; }

    // Three bank slots (the middle one empty); bank A has a percussion instrument and an
    // empty instrument slot; banks A and B share instrument X; instruments X and Y share
    // sound S2; waves: ADPCM without loop, raw with loop, and an unknown type.
    static constexpr uint32_t bank_a = 0x20, bank_b = 0x60, percussion = 0x100, inst_x = 0x140, inst_y = 0x180;
    static constexpr uint32_t sound_1 = 0x200, sound_2 = 0x220, sound_3 = 0x240, envelope = 0x300, keymap = 0x320;
    static constexpr uint32_t wave_adpcm = 0x400, wave_raw = 0x440, wave_other = 0x480, loop_raw = 0x500;
    static constexpr uint32_t loop_other = 0x520, codebook = 0x600, codebook_other = 0x640;

    void build() {
        put16(0x00, 0x4231);
        put16(0x02, 3);
        put32(0x04, bank_a);
        put32(0x08, 0);
        put32(0x0C, bank_b);

        put16(bank_a + 0x00, 3);
        put32(bank_a + 0x08, percussion);
        put32(bank_a + 0x0C, inst_x);
        put32(bank_a + 0x10, 0);
        put32(bank_a + 0x14, inst_y);
        put16(bank_b + 0x00, 1);
        put32(bank_b + 0x0C, inst_x);

        instrument(inst_x, {sound_1, sound_2});
        instrument(inst_y, {sound_2});
        instrument(percussion, {sound_3});
        sound(sound_1, wave_adpcm);
        sound(sound_2, wave_raw);
        sound(sound_3, wave_other);

        put32(envelope + 0x00, 1000);
        put32(envelope + 0x04, uint32_t(-1));
        put32(envelope + 0x08, 2000);
        put8(envelope + 0x0C, 127);
        put8(envelope + 0x0D, 100);
        put8(keymap + 0x00, 0);
        put8(keymap + 0x01, 127);
        put8(keymap + 0x02, 0);
        put8(keymap + 0x03, 127);
        put8(keymap + 0x04, 60);

        wave(wave_adpcm, 0x1000, 900, 0, 0, codebook);
        wave(wave_raw, 0x2000, 0x800, 1, loop_raw, 0xDEAD);
        wave(wave_other, 0x3000, 0x100, 2, loop_other, codebook_other);
        put32(loop_raw + 0x00, 16);
        put32(loop_raw + 0x04, 512);
        put32(loop_raw + 0x08, uint32_t(-1));
        put32(codebook + 0x00, 2);
        put32(codebook + 0x04, 2);
    }

    void instrument(uint32_t at, std::initializer_list<uint32_t> sounds) {
        put8(at + 0x00, 100);
        put8(at + 0x01, 64);
        put8(at + 0x02, 5);
        put16(at + 0x0C, 200);
        put16(at + 0x0E, uint16_t(sounds.size()));
        uint32_t slot = at + 0x10;
        for (uint32_t s : sounds) {
            put32(slot, s);
            slot += 4;
        }
    }
    void sound(uint32_t at, uint32_t wave_table) {
        put32(at + 0x00, envelope);
        put32(at + 0x04, keymap);
        put32(at + 0x08, wave_table);
        put8(at + 0x0C, 64);
        put8(at + 0x0D, 127);
    }
    void wave(uint32_t at, uint32_t sample, uint32_t length, uint8_t type, uint32_t loop, uint32_t book) {
        put32(at + 0x00, sample);
        put32(at + 0x04, length);
        put8(at + 0x08, type);
        put32(at + 0x0C, loop);
        put32(at + 0x10, book);
    }
};

} // namespace gamecode::audio::testing
