#pragma once
// What the car registry tells other subsystems about the cars of this run.
#include <cstdint>

namespace vessik::cars {

// Whether a car number can be offered in this run: the game's own cars 0 to 21 always, 22
// never, the converted and added cars 23 to 120 once they are loaded, any number above 120
// never. No car is converted or added yet, so only the game's own are available.
bool car_available(uint32_t car);

} // namespace vessik::cars
