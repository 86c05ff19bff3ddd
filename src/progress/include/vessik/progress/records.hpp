#pragma once
// Race records of the added tracks, per player profile (the profile's name is its key).
// One store behind `records_mutex`; the reset takes the lock itself.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vessik::progress {

// One course's record: 32 stats bytes and ten times (five race, five lap), in game order.
struct RecordEntry {
    uint8_t stats[32] = {};
    uint16_t times[10] = {};
    bool operator==(const RecordEntry&) const = default;
};
inline constexpr std::size_t record_entries_per_profile = 70;

struct RecordsState {
    std::map<std::string, std::vector<RecordEntry>> profiles;
    // Records of custom tracks: profile name -> track name -> the two entries of that track.
    std::map<std::string, std::map<std::string, std::vector<RecordEntry>>> custom;
};

std::mutex& records_mutex();
// The store; call with `records_mutex` held.
RecordsState& records_state();

} // namespace vessik::progress

// The game deletes or clears the player in a record slot (0..19): forget that player's records.
// Slots above 19 are ignored.
void records_reset_slot(uint8_t* rdram, uint32_t slot);
