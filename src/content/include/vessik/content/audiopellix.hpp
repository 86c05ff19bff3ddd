#pragma once
// The sequel's audio engine (sound-bank synthesizer and song streamer) as the host's audio
// output mixes it into each game buffer, on the thread that queues the game's audio.
#include <cstddef>
#include <cstdint>
#include <vector>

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

// --- The engine as the program's own sounds use it ------------------------------------------
// The sequel's sound banks cannot be loaded yet: the engine is never ready, starts no voice and
// plays nothing. Handles are voice handles of the engine, -1 for none.

// Starts the engine for the active content source when needed; whether it can play effects.
bool ensure_loaded();
bool banks_loaded();
// The game's per-frame state (volumes, time stamp), which keeps the engine's mixer playing.
void update_from_game(uint8_t* rdram);
void stop_music();
// Effect n (below 256) with its volume, pan, pitch and front/back value (-1 when unused): its
// handle, or -1.
int32_t play_effect(int32_t n, float volume, float pan, float pitch, float front);
void set_effect(int32_t handle, float volume, float pan, float pitch, float front);
bool effect_playing(int32_t handle);
void stop_effect(int32_t handle);
// Adds a handle to the voices the engine follows (dropping those that stopped).
void track_voice(int32_t handle);
// Dreamcast sound n's 16-bit PCM (n below 320) and its rate.
bool sample_pcm(int32_t n, std::vector<int16_t>& out, uint32_t& rate);

// Where a sound at `source` is heard by a listener at `listener` facing `facing` with `up` up:
// its gain (near_gain at the listener, falling linearly to far_gain at `range`), its pan (-1 left
// .. 1 right) and its front/back value, both fading as the gain rises.
struct Spatial {
    float gain = 0.0f;
    float pan = 0.0f;
    float front = 0.0f;
};
Spatial spatialize(const float source[3], const float listener[3], const float facing[3], const float up[3], float range,
                   float near_gain, float far_gain);

// Whether the game's sound state is stale for an update made with `rdram` at `time_ms`: more
// than 1000 ms before `now_ms`, or more than 100 ms while the game's byte at 0x8002305C is set.
bool stale(uint8_t* rdram, int64_t time_ms, int64_t now_ms);

} // namespace vessik::audiopellix
