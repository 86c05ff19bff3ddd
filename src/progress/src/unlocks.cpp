// The unlock catalogue, the point rules and the purchases of each profile.
#include "vessik/progress/unlocks.hpp"

#include <bit>
#include <cstring>

#include "vessik/cars/car_registry.hpp"
#include "vessik/content/added_collectibles.hpp"
#include "vessik/content/corvane_tracks.hpp"
#include "vessik/options/unlock_settings.hpp"
#include "vessik/tracks/track_content.hpp"

namespace vessik::collectibles {

using enum UnlockKind;

const std::array<UnlockEntry, unlock_catalog_size> unlock_catalog = {{
    {"car_taxi", "TAXI", "VESSIK", car, 16, 5},
    {"car_hotrod", "HOT ROD", "VESSIK", car, 17, 5},
    {"car_formula", "FORMULA", "VESSIK", car, 18, 10},
    {"car_prototype", "PROTOTYPE", "VESSIK", car, 19, 15},
    {"car_glint", "GLINTADE", "VESSIK", car, 21, 10},
    {"car_rocket", "ROCKET", "VESSIK", car, 20, 15},
    {"car_locust", "LOCUST LX", "PELLIX", car, 29, 10},
    {"car_gx2", "GX-2", "PELLIX", car, 30, 10},
    {"car_minixs", "MINI XS", "PELLIX", car, 31, 15},
    {"car_venom", "VENOM", "PELLIX", car, 32, 10},
    {"car_crusher", "CRUSHER", "PELLIX", car, 33, 10},
    {"car_eurolx", "EURO LX", "PELLIX", car, 34, 10},
    {"car_panther", "PANTHER", "PELLIX", car, 35, 25},
    {"car_ps1_starsky", "STARSKY", "CORVANE", car, -1, 5, "corvane_ps1", "PS1STARSKY"},
    {"car_ps1_bus", "CITY BUS", "CORVANE", car, -1, 5, "corvane_ps1", "PS1BUS"},
    {"car_ps1_jetcar", "JET CAR", "CORVANE", car, -1, 5, "corvane_ps1", "PS1JETCAR"},
    {"car_ps1_ufo", "UFO", "CORVANE", car, -1, 5, "corvane_ps1", "PS1UFO"},
    {"track_brasko", "BRASKO", "VESSIK", track, 10, 10},
    {"track_pipe", "PIPE", "VESSIK", track, 9, 20},
    {"track_corvane7", "THE SKERRY", "CORVANE", track, 24, 10},
    {"track_gg_stunt", "GG STUNT", "CORVANE", track, -1, 5, "corvane_ps1", "golden_gate_stunt", 18},
    {"track_pellix_4", "METRO", "PELLIX", track, 15, 5},
    {"track_pellix_5", "MISSION", "PELLIX", track, 16, 5},
    {"track_pellix_6", "PRESIDIO", "PELLIX", track, 17, 10},
    {"stunt_2", "STUNT 2", "PELLIX", track, 26, 5},
    {"stunt_3", "STUNT 3", "PELLIX", track, 27, 5},
    {"stunt_4", "STUNT 4", "PELLIX", track, 28, 10},
    {"obstacle", "OBSTACLE", "PELLIX", track, 29, 15},
    {"battle_5", "BATTLE 5", "PELLIX", track, 34, 5},
    {"battle_6", "BATTLE 6", "PELLIX", track, 35, 5},
    {"battle_7", "BATTLE 7", "PELLIX", track, 36, 10},
    {"battle_8", "BATTLE 8", "PELLIX", track, 37, 15},
    {"engine_4", "5.0L HP V6", "PELLIX", part, 3, 2},
    {"engine_5", "TURBO 400", "PELLIX", part, 4, 3},
    {"engine_6", "7.0L V8", "PELLIX", part, 5, 5},
    {"engine_7", "6.5L HP V8", "PELLIX", part, 6, 6},
    {"engine_8", "TURBO 500", "PELLIX", part, 7, 8},
    {"engine_9", "8.0L V10", "PELLIX", part, 8, 10},
    {"tires_slicks", "SLICKS", "PELLIX", part, 101, 4},
    {"tires_pro", "PRO SLICKS", "PELLIX", part, 102, 8},
}};

namespace {

constexpr int32_t game_track_entries = 12;
constexpr int32_t first_game_track_entry = 18;
constexpr int32_t last_first_game_track_entry = 24;
constexpr int32_t first_tire_part = 100;

constexpr uint32_t game_keys = 0x0FFF;
constexpr uint32_t game_cans = 0xF000;
constexpr uint32_t silver_coins = 0x00FF;
constexpr uint32_t gold_coins = 0xFF00;
// Track 2's cans with bit 0 of slot 20 as a fifth.
constexpr uint32_t track2 = 2;
constexpr uint32_t track2_cans = 0x1F000;
constexpr uint32_t key_slot_ps1 = 17;
constexpr uint32_t first_coin_slot = 7;
constexpr uint32_t last_coin_slot = 16;

int popcount(uint32_t value) { return std::popcount(value); }

// The key's set, with the mutex held: the guest's, or the profile's (null when it has none).
UnlockSet* find_unlocks(ProgressState& state, const std::string& key) {
    if (key.empty()) return &state.guest_unlocks;
    auto found = state.profile_unlocks.find(key);
    return found == state.profile_unlocks.end() ? nullptr : &found->second;
}

// `points_found` with the mutex held; creates nothing.
int32_t points_locked(ProgressState& state, const std::string& key) {
    if (key.empty()) return count_points(state.guest_tracks, state.guest_slots, false);
    static const SlotMasks zeros;
    auto slots = state.profile_slots.find(key);
    TrackMasks tracks{};
    for (const GameProfile& profile : state.game_profiles) {
        if (profile.key == key) {
            tracks = profile.tracks;
            break;
        }
    }
    return count_points(tracks, slots == state.profile_slots.end() ? zeros : slots->second, false);
}

} // namespace

int32_t UnlockEntry::resolve_index() const {
    if (mod_id == nullptr) return index;
    if (kind == car) return carmods::mod_car_index(mod_id, model);
    return track_select::mod_track_entry(mod_id, model);
}

int32_t UnlockEntry::display_track() const { return display_entry >= 0 ? display_entry : resolve_index(); }

bool UnlockEntry::available() const {
    if (mod_id != nullptr) {
        int32_t resolved = resolve_index();
        if (resolved < 0) return false;
        return kind == track || cars::car_available(uint32_t(resolved));
    }
    switch (kind) {
    case part:
        return cars::pellix_source_cars_on();
    case track:
        if (index >= first_game_track_entry && index <= last_first_game_track_entry) return track1::tracks_enabled();
        return index < game_track_entries || trackpellix::content_available();
    case car:
        return cars::car_available(uint32_t(index));
    }
    return false;
}

const UnlockEntry* UnlockEntry::previous_level() const {
    if (kind != part || index < 1 || index >= first_tire_part - 1) return nullptr;
    for (const UnlockEntry& entry : unlock_catalog) {
        if (entry.kind == part && entry.resolve_index() == index - 1) return &entry;
    }
    return nullptr;
}

int32_t count_points(const TrackMasks& tracks, const SlotMasks& slots, bool installed_only) {
    int32_t points = 0;
    for (uint32_t t = 0; t < game_track_count; t++) {
        uint32_t mask = tracks[t];
        uint32_t cans = t == track2 ? ((uint32_t(slots.masks[extra_slot_first + t]) << 16) | mask) & track2_cans
                                    : mask & game_cans;
        points += popcount(mask & game_keys) + 2 * popcount(cans);
    }
    for (uint32_t slot = 0; slot < first_coin_slot; slot++) {
        points += popcount(slots.masks[slot] & collectible_bits(int32_t(slot), installed_only));
    }
    points += popcount(slots.masks[key_slot_ps1] & collectible_bits(int32_t(key_slot_ps1), installed_only));
    for (uint32_t slot = first_coin_slot; slot <= last_coin_slot; slot++) {
        points += popcount(slots.masks[slot] & silver_coins) + 2 * popcount(slots.masks[slot] & gold_coins);
    }
    return points;
}

int32_t points_found(const Progress& progress) {
    std::lock_guard lock(progress_mutex());
    return points_locked(progress_state(), progress.key);
}

int32_t points_possible() {
    TrackMasks tracks;
    tracks.fill(0xFFFF);
    SlotMasks slots;
    slots.masks.fill(0xFFFF);
    return count_points(tracks, slots, true);
}

int32_t points_spent(const UnlockSet& unlocks) {
    int32_t spent = 0;
    for (const UnlockEntry& entry : unlock_catalog) {
        if (unlocks.contains(entry.id)) spent += entry.price;
    }
    return spent;
}

bool buy(const std::string& key, const std::string& id, int32_t price, int32_t spent) {
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    UnlockSet& unlocks = key.empty() ? state.guest_unlocks : state.profile_unlocks[key];
    if (unlocks.contains(id)) return false;
    if (points_locked(state, key) - spent < price) return false;
    unlocks.insert(id);
    if (!key.empty()) save();
    return true;
}

void reset_purchases(const std::string& key) {
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    if (key.empty()) {
        state.guest_unlocks.clear();
        return;
    }
    if (state.profile_unlocks.erase(key) > 0) save();
}

bool owns(const std::string& key, const UnlockEntry& entry) {
    std::lock_guard lock(progress_mutex());
    const UnlockSet* unlocks = find_unlocks(progress_state(), key);
    return unlocks != nullptr && unlocks->contains(entry.id);
}

bool unlock_system_enabled() { return cheats::unlock_system_on(); }

int32_t unlocks_screen_value() { return -1; }

} // namespace vessik::collectibles
