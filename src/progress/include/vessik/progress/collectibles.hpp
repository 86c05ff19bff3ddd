#pragma once
// Collectibles and unlock points per player profile (the profile's name is its key), behind
// their own lock.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vessik::collectibles {

// Found collectibles of the added track slots (bit masks) of one profile.
struct SlotMasks {
    std::vector<uint32_t> masks;
    bool operator==(const SlotMasks&) const = default;
};

void set_profile_slots(const std::string& key, const SlotMasks& masks);
void set_profile_unlocks(const std::string& key, const std::vector<std::string>& unlocks);
bool has_profile(const std::string& key);
void reset_for_tests();

// The game clears or deletes the player in a record slot (0..19): forget the profile's finds
// and purchases. An empty name does nothing; slots above 19 are ignored.
void reset_slot(uint8_t* rdram, uint32_t slot);

} // namespace vessik::collectibles
