// The records of the players in the game's record slots, copied into the records block in the
// game's own layout, and the changes the game makes there taken back into the store.
#include "ozarur/game_memory.hpp"
#include "vessik/progress/player_records.hpp"
#include "vessik/progress/records.hpp"
#include "vessik/progress/records_hooks.hpp"

namespace vessik::progress {

namespace {

constexpr uint32_t custom_forward = custom_track_number - 1;
constexpr uint32_t custom_backward = custom_track_number - 1 + added_track_count;

uint32_t slot_area(const RecordsState& state, uint32_t slot) { return state.block + record_slot_area_size * slot; }

// 70 zero entries with the custom track's from the store, when it holds them for the key.
RecordEntries fresh_entries(const RecordsState& state, const std::string& key, const std::string& custom_name) {
    RecordEntries entries{};
    if (custom_name.empty()) return entries;
    auto held = state.custom.find(key);
    if (held == state.custom.end()) return entries;
    auto track = held->second.find(custom_name);
    if (track == held->second.end()) return entries;
    entries[custom_forward] = track->second[0];
    entries[custom_backward] = track->second[1];
    return entries;
}

} // namespace

void records_read_slot(uint8_t* rdram, uint32_t slot, RecordEntries& entries) {
    uint32_t area = slot_area(records_state(), slot);
    for (uint32_t k = 0; k < record_entries_per_profile; k++) {
        for (uint32_t i = 0; i < 32; i++) entries[k].stats[i] = ozarur::game_byte(rdram, area + 32 * k + i);
        for (uint32_t i = 0; i < 10; i++) entries[k].times[i] = ozarur::game_half(rdram, area + record_slot_times + 20 * k + 2 * i);
    }
}

void records_write_slot(uint8_t* rdram, uint32_t slot, const RecordEntries& entries) {
    uint32_t area = slot_area(records_state(), slot);
    for (uint32_t k = 0; k < record_entries_per_profile; k++) {
        for (uint32_t i = 0; i < 32; i++) ozarur::game_byte(rdram, area + 32 * k + i) = entries[k].stats[i];
        for (uint32_t i = 0; i < 10; i++) ozarur::game_half(rdram, area + record_slot_times + 20 * k + 2 * i) = entries[k].times[i];
    }
}

void records_sync_slot(uint8_t* rdram, uint32_t slot) {
    RecordsState& state = records_state();
    if (state.block == 0 || slot >= record_slot_count) return;
    std::string name = player_record_name(rdram, slot);
    if (state.slot_loaded[slot] && state.slot_key[slot] == name) return;
    records_flush_slot(rdram, slot);
    auto found = state.profiles.find(name);
    RecordEntries entries = found != state.profiles.end() ? found->second : fresh_entries(state, name, state.custom_current);
    records_write_slot(rdram, slot, entries);
    state.slot_key[slot] = name;
    state.slot_copy[slot] = entries;
    state.slot_loaded[slot] = true;
}

void records_flush_slot(uint8_t* rdram, uint32_t slot) {
    RecordsState& state = records_state();
    if (state.block == 0 || !state.slot_loaded[slot]) return;
    RecordEntries entries;
    records_read_slot(rdram, slot, entries);
    if (entries == state.slot_copy[slot]) return;
    state.profiles[state.slot_key[slot]] = entries;
    state.slot_copy[slot] = entries;
    state.save_pending = true;
    // Other slots of the same player see the change unless they have changes of their own.
    for (uint32_t other = 0; other < record_slot_count; other++) {
        if (other == slot || !state.slot_loaded[other] || state.slot_key[other] != state.slot_key[slot]) continue;
        RecordEntries held;
        records_read_slot(rdram, other, held);
        if (held != state.slot_copy[other]) continue;
        records_write_slot(rdram, other, entries);
        state.slot_copy[other] = entries;
    }
}

void records_flush(uint8_t* rdram) {
    RecordsState& state = records_state();
    if (!state.changed) return;
    state.changed = false;
    for (uint32_t slot = 0; slot < record_slot_count; slot++) records_flush_slot(rdram, slot);
    if (state.save_pending) records_save();
}

void records_switch_custom_track(uint8_t* rdram, const std::string& name) {
    RecordsState& state = records_state();
    if (name.empty() || name == state.custom_current) return;
    for (uint32_t slot = 0; slot < record_slot_count; slot++) records_flush_slot(rdram, slot);
    records_keep_custom(state);
    for (auto& [key, entries] : state.profiles) {
        RecordEntries fresh = fresh_entries(state, key, name);
        entries[custom_forward] = fresh[custom_forward];
        entries[custom_backward] = fresh[custom_backward];
    }
    if (state.block != 0) {
        for (uint32_t slot = 0; slot < record_slot_count; slot++) {
            if (!state.slot_loaded[slot]) continue;
            auto found = state.profiles.find(state.slot_key[slot]);
            RecordEntries entries = found != state.profiles.end() ? found->second : fresh_entries(state, state.slot_key[slot], name);
            records_write_slot(rdram, slot, entries);
            state.slot_copy[slot] = entries;
        }
    }
    records_switch_custom_lists(state, name);
    state.custom_current = name;
}

} // namespace vessik::progress

void records_reset_slot(uint8_t* rdram, uint32_t slot) {
    using namespace vessik::progress;
    if (slot >= player_record_slots) return;
    std::lock_guard lock(records_mutex());
    // The stored records only: a slot area exists only once a hook has taken the block.
    records_load(nullptr);
    // Read before the game wipes the record, so this is the name being deleted.
    std::string name = player_record_name(rdram, slot);
    RecordsState& state = records_state();
    for (uint32_t other = 0; other < record_slot_count; other++) {
        if (!state.slot_loaded[other] || state.slot_key[other] != name) continue;
        state.slot_copy[other] = RecordEntries{};
        if (state.block != 0) records_write_slot(rdram, other, state.slot_copy[other]);
    }
    bool erased = state.profiles.erase(name) + state.custom.erase(name) > 0;
    if (erased) records_save();
}
