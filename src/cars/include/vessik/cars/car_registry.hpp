#pragma once
// What the car registry tells other subsystems about the cars of this run.
#include <cstdint>
#include <vector>

namespace vessik::cars {

inline constexpr uint32_t car_id_count = 121;

// Whether a car number can be offered in this run: the game's own cars 0 to 21 always, 22
// never, the converted and added cars 23 to 120 once they are loaded, any number above 120
// never. No car is converted or added yet, so only the game's own are available.
bool car_available(uint32_t car);
// The sequel's cars are on and a sequel source is loaded (none is yet).
bool pellix_source_cars_on();
// The car ids in the car select's order: the game's cars, then the added cars that are loaded.
std::vector<uint32_t> car_select_order();
// The number of paint schemes of an added car (mod cars 57..120 when 2 or more, the sequel's cars
// 23..35 their scheme list); 0 for every other car, and for all while no car is added.
int32_t scheme_count(uint32_t car);

// The car select's part clamps of one player, following the purchase rules the caller passes
// (whether engine level n, or the sequel's tire n, is open to the player). The caller runs them
// only outside online races.
using PartRule = bool (*)(uint8_t* rdram, int32_t player, int32_t n);
// The sequel's cars 23..35: the engine level choice becomes the highest open level up to
// min(choice, 8), or 0.
void clamp_engine_levels(uint8_t* rdram, int32_t player, PartRule level_unlocked);
// Every car but 22: a tire choice above 10 stays only while the sequel's tires are offered and
// choice - 10 is open; otherwise it becomes the car's default tire.
void clamp_tires(uint8_t* rdram, int32_t player, PartRule tire_unlocked);

} // namespace vessik::cars

namespace vessik::carmods {
// The car id (57 + slot) of the loaded mod car with that mod id and model name; -1 when none
// (no mod car is loaded yet).
int32_t mod_car_index(const char* mod_id, const char* model);
} // namespace vessik::carmods
