#pragma once
// `zq::Bank`: the engine-sound tables of Brimlow's cars, built once from the Brimlow cartridge
// image (its program data and its sound bank), and the query that maps a car in the running
// game to one of its engines.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/sample_mixer.hpp"

namespace zq {

// The engine-sound description one engine's layer pair is driven by (the game's own engines
// have the same shape).
struct EngineEntry {
    struct Layer {
        vessik::audio::SampleRef sample;
        float pitch_revs = 0.0f;
        float gain_by_revs[11] = {};
        float gain_by_load[13] = {};
    };
    Layer layers[2];
    float gain_scale = 2000.0f;
    float gain_offset = 24000.0f;
    float revs_scale = 1.0f;
    float load_scale = 0.0f;
};

struct Bank {
    uint8_t car_map[21] = {};  // engine index (0..8) of each Brimlow car, car ids 36 to 56
    EngineEntry entries[18];   // 0..8 for every car, 9..17 for the program's own player cars
};

// Builds the bank from the image; none (after the "not found" line on standard error) when a
// car map byte is above 8 or a sound cannot be decoded. Pure: takes no lock.
std::shared_ptr<const Bank> build_brimlow_bank(std::span<const uint8_t> image);

} // namespace zq

namespace vessik::audio {

// What a query hands back: the car map and a reference that keeps the bank alive while read.
struct BrimlowBankHolder {
    std::shared_ptr<const zq::Bank> bank;
    uint8_t car_map[21] = {};
};

// The bank's one build attempt, guarded by brimlow_bank_mutex.
struct BrimlowBankState {
    bool attempted = false;
    std::shared_ptr<const zq::Bank> bank;
};
BrimlowBankState& brimlow_bank_state();

// The engine index (0..8) of the Brimlow car whose record starts at `car`, or -1 when the car
// is no Brimlow car (id byte at car + 0x7EA outside 36..56), no Brimlow image is loaded
// (`vessik::brimlow::rom`), or the bank could not be built. The first query while an image is
// loaded builds the bank under brimlow_bank_mutex.
int brimlow_engine_bank(uint8_t* rdram, uint32_t car, BrimlowBankHolder& holder);
int brimlow_engine_of_car(uint8_t* rdram, uint32_t car);

} // namespace vessik::audio
