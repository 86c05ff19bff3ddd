#pragma once
// The sequel's audio engine (sound-bank synthesizer and song streamer) as the host's audio
// output mixes it into each game buffer, on the thread that queues the game's audio.
#include <cstddef>
#include <cstdint>

namespace vessik::audiopellix {

// Renders the sequel's songs and voices into a float stereo block of `count` floats at `rate`,
// scaled by `gain`; soft-clips above 0.9.
void mix(float* block, std::size_t count, uint32_t rate, float gain);

// Per-part level measurement for the simulation-mode levels log.
void enable_level_measure(bool on);
struct PartLevels {
    double music = 0.0;     // sums of squares over the last mixed block
    double sfx = 0.0;
    double engines = 0.0;
};
PartLevels last_part_levels();

} // namespace vessik::audiopellix
