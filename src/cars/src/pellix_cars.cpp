#include "vessik/cars/pellix_cars.hpp"

#include "vessik/cars/game_natives.hpp"

#include <map>
#include <mutex>

namespace vessik::cars {

namespace {
struct PellixCarSlots {
    std::mutex mutex;
    std::map<uint32_t, uint32_t> cars;  // record address -> chosen car
};
PellixCarSlots& slots() {
    static PellixCarSlots instance;
    return instance;
}
} // namespace

void pellix_car_set_slot(uint32_t record_address, uint32_t car) {
    std::lock_guard lock(slots().mutex);
    slots().cars[record_address] = car;
}

std::optional<uint32_t> pellix_car_slot(uint32_t record_address) {
    std::lock_guard lock(slots().mutex);
    auto it = slots().cars.find(record_address);
    if (it == slots().cars.end()) return std::nullopt;
    return it->second;
}

// No Pellix car is converted yet, so none has an engine of its own.
int32_t pellix_engine_level(uint8_t*, uint32_t) { return -1; }
bool pellix_engine_description(int32_t, PellixEngineDescription&) { return false; }
int32_t engine_index_of_car(uint8_t*, int32_t, int32_t fallback) { return fallback; }

} // namespace vessik::cars

void pellix_car_reset_slot(uint8_t*, uint32_t record_address) {
    // The profile's record of added cars goes with it.
    vessik::cars::forget_profile(record_address);
    auto& state = vessik::cars::slots();
    std::lock_guard lock(state.mutex);
    state.cars.erase(record_address);
}
