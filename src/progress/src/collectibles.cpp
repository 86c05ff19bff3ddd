#include "vessik/progress/collectibles.hpp"

#include <mutex>

#include "vessik/progress/player_records.hpp"

namespace vessik::collectibles {

namespace {

struct Store {
    std::mutex mutex;
    std::map<std::string, SlotMasks> profile_slots;
    std::map<std::string, std::vector<std::string>> profile_unlocks;
};

Store& store() {
    static Store instance;
    return instance;
}

} // namespace

void set_profile_slots(const std::string& key, const SlotMasks& masks) {
    std::lock_guard lock(store().mutex);
    store().profile_slots[key] = masks;
}

void set_profile_unlocks(const std::string& key, const std::vector<std::string>& unlocks) {
    std::lock_guard lock(store().mutex);
    store().profile_unlocks[key] = unlocks;
}

bool has_profile(const std::string& key) {
    std::lock_guard lock(store().mutex);
    return store().profile_slots.contains(key) || store().profile_unlocks.contains(key);
}

void reset_for_tests() {
    std::lock_guard lock(store().mutex);
    store().profile_slots.clear();
    store().profile_unlocks.clear();
}

void reset_slot(uint8_t* rdram, uint32_t slot) {
    if (slot >= progress::player_record_slots) {
        return;
    }
    std::string name = progress::player_record_name(rdram, slot);
    if (name.empty()) {
        return;
    }
    std::lock_guard lock(store().mutex);
    store().profile_slots.erase(name);
    store().profile_unlocks.erase(name);
}

} // namespace vessik::collectibles
