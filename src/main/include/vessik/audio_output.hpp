#pragma once
// The host's audio output: one SDL playback device at 48000 Hz (32-bit float stereo). Each of the
// game's 16-bit stereo buffers is converted to float, the program's own sources are mixed in at
// the game's rate, and the block is resampled to the device rate and queued.
//
// Resampling is continuous across buffers: the last 4 frames of each block are kept and put in
// front of the next, and only the part between the middles of the old and the new tail is
// queued. When more than a tenth of a second is already queued, blocks are thinned so the queue
// drains back to a short latency.
//
// In simulation mode nothing is played; with VESSIK_AUDIO_LEVELS the loudness of each source is
// logged once per second of game audio, and any value other than "1" names a folder that
// receives each source as raw 32-bit float stems.
//
// Threads: `open_audio_output` on the main thread before the runtime starts; the three
// callbacks on the game thread that drives the audio interface, one at a time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vessik {

inline constexpr uint32_t audio_device_rate = 48000;

bool open_audio_output(uint32_t rate);
void close_audio_output();

// The runtime's audio callbacks.
void queue_game_samples(int16_t* samples, std::size_t count);
std::size_t audio_frames_remaining();
void set_game_audio_rate(uint32_t rate);

uint32_t game_audio_rate();
uint64_t audio_frames_queued_total();

// The factor every buffer is scaled by: the sound settings' main volume over 100, read afresh
// for each buffer, so that 0 silences the game and the program's own sources alike.
float main_volume_gain();

// Simulation mode's path for one game buffer, with VESSIK_AUDIO_LEVELS's value (null: unset).
void measure_audio_levels(const int16_t* samples, std::size_t count, const char* setting);

// The pieces of the path, for tests and benchmarks.
// Queued device bytes as game-rate frames, less two video frames' worth, never below 0.
uint32_t frames_remaining_for(uint64_t queued_bytes, uint32_t game_rate);
// Game samples to floats: each pair's halves exchanged, scaled by volume / 65536. In a cut-short
// last pair (odd count) the missing sample reads as silence; nothing past `count` is read.
void convert_game_samples(const int16_t* samples, std::size_t count, float volume, float* out);
// Keeps every 2^n-th frame of `bytes` of float stereo, n = whole tenths of a second already
// queued; returns the new length in bytes.
std::size_t thin_for_latency(float* frames, std::size_t bytes, uint64_t queued_bytes);
// The tail's length in device frames at a game rate.
constexpr uint32_t tail_overlap(uint32_t game_rate) { return audio_device_rate * 4 / game_rate; }

// The resampler with its tail, independent of the device (the output path runs one of these).
class BlockResampler {
public:
    ~BlockResampler();
    // False, with SDL's error text, when the converter cannot be built.
    bool set_rate(uint32_t game_rate, std::string& error);
    // The block's float slots after the 8-float tail, zeroed, for `count` game samples.
    float* prepare(std::size_t count);
    // Resamples the prepared block (tail + count floats); returns the part to queue (device
    // frames between the middles of the old and new tails) or null with SDL's error.
    const float* finish(std::size_t count, std::size_t& bytes, std::string& error);

private:
    void* cvt_ = nullptr;  // SDL_AudioCVT
    uint32_t game_rate_ = 0;
    float tail_[8] = {};
    float* work_ = nullptr;
    std::size_t work_floats_ = 0;
};

} // namespace vessik
