// Records of the added cars' settings: the game keeps a 13-byte entry per car in each profile for
// its 22 cars only, so each profile that touches an added car gets a 1296-byte record of its own
// at 0x80226000 + 1296 x index, into which the game's own addressing is turned.
#include <map>
#include <mutex>

#include "ozarur/game_memory.hpp"
#include "vessik/cars/game_natives.hpp"

using ozarur::game_byte;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace vessik::cars {
namespace {

constexpr uint32_t local_records_base = 0x80226000;
constexpr uint32_t record_size = 1296;
constexpr uint32_t local_record_count = 16;
constexpr uint32_t entry_size = 13;
constexpr uint32_t first_added_car = 22;
constexpr uint32_t added_car_entries = 99;     // ids 22..120
constexpr uint32_t profile_entries = 1412;     // the game's 22 entries start here in a profile
constexpr uint32_t record_bias = profile_entries + entry_size * first_added_car;  // 1698

struct Registry {
    std::mutex mutex;
    std::map<uint32_t, uint32_t> local_records;  // profile key -> record index
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// A fresh record: every entry starts from the profile's entry of game car 0 for the bytes the
// game keeps (0, 5, 7, 8, 9); the rest start at 0.
void make_record(uint8_t* rdram, uint32_t key, uint32_t index) {
    uint32_t record = local_records_base + record_size * index;
    uint32_t car_zero = key + profile_entries;
    for (uint32_t i = 0; i < record_size; i++) {
        game_byte(rdram, record + i) = 0;
    }
    for (uint32_t car = 0; car < added_car_entries; car++) {
        for (uint32_t byte : {0u, 5u, 7u, 8u, 9u}) {
            game_byte(rdram, record + entry_size * car + byte) = game_byte(rdram, car_zero + byte);
        }
    }
}

uint32_t index_locked(Registry& state, uint8_t* rdram, uint32_t key) {
    if (auto found = state.local_records.find(key); found != state.local_records.end()) {
        return found->second;
    }
    uint32_t index = uint32_t(state.local_records.size()) % local_record_count;
    for (uint32_t candidate = 0; candidate < local_record_count; candidate++) {
        bool used = false;
        for (const auto& [k, i] : state.local_records) used |= i == candidate;
        if (!used) {
            index = candidate;
            break;
        }
    }
    state.local_records[key] = index;
    make_record(rdram, key, index);
    return index;
}

} // namespace

uint32_t local_record_index(uint8_t* rdram, uint32_t key) {
    Registry& state = registry();
    std::lock_guard lock(state.mutex);
    return index_locked(state, rdram, key);
}

void forget_profile(uint32_t key) {
    Registry& state = registry();
    std::lock_guard lock(state.mutex);
    state.local_records.erase(key);
}

void reset_local_records() {
    Registry& state = registry();
    std::lock_guard lock(state.mutex);
    state.local_records.clear();
}

void car_record_address_hook(uint8_t* rdram, GameContext* context) {
    if ((uint32_t(context->gpr[reg::a1]) & 0xFF) < first_added_car) {
        return;
    }
    uint32_t key = uint32_t(context->gpr[reg::a0]);
    uint32_t index = local_record_index(rdram, key);
    ozarur::set_gpr32(*context, reg::a0, local_records_base + record_size * index - record_bias);
}

} // namespace vessik::cars
