// Control profiles: the store of steering and rumble settings per save profile, under
// "control_profiles" of the players document, with the first defaults from "general.json".
#include "vessik/input/control_profiles.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "vessik/data_store.hpp"
#include "vessik/input/ports.hpp"
#include "vessik/progress/collectibles.hpp"
#include "zarnik/data_folder.hpp"

using nlohmann::json;

namespace vessik::input {

namespace {

constexpr const char* profiles_store_key = "control_profiles";
constexpr const char* steering_names[] = {"Original", "Balanced", "Linear"};
constexpr const char* reverse_names[] = {"Gear", "Hold"};
constexpr const char* rumble_names[] = {"Automatic", "Original", "Directional"};

struct ProfileStore {
    std::mutex mutex;
    ProfileSettings defaults;
    std::map<std::string, ProfileSettings> profiles;
    std::array<std::string, 4> port_profile_names;
    std::string edited_profile;
    bool has_edited_profile = false;
};

ProfileStore& store() {
    static ProfileStore* s = new ProfileStore();
    return *s;
}

struct NumberField {
    const char* key;
    float ProfileSettings::*field;
    float low;
    float high;
};
constexpr NumberField number_fields[] = {
    {"deadzone", &ProfileSettings::deadzone, 0, 100},
    {"rumble_strength", &ProfileSettings::rumble_strength, 0, 100},
    {"crash_strength", &ProfileSettings::crash_strength, 0, 100},
    {"screech_strength", &ProfileSettings::screech_strength, 0, 100},
    {"grind_strength", &ProfileSettings::grind_strength, 0, 100},
    {"far_side_cut", &ProfileSettings::far_side_cut, 0, 100},
    {"screech_chatter", &ProfileSettings::screech_chatter, 2, 30},
    {"grind_roughness", &ProfileSettings::grind_roughness, 0, 100},
    {"thump_hz", &ProfileSettings::thump_hz, 30, 300},
    {"buzz_hz", &ProfileSettings::buzz_hz, 30, 300},
    {"grind_hz", &ProfileSettings::grind_hz, 30, 300},
};

template <std::size_t N>
void read_enum(const json& object, const char* key, const char* const (&names)[N], int32_t& field) {
    if (!object.is_object()) return;
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return;
    const std::string& text = found->get_ref<const std::string&>();
    for (std::size_t i = 0; i < N; i++) {
        if (text == names[i]) field = int32_t(i);
    }
}

template <std::size_t N>
const char* enum_name(const char* const (&names)[N], int32_t value) {
    return value >= 0 && std::size_t(value) < N ? names[value] : names[0];
}

void read_number(const json& object, const char* key, float low, float high, float& field) {
    auto found = object.find(key);
    if (found != object.end() && found->is_number()) field = std::clamp(found->get<float>(), low, high);
}

// With the store's mutex held.
void save_locked(ProfileStore& s) {
    json profiles = json::array();
    for (const auto& [name, settings] : s.profiles) {
        // The name is for people reading the file: bytes that are not UTF-8 come out as U+FFFD
        // when the text is written; "key" keeps them exactly.
        profiles.push_back({{"name", name}, {"key", encode_profile_key(name)}, {"settings", write_profile_settings(settings)}});
    }
    json root = {{"version", 1}, {"defaults", write_profile_settings(s.defaults)}, {"profiles", std::move(profiles)}};
    if (s.has_edited_profile) root["edited"] = encode_profile_key(s.edited_profile);
    data_store_set(data_store_players, profiles_store_key, root.dump(-1, ' ', false, json::error_handler_t::replace));
}

ProfileSettings first_defaults() {
    ProfileSettings settings;
    json general;
    if (!read_json_object_file(zarnik::get_data_folder() / "general.json", general)) return settings;
    read_steering_response(general, "steering_response", settings.steering);
    read_reverse_control(general, "reverse_control", settings.reverse);
    read_number(general, "joystick_deadzone", 0, 100, settings.deadzone);
    read_number(general, "rumble_strength", 0, 100, settings.rumble_strength);
    read_rumble_mode(general, settings.rumble_mode);
    if (settings.rumble_mode == int32_t(RumbleMode::directional)) settings.rumble_mode = 0;
    return settings;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

float ProfileSettings::steering_exponent() const {
    switch (steering) {
    case 1: return 0.55f;
    case 2: return 1.0f / 3.0f;
    default: return 1.0f;
    }
}

void read_steering_response(const json& object, const char* key, int32_t& field) { read_enum(object, key, steering_names, field); }
void read_reverse_control(const json& object, const char* key, int32_t& field) { read_enum(object, key, reverse_names, field); }
void read_rumble_mode(const json& object, int32_t& field) { read_enum(object, "rumble_mode", rumble_names, field); }

ProfileSettings read_profile_settings(const json& value, const ProfileSettings& base) {
    ProfileSettings settings = base;
    if (value.is_object()) {
        read_steering_response(value, "steering", settings.steering);
        read_reverse_control(value, "reverse", settings.reverse);
        read_rumble_mode(value, settings.rumble_mode);
        for (const NumberField& f : number_fields) read_number(value, f.key, f.low, f.high, settings.*f.field);
    }
    if (settings.rumble_mode == int32_t(RumbleMode::directional)) settings.rumble_mode = 0;
    return settings;
}

json write_profile_settings(const ProfileSettings& settings) {
    json out = {
        {"steering", enum_name(steering_names, settings.steering)},
        {"reverse", enum_name(reverse_names, settings.reverse)},
        {"rumble_mode", enum_name(rumble_names, settings.rumble_mode)},
    };
    for (const NumberField& f : number_fields) out[f.key] = double(settings.*f.field);
    return out;
}

std::string encode_profile_key(const std::string& name) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : name) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

bool decode_profile_key(const std::string& hex, std::string& name) {
    name.clear();
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        int high = hex_digit(hex[i]);
        int low = hex_digit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        name += char(high * 16 + low);
    }
    return hex.size() % 2 == 0 || hex_digit(hex.back()) >= 0;
}

void load_profiles_file() {
    ProfileStore& s = store();
    std::lock_guard lock(s.mutex);
    std::string text = data_store_get(data_store_players, profiles_store_key);
    json root = text.empty() ? json() : json::parse(text, nullptr, false);
    if (!root.is_object()) {
        s.defaults = first_defaults();
        s.profiles.clear();
        save_locked(s);
        return;
    }
    s.defaults = root.contains("defaults") ? read_profile_settings(root["defaults"], ProfileSettings{}) : ProfileSettings{};
    s.profiles.clear();
    if (auto list = root.find("profiles"); list != root.end() && list->is_array()) {
        for (const json& element : *list) {
            if (!element.is_object() || !element.contains("settings")) continue;
            auto key = element.find("key");
            std::string name;
            if (key == element.end() || !key->is_string() || !decode_profile_key(key->get<std::string>(), name)) continue;
            s.profiles[name] = read_profile_settings(element["settings"], s.defaults);
        }
    }
    auto edited = root.find("edited");
    std::string name;
    s.has_edited_profile = edited != root.end() && edited->is_string() && decode_profile_key(edited->get<std::string>(), name);
    s.edited_profile = s.has_edited_profile ? name : std::string();
}

ProfileSettings get_profile_settings(const std::string& name) {
    std::lock_guard lock(store().mutex);
    auto found = store().profiles.find(name);
    return found != store().profiles.end() ? found->second : store().defaults;
}

void set_profile_settings(const std::string& name, const ProfileSettings& settings) {
    std::lock_guard lock(store().mutex);
    store().profiles[name] = settings;
    save_locked(store());
}

bool get_edited_profile(std::string& name) {
    std::lock_guard lock(store().mutex);
    name = store().edited_profile;
    return store().has_edited_profile;
}

void set_edited_profile(const std::string& name) {
    std::lock_guard lock(store().mutex);
    ProfileStore& s = store();
    if (s.has_edited_profile && s.edited_profile == name) return;
    s.has_edited_profile = true;
    s.edited_profile = name;
    save_locked(s);
}

int32_t get_default_steering() {
    std::lock_guard lock(store().mutex);
    return store().defaults.steering;
}

void set_default_steering(int32_t steering) {
    std::lock_guard lock(store().mutex);
    if (store().defaults.steering == steering) return;
    store().defaults.steering = steering;
    save_locked(store());
}

void refresh_port_profiles(uint8_t* rdram) {
    std::array<std::string, 4> names;
    for (int port = 0; port < 4; port++) {
        int32_t player = get_port_player(port);
        if (player >= 0 && rdram != nullptr) names[port] = vessik::collectibles::get_progress(rdram, player);
    }
    std::lock_guard lock(store().mutex);
    for (int port = 0; port < 4; port++) {
        if (get_port_player(port) >= 0) store().port_profile_names[port] = names[port];
    }
}

ProfileSettings get_port_settings(uint32_t port) {
    std::lock_guard lock(store().mutex);
    ProfileStore& s = store();
    static const std::string empty;
    const std::string& name = port < 4 ? s.port_profile_names[port] : empty;
    auto found = s.profiles.find(name);
    return found != s.profiles.end() ? found->second : s.defaults;
}

std::string get_port_profile_name(uint32_t port) {
    if (port > 3) return {};
    std::lock_guard lock(store().mutex);
    return store().port_profile_names[port];
}

std::vector<std::string> list_profile_names() {
    std::vector<std::string> names;
    auto add = [&names](const std::string& name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (const vessik::collectibles::Progress& progress : vessik::collectibles::list_progress()) add(progress.key);
    {
        std::lock_guard lock(store().mutex);
        for (const auto& entry : store().profiles) add(entry.first);
    }
    names.emplace_back();
    return names;
}

void reset_profiles_for_tests() {
    std::lock_guard lock(store().mutex);
    ProfileStore& s = store();
    s.defaults = {};
    s.profiles.clear();
    s.port_profile_names = {};
    s.edited_profile.clear();
    s.has_edited_profile = false;
}

} // namespace vessik::input
