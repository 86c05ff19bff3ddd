#pragma once
// Race records of the added tracks, per player profile (the profile's name is its key): best
// times and statistics of every added track (numbered 1..35) and direction, kept in document 0
// of the data store as "records", with a copy for the players in the game's record slots in a
// block of game memory laid out as the game's own records, which the records hooks point the
// game's records code at.
//
// One store behind `records_mutex`, never held together with the progress store's mutex, and
// taken before the data store's lock. Every operation below expects the caller to hold it,
// except `records_reset_slot`, which takes it itself.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vessik::progress {

// One course's records: the game's 32-byte statistics record (raw, game byte order) and ten
// game time values (five race times, then five lap times; best first, 0 empty).
struct RecordEntry {
    uint8_t stats[32] = {};
    uint16_t times[10] = {};
    bool operator==(const RecordEntry&) const = default;
    bool empty() const { return *this == RecordEntry{}; }
};

// Entry (number - 1) + 35 x backward; the custom track's are 14 and 49.
inline constexpr uint32_t added_track_count = 35;
inline constexpr std::size_t record_entries_per_profile = 2 * added_track_count;
inline constexpr uint32_t custom_track_number = 15;
using RecordEntries = std::array<RecordEntry, record_entries_per_profile>;
using CustomEntries = std::array<RecordEntry, 2>;  // forward, backward

// The records block in game memory: a 3640-byte area per record slot (70 stats records of 32
// bytes, then from +2240 seventy time records of 20 bytes), the stats of race players without a
// player record, and the records screen's scratch stats record.
inline constexpr uint32_t record_slot_area_size = 3640;
inline constexpr uint32_t record_slot_times = 2240;
inline constexpr uint32_t record_guest_stats = 72800;
inline constexpr uint32_t record_scratch_stats = 75040;
inline constexpr uint32_t records_block_size = 75072;

// One all-players best-times list as the game keeps it (18 bytes): who (0..19 a record slot,
// 20..39 a stored name + 20, 255 empty), a byte kept as it is, five times and a halfword kept as
// it is; with the names of the stored-name positions.
struct RecordList {
    uint8_t who[5] = {255, 255, 255, 255, 255};
    uint8_t kept_byte = 0;
    uint16_t time[5] = {};
    uint16_t kept_half = 0;
    std::string name[5];
};

inline constexpr uint32_t record_slot_count = 20;

struct RecordsState {
    bool loaded = false;
    std::map<std::string, RecordEntries> profiles;
    // Profile key -> custom track name -> its two entries.
    std::map<std::string, std::map<std::string, CustomEntries>> custom;
    // The custom track whose records entries 14 and 49 hold everywhere.
    std::string custom_current;
    // The block's game address; 0 while the heap has refused it (nothing is redirected then).
    uint32_t block = 0;
    bool block_refused = false;
    std::array<bool, record_slot_count> slot_loaded{};
    std::array<std::string, record_slot_count> slot_key;
    std::array<RecordEntries, record_slot_count> slot_copy{};
    bool changed = false;
    bool save_pending = false;
    // The stored text when part of it could not be read: kept aside before the first save.
    std::string unread_text;

    // The race hooks' all-players lists: [direction][added track - 1][race, lap], in memory only;
    // the game's own track-2 lists while an added track's are in its table; custom tracks' lists
    // by name.
    RecordList all_players[2][added_track_count][2];
    RecordList saved_lists[2][2];
    uint32_t swapped_track = 0;
    int32_t nesting = 0;
    std::map<std::string, std::array<RecordList, 4>> custom_lists;
};

std::mutex& records_mutex();
RecordsState& records_state();
// Forgets everything (tests).
void records_reset_for_tests();
// Forgets the records block and what the slot areas held (a new game on fresh game memory).
void records_forget_game_memory();

// The first call reads the stored records and takes the records block from the game-memory
// heap; later calls only retry a refused block.
void records_load(uint8_t* rdram);
void records_save();
// Reads a stored "records" value into the maps; false when any of it could not be read.
bool records_read_text(const std::string& text, RecordsState& state);
void records_sync_slot(uint8_t* rdram, uint32_t slot);
void records_flush_slot(uint8_t* rdram, uint32_t slot);
void records_flush(uint8_t* rdram);
void records_switch_custom_track(uint8_t* rdram, const std::string& name);
// Entries 14 and 49 of every profile into the custom track store under the current name.
void records_keep_custom(RecordsState& state);
void records_read_slot(uint8_t* rdram, uint32_t slot, RecordEntries& entries);
void records_write_slot(uint8_t* rdram, uint32_t slot, const RecordEntries& entries);

nlohmann::json course_to_json(const RecordEntry& entry);
// False when part of the course could not be read (it is read as far as it can be).
bool course_from_json(const nlohmann::json& course, RecordEntry& entry);
// "m:ss.hh" of a game time value; a game time value of such a text, 0 for any other.
std::string format_game_time(uint16_t time);
uint16_t parse_game_time(const std::string& text);

} // namespace vessik::progress

// The game deletes or clears the player in a record slot (0..19): forget that player's records.
// Slots above 19 are ignored. Takes `records_mutex`.
void records_reset_slot(uint8_t* rdram, uint32_t slot);
