#pragma once
// Engine voices of every car: once per game frame each of the 8 cars of the race gets an engine
// sound placed in the stereo field of the local players' views (computer cars when asked for,
// the cars of local players 3 and 4, and the players' own cars whose engines the game cannot
// play: Brimlow's engines and the warp core). Game and Brimlow engines play on the mixer's engine
// voices from decoded sound-bank samples; Pellix cars through the sequel's engine; the warp core
// from the UFO add-on's hum and whine. Also the engine models the hooks and previews reuse.
//
// Threads: the update runs on the game thread of the game's per-player engine routine and holds
// mixer_mutex for its whole run, taking brimlow_bank_mutex inside it (never the other way round).
// The PC-engine switch is written from the UI thread.
#include <cstdint>
#include <span>

#include "audio/brimlow_engines.hpp"
#include "audio/sample_mixer.hpp"

namespace vessik::audio {

// Game addresses of the race records the engine sounds read.
namespace race {
inline constexpr uint32_t car_records = 0x800F5470;   // 2076 bytes a car
inline constexpr uint32_t car_stride = 2076;
inline constexpr uint32_t car_extras = 0x80112580;    // a second table, 852 bytes a car
inline constexpr uint32_t car_extras_stride = 852;
inline constexpr uint32_t view_cars = 0x800C2140;     // the car byte of view i at + 40 i
inline constexpr uint32_t player_count = 0x8010C3E2;  // signed half
inline constexpr uint32_t engine_volume = 0x800D577A; // signed byte, 0..40
inline constexpr uint32_t car_engine_table = 0x802040F0;  // the car registry's rows of 121 car ids
constexpr uint32_t car_record(uint32_t car) { return car_records + car_stride * car; }
} // namespace race

// The views of this machine: its players in the online race, or offline the game's player
// count; 1 to 4.
int local_view_count(uint8_t* rdram);

// The ear of one local view: its car's position, its facing and up vectors.
struct Listener {
    float position[3];
    float facing[3];
    float up[3];
};

// How a sound at `source` is heard by all views: the sum of their gains (near gain `near_gain`
// at each listener, 0 at 400 units) held to at most 1, and the gain-weighted pan and front/back
// value (0 when nothing hears it).
struct SpatialWeight {
    float gain = 0.0f;
    float pan = 0.0f;
    float front = 0.0f;
};
SpatialWeight spatial_weight(const float source[3], std::span<const Listener> listeners, float near_gain);
// Equal-power pan (-1 left .. 1 right) of a gain into the two sides.
void equal_power_pan(float pan, float gain, float& left, float& right);

// What the sequel's engine plays for level n at revs and load: per layer a sound number (-1
// none), a pitch and a volume. False when the car registry has no description of the level.
struct PellixLayers {
    struct Layer {
        int32_t sound = -1;
        float pitch = 1.0f;
        float volume = 0.0f;
    };
    Layer layers[2];
};
bool pellix_engine_layers(int32_t level, float revs, float load, PellixLayers& out);

// The warp core's hum (n = 0) or whine (n = 1) sample, built once from the UFO add-on's PCM
// (32000 Hz, looping whole) once it holds two samples; none before. Caller holds mixer_mutex.
SampleRef ufo_layer_sample(int n);

// Whether engine slot 0 or 1 (local player 0 or 1) plays the warp core; slots above 1 are
// ignored and read false. Each takes mixer_mutex.
void set_warp_core_slot(uint32_t slot, bool on);
bool warp_core_slot(uint32_t slot);

// Off keeps the program from sounding cars that are no local player's own; turning it off
// silences every engine voice at once. On at start.
void set_pc_engine_sounds(bool on);
bool pc_engine_sounds();

// The engine state kept beside the mixer's engine voices, under mixer_mutex.
struct EngineVoiceState {
    int32_t pellix_handles[8][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    int32_t pellix_level[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // -1: not played by the sequel's engine
    bool warp_core_slots[2] = {};
    SampleRef ufo_samples[2];
};
EngineVoiceState& engine_voice_state();

// Empties engine voice n and stops its sequel voices. Caller holds mixer_mutex.
void clear_engine_voice(int n);
// Takes mixer_mutex and clears every engine voice.
void stop_all_engine_voices();

// The game's own engine e (0..9) from its tables in game memory; a layer whose sound cannot be
// decoded has no sample. Caller holds mixer_mutex (the game sound cache).
zq::EngineEntry game_engine_entry(uint8_t* rdram, int engine);

// Sets engine voice n from an engine description, for the car whose record starts at `car`
// heard at `source`: `own` plays it unplaced and at full gain. Caller holds mixer_mutex.
void drive_engine_voice(uint8_t* rdram, int n, const zq::EngineEntry& entry, uint32_t car, const float source[3],
                        std::span<const Listener> listeners, bool own);

// Once per game frame (the engine routine of player 0): every car's engine voice.
void update_car_engine_voices(uint8_t* rdram);

} // namespace vessik::audio
