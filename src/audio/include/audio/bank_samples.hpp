#pragma once
// Sounds of N64 sound banks (the console audio library's control and table files, VADPCM wave
// data) decoded into `Sample`s for the PC-side mixer, with the caches that keep each sound
// decoded once.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "audio/sample_mixer.hpp"

namespace vessik::audio {

// Order-2 VADPCM: appends the decoded samples of every whole 9-byte frame to out. False when
// the codebook holds fewer than predictors * 16 coefficients (nothing decoded); lengths below 9
// decode nothing and return true.
bool decode_vadpcm(const uint8_t* data, std::size_t length, const std::vector<int16_t>& codebook, int predictors,
                   std::vector<int16_t>& out);

// Sound n of the game's own bank: the instrument through the pointer at 0x800D2478 in game
// memory, wave data from the cartridge image. None when it cannot be read or decoded.
SampleRef decode_game_sound(uint8_t* rdram, std::span<const uint8_t> rom, int n);
// Sound n of instrument 0 of bank 0 of Brimlow's bank, read from the Brimlow cartridge image.
SampleRef decode_brimlow_sound(std::span<const uint8_t> image, int n);

extern std::mutex brimlow_bank_mutex;

// The caches of decoded sounds by sound number. A sound that cannot be decoded keeps an empty
// entry, so it is tried once. They live for the run (tests empty them).
struct SoundCaches {
    std::map<int, SampleRef> game;     // guarded by mixer_mutex
    std::map<int, SampleRef> brimlow;  // guarded by brimlow_bank_mutex
};
SoundCaches& sound_caches();

// Sound n of the game's bank through its cache; the caller holds mixer_mutex.
SampleRef game_sound(uint8_t* rdram, std::span<const uint8_t> rom, int n);
// Brimlow sound n through its cache, under brimlow_bank_mutex (taken here). Without a loaded
// Brimlow image: none, and nothing is cached.
SampleRef brimlow_sound(int n);

} // namespace vessik::audio
