#include "vessik/cars/car_registry.hpp"

#include "ozarur/game_memory.hpp"

namespace vessik::cars {

namespace {

constexpr uint32_t last_game_car = 21;
constexpr uint32_t placeholder_car = 22;
constexpr uint32_t first_pellix_car = 23;
constexpr uint32_t last_pellix_car = 35;
constexpr uint32_t highest_engine_level = 8;
constexpr uint32_t highest_game_tire = 10;

// Per player, one byte per car id.
constexpr uint32_t engine_level_choices = 0x80204169;
constexpr uint32_t tire_choices = 0x80205289;
constexpr uint32_t default_tires = 0x80205210;

} // namespace

bool car_available(uint32_t car) { return car <= last_game_car; }

bool pellix_source_cars_on() { return false; }

int32_t scheme_count(uint32_t) { return 0; }

std::vector<uint32_t> car_select_order() {
    std::vector<uint32_t> order;
    for (uint32_t car = 0; car < car_id_count; car++) {
        if (car_available(car)) order.push_back(car);
    }
    return order;
}

void clamp_engine_levels(uint8_t* rdram, int32_t player, PartRule level_unlocked) {
    for (uint32_t car = first_pellix_car; car <= last_pellix_car; car++) {
        uint32_t address = engine_level_choices + car_id_count * uint32_t(player) + car;
        uint32_t choice = ozarur::game_byte(rdram, address);
        uint32_t level = choice < highest_engine_level ? choice : highest_engine_level;
        while (level > 0 && !level_unlocked(rdram, player, int32_t(level))) level--;
        ozarur::game_byte(rdram, address) = uint8_t(level);
    }
}

void clamp_tires(uint8_t* rdram, int32_t player, PartRule tire_unlocked) {
    for (uint32_t car = 0; car < car_id_count; car++) {
        if (car == placeholder_car) continue;
        uint32_t address = tire_choices + car_id_count * uint32_t(player) + car;
        uint32_t choice = ozarur::game_byte(rdram, address);
        if (choice <= highest_game_tire) continue;
        if (pellix_source_cars_on() && tire_unlocked(rdram, player, int32_t(choice - highest_game_tire))) continue;
        ozarur::game_byte(rdram, address) = ozarur::game_byte(rdram, default_tires + car);
    }
}

} // namespace vessik::cars

namespace vessik::carmods {
int32_t mod_car_index(const char*, const char*) { return -1; }
} // namespace vessik::carmods
