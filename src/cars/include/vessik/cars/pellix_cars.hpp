#pragma once
// State of the converted Pellix cars that belongs to a player record (the car a player chose),
// keyed by the record's game address, behind its own lock.
#include <cstdint>
#include <optional>

namespace vessik::cars {

void pellix_car_set_slot(uint32_t record_address, uint32_t car);
std::optional<uint32_t> pellix_car_slot(uint32_t record_address);

} // namespace vessik::cars

// The game clears the player record at `record_address`: forget its converted-car state and its
// record of added cars.
void pellix_car_reset_slot(uint8_t* rdram, uint32_t record_address);
