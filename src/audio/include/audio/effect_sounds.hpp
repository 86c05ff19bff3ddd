#pragma once
// Short sounds of the program's own, played through the mixer's one-shot and timed voices: sounds
// of Brimlow's bank (the announcer), named 16-bit PCM sounds (the time sprint's clock pickup), and
// a looping sound held for a time and then faded out (the UFO add-on's horn). Each new sound
// replaces the one playing on its voice.
//
// Callers run on game threads. The game's sound volume (the signed byte at 0x800D5774, 0..40)
// scales all three. A request that cannot be played returns false and changes nothing.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <map>

#include "audio/sample_mixer.hpp"

namespace vessik::audio {

// Brimlow sound n on the one-shot voice at `pitch_factor` times its pitch (the announcer passes
// 0.5); true when it started.
bool play_brimlow_sound(uint8_t* rdram, int n, float pitch_factor);

// Mono PCM at `rate` on the one-shot voice, kept under `name` and copied again only when its
// length or rate changes; true when it started. The clock pickup passes "ps1_check", 24224 Hz.
bool time_sprint_clock_sound(uint8_t* rdram, const std::string& name, std::span<const int16_t> pcm, uint32_t rate,
                             float volume);

// Mono PCM at `rate` on the timed voice, looping from `loop_start` to its end for at least
// `seconds` from now and then faded out over 0.12 s. The same length as the sound playing
// extends it without a restart. True when it plays.
bool play_timed_sample(uint8_t* rdram, std::span<const int16_t> pcm, uint32_t rate, float volume, uint32_t loop_start,
                       float seconds);

// The cached samples of the named sounds and the timed voice's sample, under mixer_mutex; they
// live for the run (tests empty them).
struct EffectSamples {
    std::map<std::string, SampleRef> named;
    SampleRef timed;
};
EffectSamples& effect_samples();

} // namespace vessik::audio
