#include "vessik/cars/car_registry.hpp"

namespace vessik::cars {

namespace {

constexpr uint32_t last_game_car = 21;

} // namespace

bool car_available(uint32_t car) { return car <= last_game_car; }

} // namespace vessik::cars
