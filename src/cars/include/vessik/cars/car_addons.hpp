#pragma once
// Car add-ons: the UFO add-on's per-player-record state and the wings' sound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vessik::cars {

void ufo_set_slot(uint32_t record_address, bool fancy);
bool ufo_slot(uint32_t record_address);
void reset_ufo_slot(uint32_t record_address);

} // namespace vessik::cars

// The game clears the player record at `record_address`: forget its UFO state.
void ufo_reset_slot(uint8_t* rdram, uint32_t record_address);

namespace vessik::fancy_ufo {

// Whether the fancy UFO add-on is on (off until the add-on is built).
bool enabled();
// Car id 57..120 of a ready mod car named "UFO" (none while the add-on is off).
bool is_ufo_car(int32_t car_id);
// The synthesised engine hum and whine, 16-bit mono at 32000 Hz; empty until synthesised.
using Pcm = std::shared_ptr<const std::vector<int16_t>>;
Pcm hum_pcm();
Pcm whine_pcm();
// What the synthesis hands over once it has finished.
void set_engine_pcm(std::vector<int16_t> hum, std::vector<int16_t> whine);
// The engine's four levels for x (held to 0..1): hum rate scale, hum gain, whine rate scale,
// whine gain.
void engine_levels(float x, float out[4]);

} // namespace vessik::fancy_ufo

namespace vessik::wings {

// Starts a wing sound: interleaved stereo frames at the output rate, with its own volume.
void play(std::vector<float> frames, float volume);
// Adds the playing wing sounds into a float stereo block of `count` frames at `rate`, scaled by
// `gain`; finished sounds are dropped. Called on the audio output thread.
void mix_sound(float* block, std::size_t count, uint32_t rate, float gain);
void stop_all();

} // namespace vessik::wings
