// The records of added tracks in document 0 of the data store: reading, with what could not be
// read kept aside, and writing.
#include "vessik/progress/records.hpp"

#include <cstdio>
#include <cstring>
#include <set>

#include <nlohmann/json.hpp>

#include "ozarur/game_memory.hpp"
#include "profile_keys.hpp"
#include "vessik/data_store.hpp"
#include "zarnik/game_heap.hpp"

namespace vessik::progress {

namespace {

using nlohmann::json;

constexpr const char* store_key = "records";
constexpr const char* unread_key = "records_unread";
constexpr size_t stats_text_length = 64;
constexpr uint32_t obstacle_number = 14;
constexpr uint32_t first_stunt_number = 16;
constexpr uint32_t first_corvane_number = 7;
constexpr uint32_t first_brimlow_number = 20;

// The number a course object names, 0 for none.
uint32_t course_number(const json& course) {
    const json& track = course["track"];
    if (track.is_string()) {
        const std::string& text = track.get_ref<const std::string&>();
        if (text == "obstacle") return obstacle_number;
        if (text.size() == 6 && text.compare(0, 5, "stunt") == 0 && text[5] >= '1' && text[5] <= '4') {
            return first_stunt_number - 1 + uint32_t(text[5] - '0');
        }
        return 0;
    }
    if (!track.is_number_integer()) return 0;
    int64_t n = track.get<int64_t>();
    auto game = course.find("game");
    std::string game_name = game != course.end() && game->is_string() ? game->get<std::string>() : "";
    if (game_name == "corvane") return n >= 1 && n <= 7 ? uint32_t(n) + first_corvane_number - 1 : 0;
    if (game_name == "brimlow") return n >= 1 && n <= 16 ? uint32_t(n) + first_brimlow_number - 1 : 0;
    return n >= 1 && n <= 6 ? uint32_t(n) : 0;
}

void name_course(json& course, uint32_t number) {
    if (number == obstacle_number) {
        course["track"] = "obstacle";
    } else if (number >= first_stunt_number && number < first_brimlow_number) {
        course["track"] = "stunt" + std::to_string(number - first_stunt_number + 1);
    } else if (number >= first_brimlow_number) {
        course["track"] = number - first_brimlow_number + 1;
        course["game"] = "brimlow";
    } else if (number >= first_corvane_number) {
        course["track"] = number - first_corvane_number + 1;
        course["game"] = "corvane";
    } else {
        course["track"] = number;
    }
}

// Reads one profile element into the state; false when any of it could not be read.
bool read_profile(const json& element, RecordsState& state) {
    auto key_member = element.find("key");
    auto courses = element.find("courses");
    if (key_member == element.end() || !key_member->is_string() || courses == element.end()) return false;
    std::optional<std::string> key = decode_key(key_member->get_ref<const std::string&>());
    if (!key) return false;
    RecordEntries& entries = state.profiles[*key];
    if (!courses->is_array()) return false;
    bool complete = true;
    for (const json& course : *courses) {
        if (!course.is_object() || (!course.contains("track") && !course.contains("mod"))) {
            complete = false;
            continue;
        }
        bool backward = false;
        if (auto direction = course.find("backward"); direction != course.end()) {
            // Anything but a boolean reads as forward, and is kept aside.
            if (direction->is_boolean()) {
                backward = direction->get<bool>();
            } else {
                complete = false;
            }
        }
        if (auto mod = course.find("mod"); mod != course.end() && mod->is_string()) {
            CustomEntries& custom = state.custom[*key][mod->get<std::string>()];
            complete = course_from_json(course, custom[backward ? 1 : 0]) && complete;
            continue;
        }
        uint32_t number = course_number(course);
        if (number == 0) {
            complete = false;
            continue;
        }
        complete = course_from_json(course, entries[(number - 1) + added_track_count * (backward ? 1 : 0)]) && complete;
    }
    return complete;
}

} // namespace

std::mutex& records_mutex() {
    static std::mutex mutex;
    return mutex;
}

RecordsState& records_state() {
    static RecordsState state;
    return state;
}

void records_keep_custom(RecordsState& state) {
    if (state.custom_current.empty()) return;
    for (const auto& [key, entries] : state.profiles) {
        const RecordEntry& forward = entries[custom_track_number - 1];
        const RecordEntry& backward = entries[custom_track_number - 1 + added_track_count];
        auto held = state.custom.find(key);
        bool known = held != state.custom.end() && held->second.contains(state.custom_current);
        if (!forward.empty() || !backward.empty() || known) state.custom[key][state.custom_current] = {forward, backward};
    }
}

void records_reset_for_tests() {
    std::lock_guard lock(records_mutex());
    records_state() = RecordsState{};
}

void records_forget_game_memory() {
    std::lock_guard lock(records_mutex());
    RecordsState& state = records_state();
    state.block = 0;
    state.block_refused = false;
    state.slot_loaded = {};
    state.slot_key = {};
    state.swapped_track = 0;
    state.nesting = 0;
}

std::string format_game_time(uint16_t time) {
    char text[16];
    std::snprintf(text, sizeof text, "%u:%02u.%02u", unsigned(time >> 13), unsigned((time >> 7) & 63), unsigned(time & 127));
    return text;
}

uint16_t parse_game_time(const std::string& text) {
    uint32_t parts[3] = {};
    size_t at = 0;
    const char separators[3] = {':', '.', 0};
    for (int part = 0; part < 3; part++) {
        size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') parts[part] = parts[part] * 10 + uint32_t(text[at++] - '0');
        if (at == first) return 0;
        if (separators[part] != 0) {
            if (at >= text.size() || text[at] != separators[part]) return 0;
            at++;
        }
    }
    if (at != text.size()) return 0;
    return uint16_t((parts[0] << 13) | ((parts[1] << 7) & 0x1FFF) | (parts[2] & 0x7F));
}

json course_to_json(const RecordEntry& entry) {
    auto times = [&](int first) {
        json list = json::array();
        for (int i = first; i < first + 5; i++) list.push_back(entry.times[i] == 0 ? json(nullptr) : json(format_game_time(entry.times[i])));
        return list;
    };
    std::string stats = encode_key(std::string(reinterpret_cast<const char*>(entry.stats), sizeof entry.stats));
    return {{"race", times(0)}, {"lap", times(5)}, {"stats", stats}};
}

bool course_from_json(const json& course, RecordEntry& entry) {
    bool complete = true;
    if (auto stats = course.find("stats"); stats != course.end()) {
        const std::string* text = stats->is_string() ? &stats->get_ref<const std::string&>() : nullptr;
        if (text == nullptr || text->size() != stats_text_length) {
            complete = false;
        } else {
            for (size_t i = 0; i < sizeof entry.stats; i++) {
                int high = hex_digit((*text)[2 * i]), low = hex_digit((*text)[2 * i + 1]);
                if (high < 0 || low < 0) {
                    complete = false;
                    break;
                }
                entry.stats[i] = uint8_t(high * 16 + low);
            }
        }
    }
    for (auto [member, first] : {std::pair{"race", 0}, {"lap", 5}}) {
        auto times = course.find(member);
        if (times == course.end()) continue;
        if (!times->is_array()) {
            complete = false;
            continue;
        }
        for (size_t i = 0; i < 5 && i < times->size(); i++) {
            const json& time = (*times)[i];
            uint16_t value = time.is_string() ? parse_game_time(time.get<std::string>()) : 0;
            complete = complete && (time.is_null() || value != 0);
            entry.times[first + i] = value;
        }
    }
    return complete;
}

bool records_read_text(const std::string& text, RecordsState& state) {
    return read_profile_list(text, [&](const json& element) { return read_profile(element, state); });
}

void records_load(uint8_t* rdram) {
    RecordsState& state = records_state();
    if (!state.loaded) {
        state.loaded = true;
        std::string text = data_store_get(data_store_game, store_key);
        // What could not be read would be lost at the next save: keep it aside until then.
        if (!text.empty() && !records_read_text(text, state)) state.unread_text = text;
    }
    if (state.block == 0 && rdram != nullptr) {
        state.block = zarnik::game_heap_alloc_address(rdram, records_block_size);
        if (state.block == 0) {
            // Without the block the game's own records stay in use: pointing the game at
            // address 0 would overwrite low game memory.
            if (!state.block_refused) std::fprintf(stderr, "[Progress] No game memory for the records of added tracks; the game's own records stay in use\n");
            state.block_refused = true;
            return;
        }
        for (uint32_t i = 0; i < records_block_size; i++) ozarur::game_byte(rdram, state.block + i) = 0;
    }
}

void records_save() {
    RecordsState& state = records_state();
    keep_unread_text(state.unread_text, store_key, unread_key);
    records_keep_custom(state);
    std::set<std::string> keys;
    for (const auto& entry : state.profiles) keys.insert(entry.first);
    for (const auto& entry : state.custom) keys.insert(entry.first);
    json profiles = json::array();
    for (const std::string& key : keys) {
        json courses = json::array();
        if (auto found = state.profiles.find(key); found != state.profiles.end()) {
            for (uint32_t i = 0; i < record_entries_per_profile; i++) {
                uint32_t number = i % added_track_count + 1;
                if (found->second[i].empty() || number == custom_track_number) continue;
                json course = course_to_json(found->second[i]);
                name_course(course, number);
                course["backward"] = i >= added_track_count;
                courses.push_back(std::move(course));
            }
        }
        if (auto found = state.custom.find(key); found != state.custom.end()) {
            for (const auto& [name, entries] : found->second) {
                for (int direction = 0; direction < 2; direction++) {
                    if (entries[size_t(direction)].empty()) continue;
                    json course = course_to_json(entries[size_t(direction)]);
                    course["mod"] = name;
                    course["backward"] = direction == 1;
                    courses.push_back(std::move(course));
                }
            }
        }
        if (courses.empty()) continue;
        profiles.push_back({{"name", readable_name(key)}, {"key", encode_key(key)}, {"courses", std::move(courses)}});
    }
    json value = {{"profiles", std::move(profiles)}, {"version", 1}};
    if (data_store_set(data_store_game, store_key, value.dump(-1, ' ', false, json::error_handler_t::replace))) {
        state.save_pending = false;
    }
}

} // namespace vessik::progress
