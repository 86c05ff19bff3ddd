#pragma once
// State of the converted Pellix cars that belongs to a player record (the car a player chose),
// keyed by the record's game address, behind its own lock.
#include <cstdint>
#include <optional>

namespace vessik::cars {

void pellix_car_set_slot(uint32_t record_address, uint32_t car);
std::optional<uint32_t> pellix_car_slot(uint32_t record_address);

// --- Engine sounds of the converted cars, as the sound code asks for them -------------------
// The sequel's cars are not converted yet: every query gives its default.

// How one engine level of the sequel sounds: per layer a sound number (-1 none), the revs at
// pitch 1, the revs span of one octave, and three revs thresholds with the volume at each.
struct PellixEngineDescription {
    struct Layer {
        int32_t sound = -1;
        float base_revs = 0.0f;
        float revs_span = 0.0f;
        float thresholds[3] = {};  // low, middle, high
        float volumes[3] = {};
    };
    Layer layers[2];
};

// The Pellix engine level (0..8) of the car whose record starts at `car_record`; -1 for a car
// that is no Pellix car or while Pellix cars are off.
int32_t pellix_engine_level(uint8_t* rdram, uint32_t car_record);
// Level n's description; false for n above 8 or while Pellix cars are off.
bool pellix_engine_description(int32_t level, PellixEngineDescription& out);
// The engine index of a car id: the registry's own for Pellix cars (ids 23..35) while they are
// on, else `fallback` (the game's).
int32_t engine_index_of_car(uint8_t* rdram, int32_t car_id, int32_t fallback);

} // namespace vessik::cars

// The game clears the player record at `record_address`: forget its converted-car state and its
// record of added cars.
void pellix_car_reset_slot(uint8_t* rdram, uint32_t record_address);
