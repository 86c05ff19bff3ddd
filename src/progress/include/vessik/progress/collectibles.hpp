#pragma once
// Collectibles and unlock points per player profile (the profile's name is its key), behind
// their own lock. The store lives in document 0 of the data store as "collectibles"; it is read
// once, on first use, and written after every change of a saved profile. The guest (the empty
// key, race players without a player record) is kept in memory only.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vessik::collectibles {

inline constexpr uint32_t collectible_slot_count = 30;
// Slots 0..17 travel as slots; slots 18..29 as the high halves of the game's twelve tracks.
inline constexpr uint32_t progress_slot_count = 18;
inline constexpr uint32_t game_track_count = 12;
inline constexpr uint32_t extra_slot_first = 18;

// Found collectibles of one profile: bit b of slot s set when collectible b of the slot is found.
struct SlotMasks {
    std::array<uint16_t, collectible_slot_count> masks{};
    bool all_zero() const;
    bool operator==(const SlotMasks&) const = default;
};

using UnlockSet = std::set<std::string>;
using TrackMasks = std::array<uint16_t, game_track_count>;

// One player record seen in game memory.
struct GameProfile {
    std::string key;
    TrackMasks tracks{};
};

// One profile's view, handed out by value.
struct Progress {
    std::string key;  // empty for the guest
    // Bits 0..15 the game's own mask of the track, bits 16..31 the profile's slot 18 + t.
    std::array<uint32_t, game_track_count> tracks{};
    std::array<uint16_t, progress_slot_count> slots{};
};

// One of the sequel's coins created this race, by its track object's address.
struct CoinEntry {
    bool seen = false;  // its animation value has been taken
    uint32_t frame_record = 0;
    uint16_t frame_key = 0;
    uint16_t frame_value = 0;
    int32_t glow_slot = -1;  // world-model slot 160..175, -1 none
    bool gold = false;
    int32_t bit = 0;
    bool found = false;  // every race player had it when it was created, or it was picked up since
};

struct ProgressState {
    std::map<std::string, SlotMasks> profile_slots;
    std::map<std::string, UnlockSet> profile_unlocks;
    SlotMasks guest_slots;
    UnlockSet guest_unlocks;
    std::vector<GameProfile> game_profiles;
    TrackMasks guest_tracks{};
    bool loaded = false;
    // The stored text when part of it could not be read: kept aside before the first save.
    std::string unread_text;

    // The race's coins, from one reset of the game's track objects to the next.
    std::map<uint32_t, CoinEntry> coins;
    uint16_t placed_mask = 0;  // bits of the collectibles created this race
    int32_t added_slot = -1;   // the collectible slot of the race's added track
    bool coins_shown = false;  // a glow placed since the glows were last hidden
    // The sequel's coin model names in game heap, once per run (0 until needed).
    uint32_t coin_names = 0;
    bool coin_names_refused = false;
};

// Guards the whole store; taken before the data store's lock.
std::mutex& progress_mutex();
// The store, loaded; call with `progress_mutex` held.
ProgressState& progress_state();

// Reads a stored "collectibles" value into the state; false when any of it could not be read.
bool read_stored_text(const std::string& text, ProgressState& state);
// The lazy load; nothing after the first call.
void load();
// Writes the saved profiles to the data store; call with `progress_mutex` held.
void save();

// The profile key of race player n: empty for the guest or an unusable player. Takes no lock.
std::string get_progress(uint8_t* rdram, int32_t player);
Progress player_progress(uint8_t* rdram, int32_t player);
// Every known profile: the game's records, stored profiles with finds, then the guest.
std::vector<Progress> list_progress();
// The mask of slots 0..17; 0 for any other slot.
uint16_t slot_bits(const Progress& progress, int32_t slot);
UnlockSet owned_unlocks(const Progress& progress);
// Bit 0 of slot 20, for the key alone or (with `any`) for the guest or any stored profile.
bool track2_extra_found(const std::string& key, bool any);
Progress make_progress(const std::string& key, const TrackMasks& tracks, const SlotMasks& masks);

// In-memory setters for the hooks and tests; they do not save.
void set_profile_slots(const std::string& key, const SlotMasks& masks);
void set_profile_unlocks(const std::string& key, const UnlockSet& unlocks);
bool has_profile(const std::string& key);
// Forgets everything, so the next use loads again.
void reset_for_tests();

// The game clears or deletes the player in a record slot (0..19): forget the profile's finds
// and purchases, saving when it held any. An empty name does nothing; slots above 19 are ignored.
void reset_slot(uint8_t* rdram, uint32_t slot);

} // namespace vessik::collectibles
