// The records hooks in the race code: the game's records routines for track 2 and 11 redirected
// to the records of the added track raced.
#include "vessik/progress/records_hooks.hpp"

#include <algorithm>
#include <cstring>

#include "ozarur/game_memory.hpp"
#include "vessik/content/corvane_tracks.hpp"
#include "vessik/content/rompellix.hpp"
#include "vessik/progress/player_records.hpp"
#include "vessik/tracks/track_content.hpp"

namespace vessik::progress {

namespace {

namespace reg = ozarur::reg;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;

constexpr uint32_t race_track = 0x8010C3F0;
constexpr uint32_t race_backward = 0x80119848;
constexpr uint32_t added_tracks_place = 2;
constexpr uint32_t stunt_arenas_place = 11;
constexpr uint32_t first_stunt_number = 16;
constexpr uint32_t obstacle_number = 14;

// The all-players stats records of the host courses.
constexpr uint32_t track2_stats_forward = 0x800C1E14;
constexpr uint32_t track2_stats_backward = 0x800C1F94;
constexpr uint32_t track11_stats_forward = 0x800C1F34;
constexpr uint32_t track11_stats_backward = 0x800C20B4;
// Offsets in a player record: the host courses' stats records, and the five best times.
constexpr uint32_t player_track2_stats[2] = {560, 912};
constexpr uint32_t player_track11_stats[2] = {816, 1200};
constexpr uint32_t player_track2_times[4] = {76, 186, 296, 406};  // race fwd, race bwd, lap fwd, lap bwd

// The game's all-players lists; its stored names.
constexpr uint32_t all_players_lists = 0x800D2160;
constexpr uint32_t list_kind_stride = 396;
constexpr uint32_t list_size = 18;
constexpr uint32_t host_course[2] = {2, 13};
constexpr uint32_t stored_names = 0x800D2630;
constexpr uint32_t stored_name_size = 13;
constexpr uint32_t stored_name_count = 20;
constexpr uint32_t stored_name_halves = 0x800D3AF8;
constexpr uint8_t first_stored_who = 20;
constexpr uint8_t empty_who = 255;

constexpr uint32_t track2_reference_time[2] = {0x8001CF44, 0x8001CF74};
constexpr float fallback_reference_time = 90.0f;
constexpr float longest_reference_time = 479.0f;
constexpr uint32_t pellix_reference_times = 189552;
constexpr float pellix_fallback_times[2][6] = {{47, 81, 65, 97, 78, 117}, {48, 79, 76, 104, 86, 119}};
constexpr float obstacle_fallback_time = 68.0f;

// Where `address` sits in the player records: slot and offset within the record.
struct RecordPlace {
    uint32_t slot;
    uint32_t offset;
};
std::optional<RecordPlace> player_record_place(uint32_t address) {
    uint32_t offset = address - player_record_base;
    if (offset >= 4 * player_record_group_size) return std::nullopt;
    uint32_t group = offset / player_record_group_size, within = offset % player_record_group_size;
    if (within >= 5 * player_record_size) return std::nullopt;
    return RecordPlace{group * 5 + within / player_record_size, within % player_record_size};
}

uint32_t game_list_address(uint32_t direction, uint32_t kind) {
    return all_players_lists + list_kind_stride * kind + list_size * host_course[direction];
}

std::string stored_name(uint8_t* rdram, uint32_t index) {
    std::string name;
    for (uint32_t i = 0; i < stored_name_size; i++) {
        char c = char(game_byte(rdram, stored_names + stored_name_size * index + i));
        if (c == 0) break;
        name.push_back(c);
    }
    return name;
}

// Loads the store and the custom track's records before the first redirect.
void prepare(uint8_t* rdram) {
    records_load(rdram);
    records_switch_custom_track(rdram, track_mod::current_name());
}

bool backward_race(uint8_t* rdram) { return game_byte(rdram, race_backward) != 0; }

float capped_or_fallback(float seconds) { return seconds > 1.0f ? std::min(seconds, longest_reference_time) : fallback_reference_time; }

float pellix_reference_time(uint32_t index, bool backward) {
    if (auto source = rompellix::current_source()) {
        if (auto file = source->cached_file(0)) {
            size_t at = pellix_reference_times + 4 * (index + 19 * (backward ? 1 : 0));
            if (file->size() >= at + 4) {
                uint32_t bits = uint32_t((*file)[at]) << 24 | uint32_t((*file)[at + 1]) << 16 | uint32_t((*file)[at + 2]) << 8 | (*file)[at + 3];
                float value;
                std::memcpy(&value, &bits, sizeof value);
                if (value > 1.0f && value < 480.0f) return value;
            }
        }
    }
    return index == 18 ? obstacle_fallback_time : pellix_fallback_times[backward ? 1 : 0][index];
}

} // namespace

uint32_t race_added_track(uint8_t* rdram) {
    if (game_byte(rdram, race_track) != added_tracks_place) return 0;
    int32_t sequel = selected_track_game();
    if (sequel >= 1 && sequel <= 6) return uint32_t(sequel);
    if (sequel == 19) return obstacle_number;
    if (track_mod::current_slot() >= 0) return custom_track_number;
    if (int32_t corvane = track1::current_track(); corvane >= 1 && corvane <= 7) return uint32_t(corvane) + 6;
    if (int32_t brimlow_track = brimlow::current_track(); brimlow_track >= 1 && brimlow_track <= 16) return uint32_t(brimlow_track) + 19;
    return 0;
}

RecordList record_list_read(uint8_t* rdram, uint32_t address) {
    RecordList list;
    for (uint32_t i = 0; i < 5; i++) {
        list.who[i] = game_byte(rdram, address + i);
        list.time[i] = uint16_t(game_byte(rdram, address + 6 + 2 * i) << 8 | game_byte(rdram, address + 7 + 2 * i));
        if (list.who[i] >= first_stored_who && list.who[i] < first_stored_who + stored_name_count) {
            list.name[i] = stored_name(rdram, list.who[i] - first_stored_who);
        }
    }
    list.kept_byte = game_byte(rdram, address + 5);
    list.kept_half = uint16_t(game_byte(rdram, address + 16) << 8 | game_byte(rdram, address + 17));
    return list;
}

void game_name_write(uint8_t* rdram, uint32_t address, const std::string& name) {
    for (uint32_t i = 0; i < stored_name_size; i++) {
        game_byte(rdram, address + i) = i < 12 && i < name.size() ? uint8_t(name[i]) : 0;
    }
}

void record_list_write(uint8_t* rdram, uint32_t address, RecordList list) {
    for (uint32_t i = 0; i < 5; i++) {
        uint8_t who = list.who[i];
        if (who < first_stored_who || who >= first_stored_who + stored_name_count) continue;
        if (stored_name(rdram, who - first_stored_who) == list.name[i]) continue;
        list.who[i] = first_stored_who;
        if (list.name[i].empty()) continue;
        bool placed = false;
        for (uint32_t k = 0; k < stored_name_count && !placed; k++) {
            if (stored_name(rdram, k) == list.name[i]) {
                list.who[i] = uint8_t(first_stored_who + k);
                placed = true;
            }
        }
        // Stored name 0 is the game's own and never taken for a new name.
        for (uint32_t k = 1; k < stored_name_count && !placed; k++) {
            if (game_byte(rdram, stored_names + stored_name_size * k) != 0) continue;
            game_name_write(rdram, stored_names + stored_name_size * k, list.name[i]);
            game_half(rdram, stored_name_halves + 2 * k) = 0;
            list.who[i] = uint8_t(first_stored_who + k);
            placed = true;
        }
    }
    for (uint32_t i = 0; i < 5; i++) {
        game_byte(rdram, address + i) = list.who[i];
        game_byte(rdram, address + 6 + 2 * i) = uint8_t(list.time[i] >> 8);
        game_byte(rdram, address + 7 + 2 * i) = uint8_t(list.time[i]);
    }
    game_byte(rdram, address + 5) = list.kept_byte;
    game_byte(rdram, address + 16) = uint8_t(list.kept_half >> 8);
    game_byte(rdram, address + 17) = uint8_t(list.kept_half);
}

void records_swap_in(uint8_t* rdram, uint32_t number) {
    RecordsState& state = records_state();
    if (number == 0 || number > added_track_count || (number >= first_stunt_number && number < first_stunt_number + 4) ||
        state.block == 0) {
        return;
    }
    for (uint32_t direction = 0; direction < 2; direction++) {
        for (uint32_t kind = 0; kind < 2; kind++) {
            uint32_t game_list = game_list_address(direction, kind);
            state.saved_lists[direction][kind] = record_list_read(rdram, game_list);
            // The stored names' entries stay; the players in the record slots are placed anew.
            RecordList kept = state.all_players[direction][number - 1][kind];
            RecordList list;
            uint32_t count = 0;
            for (uint32_t i = 0; i < 5; i++) {
                if (kept.who[i] < first_stored_who) continue;
                list.who[count] = kept.who[i];
                list.time[count] = kept.time[i];
                list.name[count] = kept.name[i];
                count++;
            }
            list.kept_byte = kept.kept_byte;
            list.kept_half = kept.kept_half;
            for (uint32_t slot = 0; slot < record_slot_count; slot++) {
                if ((game_byte(rdram, player_record_address(slot) + 1) & 1) == 0) continue;
                records_sync_slot(rdram, slot);
                uint32_t times = state.block + record_slot_area_size * slot + record_slot_times +
                                 20 * (number - 1 + added_track_count * direction) + 10 * kind;
                for (uint32_t j = 0; j < 5; j++) {
                    uint16_t time = game_half(rdram, times + 2 * j);
                    if (time == 0) continue;
                    uint32_t at = 0;
                    while (at < 5 && list.time[at] != 0 && list.time[at] < time) at++;
                    if (at == 5) continue;
                    for (uint32_t i = 4; i > at; i--) {
                        list.who[i] = list.who[i - 1];
                        list.time[i] = list.time[i - 1];
                        list.name[i] = list.name[i - 1];
                    }
                    list.who[at] = uint8_t(slot);
                    list.time[at] = time;
                    list.name[at].clear();
                }
            }
            record_list_write(rdram, game_list, list);
        }
    }
    state.swapped_track = number;
}

void records_swap_out(uint8_t* rdram) {
    RecordsState& state = records_state();
    if (state.swapped_track == 0) return;
    for (uint32_t direction = 0; direction < 2; direction++) {
        for (uint32_t kind = 0; kind < 2; kind++) {
            uint32_t game_list = game_list_address(direction, kind);
            state.all_players[direction][state.swapped_track - 1][kind] = record_list_read(rdram, game_list);
            record_list_write(rdram, game_list, state.saved_lists[direction][kind]);
        }
    }
    state.swapped_track = 0;
}

void records_switch_custom_lists(RecordsState& state, const std::string& name) {
    auto& current = state.all_players;
    auto list = [&](uint32_t i) -> RecordList& { return current[i / 2][custom_track_number - 1][i % 2]; };
    if (!state.custom_current.empty()) {
        auto& kept = state.custom_lists[state.custom_current];
        for (uint32_t i = 0; i < 4; i++) kept[i] = list(i);
    }
    auto found = state.custom_lists.find(name);
    for (uint32_t i = 0; i < 4; i++) list(i) = found != state.custom_lists.end() ? found->second[i] : RecordList{};
}

float added_track_reference_time(uint32_t number, bool backward, bool from_records_screen) {
    if (number == custom_track_number) {
        // The records screen keeps no custom track's list of its own yet: it falls back as a
        // track without best times does.
        track_mod::TrackSettings settings;
        bool chosen = !from_records_screen && track_mod::current_settings(settings);
        float best = 0.0f;
        if (chosen) {
            for (float value : settings.best_times) {
                if (value > 1.0f && (best == 0.0f || value < best)) best = value;
            }
            if (best == 0.0f) {
                if (int32_t course = track_mod::corvane_course(settings); course > 0) best = track1::reference_time(course, backward);
            }
        }
        return capped_or_fallback(best);
    }
    if (number >= 20 && number <= 35) return capped_or_fallback(brimlow::track_length(int32_t(number - 20)));
    if (number >= 7 && number <= 13) {
        float seconds = track1::reference_time(int32_t(number - 6), backward);
        return seconds > 1.0f ? seconds : fallback_reference_time;
    }
    if (number >= 1 && number <= 6) return pellix_reference_time(number - 1, backward);
    if (number == obstacle_number) return pellix_reference_time(18, backward);
    return fallback_reference_time;
}

void records_slot_hook(uint8_t* rdram, ozarur::GameContext* context) {
    uint32_t number = race_added_track(rdram);
    if (number == 0 && game_byte(rdram, race_track) == stunt_arenas_place) {
        int32_t arena = stunt_arena_selected();
        if (arena >= 1 && arena <= 4) number = uint32_t(arena) + 15;
    }
    if (number == 0) return;
    std::lock_guard lock(records_mutex());
    prepare(rdram);
    RecordsState& state = records_state();
    if (state.block == 0) return;
    bool stunt = number >= first_stunt_number && number < first_stunt_number + 4;
    uint32_t t3 = uint32_t(context->gpr[reg::t3]);
    uint32_t entry = number - 1;
    uint32_t target = 0;
    if (t3 == (stunt ? track11_stats_forward : track2_stats_forward)) {
        target = state.block + record_guest_stats + 32 * entry;
    } else if (t3 == (stunt ? track11_stats_backward : track2_stats_backward)) {
        target = state.block + record_guest_stats + 32 * (entry + added_track_count);
    } else if (auto place = player_record_place(t3)) {
        const uint32_t* offsets = stunt ? player_track11_stats : player_track2_stats;
        for (uint32_t backward = 0; backward < 2 && target == 0; backward++) {
            if (place->offset != offsets[backward]) continue;
            records_sync_slot(rdram, place->slot);
            target = state.block + record_slot_area_size * place->slot + 32 * (entry + added_track_count * backward);
        }
    }
    if (target == 0) return;
    state.changed = true;
    ozarur::set_gpr32(*context, reg::t3, target);
}

void records_race_times_hook(uint8_t* rdram, ozarur::GameContext* context) {
    uint32_t number = race_added_track(rdram);
    if (number == 0) return;
    std::lock_guard lock(records_mutex());
    prepare(rdram);
    RecordsState& state = records_state();
    if (state.block == 0) return;
    auto place = player_record_place(uint32_t(context->gpr[reg::t3]));
    if (!place) return;
    for (uint32_t i = 0; i < 4; i++) {
        if (place->offset != player_track2_times[i]) continue;
        uint32_t backward = i % 2, lap = i / 2;
        records_sync_slot(rdram, place->slot);
        state.changed = true;
        ozarur::set_gpr32(*context, reg::t3,
                          state.block + record_slot_area_size * place->slot + record_slot_times +
                              20 * (number - 1 + added_track_count * backward) + 10 * lap);
        return;
    }
}

void records_enter_hook(uint8_t* rdram, ozarur::GameContext*) {
    std::lock_guard lock(records_mutex());
    RecordsState& state = records_state();
    int32_t before = state.nesting++;
    if (before != 0) return;
    uint32_t number = race_added_track(rdram);
    if (number == 0) return;
    prepare(rdram);
    records_swap_in(rdram, number);
}

void records_leave_hook(uint8_t* rdram, ozarur::GameContext*) {
    std::lock_guard lock(records_mutex());
    RecordsState& state = records_state();
    if (state.nesting == 0) return;
    if (state.nesting-- != 1) return;
    if (state.swapped_track != 0) records_swap_out(rdram);
    records_flush(rdram);
}

void records_reference_time_hook(uint8_t* rdram, ozarur::GameContext* context) {
    uint32_t number = race_added_track(rdram);
    if (number == 0) return;
    bool backward = backward_race(rdram);
    float shift = added_track_reference_time(number, backward, false) - game_float(rdram, track2_reference_time[backward ? 1 : 0]);
    context->fpr[20].fl += shift;
}

} // namespace vessik::progress
