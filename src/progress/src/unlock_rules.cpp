// Which cars, tracks and parts are open: the purchases of the race players' profiles with the
// Unlock System on, the games' own rules with it off, and the cheats page's overrides.
#include <algorithm>
#include <bit>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "vessik/cars/car_registry.hpp"
#include "vessik/online/race_players.hpp"
#include "vessik/options/unlock_settings.hpp"
#include "vessik/progress/unlocks.hpp"

namespace vessik::collectibles {

namespace {

// The car select's car list of player p: car k at byte car_lists + p + 2k, count at half p.
constexpr uint32_t car_lists = 0x80222000;
constexpr uint32_t car_list_counts = 0x803CB398;
constexpr uint32_t human_player_count = 0x8010C3E2;
constexpr int32_t max_race_players = 4;
constexpr int32_t first_badge_entry = 12;
constexpr int32_t first_tire_part = 100;
constexpr int32_t highest_fixed_level = 2;

// The sequel's coin totals of one profile: silver and gold on its tracks and its stunt arenas.
struct CoinTotals {
    int ts = 0, tg = 0, as = 0, ag = 0;
};

CoinTotals coin_totals(const Progress& progress) {
    CoinTotals totals;
    for (uint32_t slot = 7; slot <= 12; slot++) {
        totals.ts += std::popcount(uint32_t(progress.slots[slot] & 0x00FF));
        totals.tg += std::popcount(uint32_t(progress.slots[slot] & 0xFF00));
    }
    for (uint32_t slot = 13; slot <= 16; slot++) {
        totals.as += std::popcount(uint32_t(progress.slots[slot] & 0x00FF));
        totals.ag += std::popcount(uint32_t(progress.slots[slot] & 0xFF00));
    }
    return totals;
}

// The sequel's own rules for its cars 29..35 (every other car is open).
bool pellix_car_earned(uint32_t car, const CoinTotals& c) {
    switch (car) {
    case 29: return c.ts == 48;
    case 30: return c.tg >= 24;
    case 31: return c.tg >= 36;
    case 32: return c.as == 32;
    case 33: return c.ag >= 16;
    case 34: return c.ag >= 24;
    case 35: return c.ts == 48 && c.tg == 48 && c.as == 32 && c.ag == 32;
    default: return true;
    }
}

const UnlockEntry* entry_resolving_to(UnlockKind kind, int32_t index) {
    if (index < 0) return nullptr;
    for (const UnlockEntry& entry : unlock_catalog) {
        if (entry.kind == kind && entry.resolve_index() == index) return &entry;
    }
    return nullptr;
}

bool unlock_rules_apply() { return cheats::unlock_system_on() && !cheats::unlock_all_parts_on(); }

bool car_owned(const std::string& key, uint32_t car) {
    for (const UnlockEntry& entry : unlock_catalog) {
        if (entry.kind == UnlockKind::car && entry.resolve_index() == int32_t(car)) return owns(key, entry);
    }
    return true;
}

std::vector<uint32_t> game_car_list(uint8_t* rdram, int32_t player) {
    uint32_t count = std::min<uint32_t>(ozarur::game_half(rdram, car_list_counts + 2 * uint32_t(player)), cars::car_id_count);
    std::vector<uint32_t> list;
    for (uint32_t k = 0; k < count; k++) list.push_back(ozarur::game_byte(rdram, car_lists + uint32_t(player) + 2 * k));
    return list;
}

void write_car_list(uint8_t* rdram, int32_t player, const std::vector<uint32_t>& list) {
    uint32_t count = std::min<uint32_t>(uint32_t(list.size()), cars::car_id_count);
    for (uint32_t k = 0; k < count; k++) ozarur::game_byte(rdram, car_lists + uint32_t(player) + 2 * k) = uint8_t(list[k]);
    ozarur::game_half(rdram, car_list_counts + 2 * uint32_t(player)) = uint16_t(count);
}

// Steps shared by both track rules: the override, and the answer with the Unlock System off.
std::optional<bool> track_rule_without_owner(int32_t entry, bool base, const UnlockEntry*& named) {
    if (cheats::unlock_all_tracks_on()) return true;
    named = entry_resolving_to(UnlockKind::track, entry);
    if (cheats::unlock_system_on()) {
        if (named == nullptr) return base;
        return std::nullopt;
    }
    return base || entry >= 11 || named == nullptr;
}

} // namespace

void car_list_hook(uint8_t* rdram, int32_t player) {
    std::vector<uint32_t> list;
    if (unlocks_screen_value() >= 0) {
        for (const UnlockEntry& entry : unlock_catalog) {
            if (entry.kind == UnlockKind::car && entry.available()) list.push_back(uint32_t(entry.resolve_index()));
        }
        write_car_list(rdram, player, list);
        return;
    }
    if (!cheats::unlock_all_parts_on() && online::first_local_race_player() < 0) {
        cars::clamp_engine_levels(rdram, player, part_level_unlocked);
        cars::clamp_tires(rdram, player, part_unlocked);
    }
    if (cheats::unlock_all_cars_on()) return;
    if (cheats::unlock_system_on()) {
        std::string key = get_progress(rdram, player);
        for (uint32_t car : cars::car_select_order()) {
            if (cars::car_available(car) && car_owned(key, car)) list.push_back(car);
        }
    } else {
        CoinTotals totals = coin_totals(player_progress(rdram, player));
        for (uint32_t car : game_car_list(rdram, player)) {
            if (pellix_car_earned(car, totals)) list.push_back(car);
        }
    }
    write_car_list(rdram, player, list);
}

bool track_unlocked(uint8_t* rdram, int32_t entry, bool base) {
    const UnlockEntry* named = nullptr;
    if (std::optional<bool> answer = track_rule_without_owner(entry, base, named)) return *answer;
    int32_t players = std::clamp<int32_t>(int16_t(ozarur::game_half(rdram, human_player_count)), 1, max_race_players);
    for (int32_t player = 0; player < players; player++) {
        if (owns(get_progress(rdram, player), *named)) return true;
    }
    return false;
}

bool track_unlocked_for(const std::string& key, int32_t entry, bool base) {
    const UnlockEntry* named = nullptr;
    if (std::optional<bool> answer = track_rule_without_owner(entry, base, named)) return *answer;
    return owns(key, *named);
}

bool part_level_unlocked(uint8_t* rdram, int32_t player, int32_t level) {
    if (level <= highest_fixed_level || !unlock_rules_apply()) return true;
    const UnlockEntry* entry = entry_resolving_to(UnlockKind::part, level);
    return entry == nullptr || owns(get_progress(rdram, player), *entry);
}

bool part_unlocked(uint8_t* rdram, int32_t player, int32_t tire) {
    if (!unlock_rules_apply()) return true;
    const UnlockEntry* entry = entry_resolving_to(UnlockKind::part, tire + first_tire_part);
    return entry == nullptr || owns(get_progress(rdram, player), *entry);
}

bool track_badge(uint8_t* rdram, int32_t player, int32_t entry, bool alternate, int32_t& out) {
    out = 0;
    if (entry < first_badge_entry) return false;
    if (cheats::unlock_system_on()) return true;
    constexpr int32_t complete = 12, half = 3, complete_alternate = 4;
    Progress progress = player_progress(rdram, player);
    if (entry >= 18 && entry <= 24) {
        static constexpr int key_counts[7] = {6, 7, 8, 8, 8, 8, 8};
        int n = key_counts[entry - 18];
        int found = std::popcount(uint32_t(progress.slots[size_t(entry - 18)]) & ((1u << n) - 1));
        if (found == n) {
            out = alternate ? complete_alternate : complete;
        } else if (2 * found >= n) {
            out = alternate ? 0 : half;
        }
        return true;
    }
    int32_t slot = entry <= 17 ? entry - 5 : (entry >= 25 && entry <= 28) ? entry - 12 : -1;
    if (slot >= 0 && progress.slots[size_t(slot)] == 0xFFFF) out = alternate ? complete_alternate : complete;
    return true;
}

} // namespace vessik::collectibles
