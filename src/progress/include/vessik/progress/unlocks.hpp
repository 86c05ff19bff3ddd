#pragma once
// Unlock points and purchases: the fixed catalogue of cars, tracks and parts that collectibles
// buy, the point rules, and who owns what; then the rules that open content for the car select,
// the track select and the records of added tracks.
//
// `points_found`, `buy`, `reset_purchases` and `owns` take `progress_mutex` for their own
// duration (so never call them with it held); the catalogue, `count_points`, `points_possible`
// and `points_spent` work on values alone. The rules below call other subsystems without the
// mutex and take it only through the store's operations.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "vessik/progress/collectibles.hpp"

namespace vessik::collectibles {

// --- Catalogue ---------------------------------------------------------------------------
enum class UnlockKind : int32_t { car = 0, track = 1, part = 2 };

struct UnlockEntry {
    const char* id;
    const char* name;
    const char* game;
    UnlockKind kind;
    // A car id (0..120), a track select entry, or a part number (engine levels 3..8, tires 101
    // and 102); -1 when the entry names content of a mod, looked up at run time.
    int32_t index;
    int32_t price;
    const char* mod_id = nullptr;
    const char* model = nullptr;  // the new car's model name, or the track's name in the mod
    int32_t display_entry = -1;   // the track select entry whose picture the shop shows

    int32_t resolve_index() const;
    int32_t display_track() const;
    // Whether the content is present, so the entry can be offered.
    bool available() const;
    // For engine levels: the entry one level below (none for the lowest and for tires).
    const UnlockEntry* previous_level() const;
};

inline constexpr size_t unlock_catalog_size = 40;
extern const std::array<UnlockEntry, unlock_catalog_size> unlock_catalog;

// --- Points and purchases ------------------------------------------------------------------
// Keys and silver coins give 1 point, Glint cans and gold coins 2; bit 0 of slot 20 is a fifth
// can of game track 2.
int32_t count_points(const TrackMasks& tracks, const SlotMasks& slots, bool installed_only);
int32_t points_found(const Progress& progress);
int32_t points_possible();
// Ids the catalogue does not know cost nothing.
int32_t points_spent(const UnlockSet& unlocks);
// Adds the id when the key's points less `spent` reach `price` and it is not owned yet; saves a
// profile's purchase. False when it changed nothing.
bool buy(const std::string& key, const std::string& id, int32_t price, int32_t spent);
// Takes the key's purchases back (finds stay).
void reset_purchases(const std::string& key);
bool owns(const std::string& key, const UnlockEntry& entry);
bool unlock_system_enabled();

// The car the unlock shop shows while it is open, -1 while it is closed. The shop is not built
// yet, so it is always closed.
int32_t unlocks_screen_value();

// --- Availability rules ------------------------------------------------------------------
// The car select's car list of player 0 or 1: rebuilt in game memory from the purchases (Unlock
// System on) or the sequel's coin rules (off), after the part clamps.
void car_list_hook(uint8_t* rdram, int32_t player);
// Whether a track select entry may be raced; `base` is the answer without the unlock rules.
bool track_unlocked(uint8_t* rdram, int32_t entry, bool base);
bool track_unlocked_for(const std::string& key, int32_t entry, bool base);
// Engine level and sequel tire (1 slicks, 2 pro slicks) of the car select.
bool part_level_unlocked(uint8_t* rdram, int32_t player, int32_t level);
bool part_unlocked(uint8_t* rdram, int32_t player, int32_t tire);
// The completion badge of a track select entry: true for entries of 12 and up, with `out` the
// badge (0 none, 3 half the keys, 12 complete; 0 and 4 for the alternate picture).
bool track_badge(uint8_t* rdram, int32_t player, int32_t entry, bool alternate, int32_t& out);

} // namespace vessik::collectibles
