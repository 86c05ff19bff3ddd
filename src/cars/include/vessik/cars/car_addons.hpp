#pragma once
// Car add-ons: the UFO add-on's per-player-record state and the wings' sound.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vessik::cars {

void ufo_set_slot(uint32_t record_address, bool fancy);
bool ufo_slot(uint32_t record_address);
void reset_ufo_slot(uint32_t record_address);

} // namespace vessik::cars

// The game clears the player record at `record_address`: forget its UFO state.
void ufo_reset_slot(uint8_t* rdram, uint32_t record_address);

namespace vessik::wings {

// Starts a wing sound: interleaved stereo frames at the output rate, with its own volume.
void play(std::vector<float> frames, float volume);
// Adds the playing wing sounds into a float stereo block of `count` frames at `rate`, scaled by
// `gain`; finished sounds are dropped. Called on the audio output thread.
void mix_sound(float* block, std::size_t count, uint32_t rate, float gain);
void stop_all();

} // namespace vessik::wings
