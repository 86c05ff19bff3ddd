#pragma once
// The PC-side sample mixer: the program's own sounds (engine voices of cars the game cannot
// voice, warp-core engines, one-shot and timed effects), mixed into each buffer of the game's
// audio by the output callback.
//
// Producers (game threads, UI callbacks) change voices only while holding `mixer_mutex`, with
// `assign_layer` / `clear_layer`. `mix_pc_samples` runs on the host audio thread and holds the
// mutex for its whole call, so no producer ever sees a half-mixed voice.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vessik::audio {

// A decoded 16-bit mono sound, shared by the voices that play it and the caches that keep it.
// Invariant kept by every producer: loop_end is 0, or loop_start < loop_end <= samples.size().
struct Sample {
    std::vector<int16_t> samples;
    uint32_t loop_start = 0;
    uint32_t loop_end = 0;  // one past the loop's last sample; 0 = no loop
    float level = 1.0f;     // the sound bank's volume of the sound
    float pitch = 1.0f;     // the sound bank's detune as a frequency ratio
    float rate = 0.0f;      // samples per second; 0 = the players set the step themselves
};
using SampleRef = std::shared_ptr<const Sample>;

struct VoiceLayer {
    SampleRef sample;
    double position = 0.0;  // in source samples
    float step = 1.0f;      // source samples per output frame
    float rate_scale = 1.0f;
    float gain_left = 0.0f;
    float gain_right = 0.0f;
    float target_left = 0.0f;
    float target_right = 0.0f;
};

struct EngineVoice {
    VoiceLayer layers[2];
};

struct PcSampleMixer {
    EngineVoice engines[8];  // by the car's index in the race
    VoiceLayer one_shot;
    VoiceLayer timed;
    float timed_remaining = 0.0f;  // seconds
    EngineVoice warp[2];           // by local player slot
    // The game memory the last per-frame engine update ran with, and that update's time in
    // whole milliseconds of the steady clock; written by atomic exchange.
    std::atomic<uint8_t*> last_engine_update_memory{nullptr};
    std::atomic<int64_t> last_engine_update_ms{0};
};

extern std::mutex mixer_mutex;
PcSampleMixer& pc_sample_mixer();

// Layer assignment, under mixer_mutex: a different sample restarts the layer from its empty
// state; the sample it already holds changes nothing, so its position runs on without a click.
void assign_layer(VoiceLayer& layer, SampleRef sample);
void clear_layer(VoiceLayer& layer);

// Adds every voice into `out`, `count` floats of interleaved stereo frames at the game's output
// rate (0 when unknown); `gain` converts 16-bit sample units to the block's scale.
void mix_pc_samples(float* out, std::size_t count, uint32_t rate, float gain);

// Mixes one layer into `frames` frames of out. False when the layer has no sample, fewer than
// two samples, or an unlooped sample reached its end.
bool mix_layer(VoiceLayer& layer, float* out, std::size_t frames, uint32_t rate, float gain, bool ramp);

// Records a per-frame engine update (called by the engine update with its game memory). The
// engine voices fall silent while the sequel's engine calls the update stale
// (`vessik::audiopellix::stale`).
void note_engine_update(uint8_t* rdram);
int64_t steady_now_ms();

// What the output callback has handed the mixer so far: the stereo frames of every buffer (its
// one call per buffer counts them) and the game's rate of the last one (0 before the first).
// Read by the announcer's log and the sound-effect sweep.
struct MixedClock {
    std::atomic<uint64_t> frames{0};
    std::atomic<uint32_t> rate{0};
};
MixedClock& mixed_clock();
inline uint64_t mixed_frame_count() { return mixed_clock().frames.load(); }
inline uint32_t mixed_frame_rate() { return mixed_clock().rate.load(); }

} // namespace vessik::audio
