#include "vessik/progress/collectibles.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ozarur/game_memory.hpp"
#include "profile_keys.hpp"
#include "vessik/data_store.hpp"
#include "vessik/online/race_players.hpp"
#include "vessik/progress/player_records.hpp"

namespace vessik::collectibles {

namespace {

using nlohmann::json;

constexpr const char* store_key = "collectibles";
constexpr const char* unread_key = "collectibles_unread";

// The file's arrays, in slot order.
struct SlotGroup {
    const char* member;
    uint32_t first;
    uint32_t count;
};
constexpr SlotGroup slot_groups[] = {
    {"corvane", 0, 7}, {"pellix", 7, 6}, {"stuntpellix", 13, 4}, {"corvane_ps1", 17, 1}, {"vessik_extra", 18, 12},
};

// The race players' tables in game memory, 40 bytes per player.
constexpr uint32_t race_player_stride = 40;
constexpr uint32_t race_player_slot_byte = 0x800C2141;
constexpr uint32_t race_player_record_word = 0x800C2164;
constexpr uint32_t slot_player_table = 0x801174F0;
constexpr uint32_t usable_address_first = 0x80000000;
constexpr uint32_t usable_address_end = 0x81000000;

ProgressState& state_storage() {
    static ProgressState instance;
    return instance;
}

// Reads one profile object into the state; false when any of it could not be read.
bool read_profile(const json& element, ProgressState& state) {
    auto key_member = element.find("key");
    if (key_member == element.end() || !key_member->is_string()) return false;
    std::optional<std::string> decoded = progress::decode_key(key_member->get_ref<const std::string&>());
    if (!decoded || decoded->empty()) return false;
    const std::string& key = *decoded;
    bool complete = true;
    SlotMasks& masks = state.profile_slots[key];
    if (auto unlocks = element.find("unlocks"); unlocks != element.end()) {
        if (!unlocks->is_array()) {
            complete = false;
        } else {
            for (const json& id : *unlocks) {
                if (id.is_string()) {
                    state.profile_unlocks[key].insert(id.get<std::string>());
                } else {
                    complete = false;
                }
            }
        }
    }
    for (const SlotGroup& group : slot_groups) {
        auto values = element.find(group.member);
        if (values == element.end()) continue;
        if (!values->is_array()) {
            complete = false;
            continue;
        }
        uint32_t count = std::min<uint32_t>(group.count, uint32_t(values->size()));
        for (uint32_t j = 0; j < count; j++) {
            const json& value = (*values)[j];
            if (value.is_number_unsigned()) {
                masks.masks[group.first + j] = uint16_t(value.get<uint64_t>());
            } else {
                complete = false;
            }
        }
    }
    return complete;
}

void read_guest_unlocks(ProgressState& state) {
    const char* value = std::getenv("VESSIK_TEST_GUEST_UNLOCKS");
    if (value == nullptr) return;
    std::string_view text(value);
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view piece = text.substr(0, comma);
        if (!piece.empty()) state.guest_unlocks.insert(std::string(piece));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
}

// With the mutex held.
void load_locked() {
    ProgressState& state = state_storage();
    if (state.loaded) return;
    state.loaded = true;
    read_guest_unlocks(state);
    std::string text = data_store_get(data_store_game, store_key);
    // What could not be read would be lost at the next save: keep it aside until then.
    if (!text.empty() && !read_stored_text(text, state)) state.unread_text = text;
}

bool saved(const ProgressState& state, const std::string& key) {
    auto slots = state.profile_slots.find(key);
    auto unlocks = state.profile_unlocks.find(key);
    return (slots != state.profile_slots.end() && !slots->second.all_zero()) ||
           (unlocks != state.profile_unlocks.end() && !unlocks->second.empty());
}

const TrackMasks* game_tracks(const ProgressState& state, const std::string& key) {
    for (const GameProfile& profile : state.game_profiles) {
        if (profile.key == key) return &profile.tracks;
    }
    return nullptr;
}

bool usable_address(uint32_t address) { return address >= usable_address_first && address < usable_address_end; }

} // namespace

bool read_stored_text(const std::string& text, ProgressState& state) {
    return progress::read_profile_list(text, [&](const json& element) { return read_profile(element, state); });
}

bool SlotMasks::all_zero() const {
    return std::all_of(masks.begin(), masks.end(), [](uint16_t mask) { return mask == 0; });
}

std::mutex& progress_mutex() {
    static std::mutex mutex;
    return mutex;
}

ProgressState& progress_state() {
    load_locked();
    return state_storage();
}

void load() {
    std::lock_guard lock(progress_mutex());
    load_locked();
}

void save() {
    ProgressState& state = progress_state();
    progress::keep_unread_text(state.unread_text, store_key, unread_key);
    std::set<std::string> keys;
    for (const auto& [key, masks] : state.profile_slots) {
        if (saved(state, key)) keys.insert(key);
    }
    for (const auto& [key, unlocks] : state.profile_unlocks) {
        if (saved(state, key)) keys.insert(key);
    }
    json profiles = json::array();
    static const SlotMasks zeros;
    for (const std::string& key : keys) {
        auto found = state.profile_slots.find(key);
        const SlotMasks& masks = found == state.profile_slots.end() ? zeros : found->second;
        json profile = {{"name", progress::readable_name(key)}, {"key", progress::encode_key(key)}};
        for (const SlotGroup& group : slot_groups) {
            json values = json::array();
            for (uint32_t j = 0; j < group.count; j++) values.push_back(masks.masks[group.first + j]);
            profile[group.member] = std::move(values);
        }
        auto unlocks = state.profile_unlocks.find(key);
        if (unlocks != state.profile_unlocks.end() && !unlocks->second.empty()) {
            profile["unlocks"] = json(unlocks->second);
        }
        profiles.push_back(std::move(profile));
    }
    json value = {{"version", 1}, {"profiles", std::move(profiles)}};
    data_store_set(data_store_game, store_key, value.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string get_progress(uint8_t* rdram, int32_t player) {
    if (player < 0) return {};
    uint32_t n = uint32_t(player);
    uint32_t record = ozarur::game_word(rdram, race_player_record_word + race_player_stride * n);
    int32_t first_local = online::first_local_race_player();
    if (first_local < 0) {
        uint32_t slot = ozarur::game_byte(rdram, race_player_slot_byte + race_player_stride * n);
        if (slot >= progress::player_record_slots || ozarur::game_half(rdram, slot_player_table + 2 * slot) == 0xFFFF ||
            !usable_address(record)) {
            return {};
        }
        return progress::player_name_at(rdram, record);
    }
    if (player < first_local || player >= first_local + online::race_player_count() || !usable_address(record) ||
        (ozarur::game_byte(rdram, record + 1) & 1) == 0) {
        return {};
    }
    return progress::player_name_at(rdram, record);
}

Progress make_progress(const std::string& key, const TrackMasks& tracks, const SlotMasks& masks) {
    Progress progress;
    progress.key = key;
    for (uint32_t t = 0; t < game_track_count; t++) {
        progress.tracks[t] = tracks[t] + uint32_t(masks.masks[extra_slot_first + t]) * 65536;
    }
    std::copy_n(masks.masks.begin(), progress_slot_count, progress.slots.begin());
    return progress;
}

Progress player_progress(uint8_t* rdram, int32_t player) {
    std::string key = get_progress(rdram, player);
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    if (key.empty()) return make_progress(key, state.guest_tracks, state.guest_slots);
    const TrackMasks* tracks = game_tracks(state, key);
    return make_progress(key, tracks ? *tracks : TrackMasks{}, state.profile_slots[key]);
}

std::vector<Progress> list_progress() {
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    std::vector<Progress> list;
    static const SlotMasks zeros;
    for (const GameProfile& profile : state.game_profiles) {
        auto found = state.profile_slots.find(profile.key);
        list.push_back(make_progress(profile.key, profile.tracks, found == state.profile_slots.end() ? zeros : found->second));
    }
    for (const auto& [key, masks] : state.profile_slots) {
        if (!masks.all_zero() && game_tracks(state, key) == nullptr) list.push_back(make_progress(key, {}, masks));
    }
    list.push_back(make_progress({}, state.guest_tracks, state.guest_slots));
    return list;
}

uint16_t slot_bits(const Progress& progress, int32_t slot) {
    return slot >= 0 && uint32_t(slot) < progress_slot_count ? progress.slots[size_t(slot)] : 0;
}

UnlockSet owned_unlocks(const Progress& progress) {
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    if (progress.key.empty()) return state.guest_unlocks;
    auto found = state.profile_unlocks.find(progress.key);
    return found == state.profile_unlocks.end() ? UnlockSet{} : found->second;
}

bool track2_extra_found(const std::string& key, bool any) {
    constexpr uint32_t slot = extra_slot_first + 2;
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    auto found_in = [&](const SlotMasks& masks) { return (masks.masks[slot] & 1) != 0; };
    if (any) {
        return found_in(state.guest_slots) ||
               std::any_of(state.profile_slots.begin(), state.profile_slots.end(),
                           [&](const auto& entry) { return found_in(entry.second); });
    }
    if (key.empty()) return found_in(state.guest_slots);
    auto found = state.profile_slots.find(key);
    return found != state.profile_slots.end() && found_in(found->second);
}

void set_profile_slots(const std::string& key, const SlotMasks& masks) {
    std::lock_guard lock(progress_mutex());
    progress_state().profile_slots[key] = masks;
}

void set_profile_unlocks(const std::string& key, const UnlockSet& unlocks) {
    std::lock_guard lock(progress_mutex());
    progress_state().profile_unlocks[key] = unlocks;
}

bool has_profile(const std::string& key) {
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    return state.profile_slots.contains(key) || state.profile_unlocks.contains(key);
}

void reset_for_tests() {
    std::lock_guard lock(progress_mutex());
    state_storage() = ProgressState{};
}

void reset_slot(uint8_t* rdram, uint32_t slot) {
    if (slot >= progress::player_record_slots) {
        return;
    }
    std::string name = progress::player_record_name(rdram, slot);
    if (name.empty()) {
        return;
    }
    std::lock_guard lock(progress_mutex());
    ProgressState& state = progress_state();
    bool held = state.profile_slots.erase(name) + state.profile_unlocks.erase(name) > 0;
    if (held) save();
}

} // namespace vessik::collectibles
