#include "zarnikinput/profiles_file.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>

#include "ozarur/platform/file_read.hpp"
#include "zarnikinput/controller_identity.hpp"
#include "zarnikinput/profiles.hpp"

namespace zarnik::input {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using zarnikinput::GameInput;
using zarnikinput::game_input_count;

// Far beyond any set of profiles a person makes.
constexpr std::size_t max_profiles_file_size = 16u << 20;

void report_skipped(const std::string& source, const std::string& what, const std::string& why) {
    std::printf("[Input] %s: skipped %s (%s)\n", source.c_str(), what.c_str(), why.c_str());
    std::fflush(stdout);
}

// A JSON number as an integer in [min, max], a fraction truncated toward zero; a boolean reads
// as 0 or 1 where allowed. Nothing for another kind or a value outside the range.
std::optional<int64_t> read_integer(const json& value, int64_t min, int64_t max, bool allow_bool = false) {
    if (allow_bool && value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number_unsigned()) {
        uint64_t v = value.get<uint64_t>();
        if (v > uint64_t(max)) return std::nullopt;
        return int64_t(v);
    }
    if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        if (v < min || v > max) return std::nullopt;
        return v;
    }
    if (value.is_number_float()) {
        double v = std::trunc(value.get<double>());
        if (!(v >= double(min) && v <= double(max))) return std::nullopt;
        return int64_t(v);
    }
    return std::nullopt;
}

constexpr int64_t uint32_max = std::numeric_limits<uint32_t>::max();
constexpr int64_t int32_min = std::numeric_limits<int32_t>::min();
constexpr int64_t int32_max = std::numeric_limits<int32_t>::max();

// Why a binding element cannot be read, or empty when `out` holds it.
std::string read_binding(const json& element, InputField& out) {
    if (!element.is_object()) return "not an object";
    auto type = element.find("input_type");
    auto id = element.find("input_id");
    if (type == element.end()) return "no \"input_type\"";
    if (id == element.end()) return "no \"input_id\"";
    std::optional<int64_t> type_value = read_integer(*type, 0, uint32_max);
    if (!type_value) return "\"input_type\" is not a number in range";
    std::optional<int64_t> id_value = read_integer(*id, int32_min, int32_max, true);
    if (!id_value) return "\"input_id\" is not a number in range";
    out = {InputType(uint32_t(*type_value)), int32_t(*id_value)};
    return {};
}

// Why a "guid" object cannot be read, or empty when `out` holds the identity.
std::string read_controller_guid(const json& guid, ControllerGuid& out) {
    auto serial = guid.find("serial");
    if (serial == guid.end()) return "no \"serial\"";
    if (!serial->is_string()) return "\"serial\" is not a string";
    out.serial = serial->get<std::string>();
    const std::pair<const char*, uint32_t*> numbers[] = {
        {"vendor", &out.vendor}, {"product", &out.product}, {"version", &out.version}, {"crc16", &out.crc16}};
    for (auto [name, field] : numbers) {
        auto member = guid.find(name);
        if (member == guid.end()) return std::string("no \"") + name + "\"";
        std::optional<int64_t> value = read_integer(*member, 0, uint32_max);
        if (!value) return std::string("\"") + name + "\" is not a number in range";
        *field = uint32_t(*value);
    }
    out.hash = hash_controller_guid(out.vendor, out.product, out.version, out.crc16);
    return {};
}

// Why a profile entry is of the wrong kind, or empty.
std::string check_profile_entry(const json& entry) {
    if (!entry.is_object()) return "not an object";
    for (const char* name : {"key", "name"}) {
        auto member = entry.find(name);
        if (member != entry.end() && !member->is_string()) return std::string("\"") + name + "\" is not a string";
    }
    auto custom = entry.find("custom");
    if (custom != entry.end() && !custom->is_boolean()) return "\"custom\" is not a boolean";
    return {};
}

std::string string_member(const json& entry, const char* name) {
    auto member = entry.find(name);
    return member != entry.end() ? member->get<std::string>() : std::string();
}

void read_profiles(const json& profiles, const std::string& source) {
    std::size_t position = 0;
    for (const json& entry : profiles) {
        std::size_t index = position++;
        if (std::string why = check_profile_entry(entry); !why.empty()) {
            report_skipped(source, "profile " + std::to_string(index), why);
            continue;
        }
        std::string key = string_member(entry, "key");
        std::string name = string_member(entry, "name");
        auto device_member = entry.find("device");
        if (key.empty() || name.empty() || device_member == entry.end()) {
            continue;
        }
        InputDevice device = InputDevice::Controller;  // any device other than "Keyboard"
        if (device_member->is_string() && device_member->get<std::string>() == "Keyboard") {
            device = InputDevice::Keyboard;
        }
        bool custom = entry.contains("custom") && entry["custom"].get<bool>();
        int32_t profile = add_input_profile(key, name, device, custom);
        if (!read_profile_mappings(entry, profile, device, "mappings", source)) {
            reset_input_profile_to_defaults(profile, device);
        }
    }
}

void read_controllers(const json& controllers, const std::string& source) {
    std::size_t position = 0;
    for (const json& entry : controllers) {
        std::size_t index = position++;
        if (!entry.is_object()) continue;
        auto guid = entry.find("guid");
        auto profile_key = entry.find("profile");
        if (guid == entry.end() || !guid->is_object() || profile_key == entry.end() || !profile_key->is_string()) {
            continue;
        }
        int32_t profile = get_input_profile_index(profile_key->get<std::string>());
        if (profile < 0) continue;
        ControllerGuid identity;
        if (std::string why = read_controller_guid(*guid, identity); !why.empty()) {
            report_skipped(source, "controller " + std::to_string(index), why);
            continue;
        }
        set_controller_profile_index(identity, profile);
    }
}

// Why the text does not begin with a JSON value, or empty when `out` holds it.
std::string parse_value(std::string_view text, json& out) {
    std::istringstream stream{std::string(text)};
    try {
        stream >> out;  // one value; the rest of the stream is not examined
    } catch (const json::exception& error) {
        return error.what();
    }
    return {};
}

bool load_document(const std::optional<json>& document, const std::string& source) {
    int32_t keyboard = add_input_profile("keyboard_sp", "Keyboard (SP)", InputDevice::Keyboard, false);
    int32_t controller = add_input_profile("controller_sp", "Controller (SP)", InputDevice::Controller, false);
    set_sp_profile_indices(keyboard, controller);
    set_player_profile_index(0, keyboard, InputDevice::Keyboard);
    set_player_profile_index(0, controller, InputDevice::Controller);
    if (!document) {
        reset_input_profile_to_defaults(keyboard, InputDevice::Keyboard);
        reset_input_profile_to_defaults(controller, InputDevice::Controller);
        return false;
    }
    const json& root = *document;
    if (!root.is_object() || !root.contains("version")) {
        // The older layout: the single-player mappings only.
        if (!read_profile_mappings(root, keyboard, InputDevice::Keyboard, "keyboard", source)) {
            reset_input_profile_to_defaults(keyboard, InputDevice::Keyboard);
        }
        if (!read_profile_mappings(root, controller, InputDevice::Controller, "controller", source)) {
            reset_input_profile_to_defaults(controller, InputDevice::Controller);
        }
        return true;
    }
    auto profiles = root.find("profiles");
    if (profiles == root.end() || !profiles->is_array()) {
        return false;
    }
    read_profiles(*profiles, source);
    auto controllers = root.find("controllers");
    if (controllers == root.end() || !controllers->is_array()) {
        return false;
    }
    read_controllers(*controllers, source);
    return true;
}

} // namespace

bool read_profile_mappings(const json& value, int32_t profile, InputDevice device, const std::string& member,
                           const std::string& source) {
    if (!value.is_object()) return false;
    auto found = value.find(member);
    if (found == value.end()) return false;
    const json& mappings = *found;
    for (int32_t input = 0; input < game_input_count; input++) {
        std::string key(get_game_input_key(GameInput(input)));
        const json* bindings = nullptr;
        if (mappings.is_object()) {
            auto binding_list = mappings.find(key);
            if (binding_list != mappings.end() && binding_list->is_array()) bindings = &*binding_list;
        }
        if (bindings == nullptr) {
            const std::vector<InputField>& defaults = get_default_mapping(device, GameInput(input));
            for (std::size_t slot = 0; slot < defaults.size() && slot < 2; slot++) {
                set_input_binding(profile, GameInput(input), slot, defaults[slot]);
            }
            continue;
        }
        for (std::size_t slot = 0; slot < 2 && slot < bindings->size(); slot++) {
            InputField field;
            if (std::string why = read_binding((*bindings)[slot], field); !why.empty()) {
                report_skipped(source,
                               "binding " + std::to_string(slot) + " of " + key + " in profile \"" +
                                   get_input_profile_name(profile) + "\"",
                               why);
                continue;
            }
            set_input_binding(profile, GameInput(input), slot, field);
        }
    }
    return true;
}

bool parse_json_value(std::string_view text, json& out) { return parse_value(text, out).empty(); }

bool read_json_file(const fs::path& path, json& out) {
    auto try_read = [&out](const fs::path& file, std::string& why) {
        ozarur::platform::FileText text = ozarur::platform::read_regular_text(file, max_profiles_file_size);
        why = text ? parse_value(text.text, out) : text.error.message();
        return why.empty();
    };
    std::string why;
    if (try_read(path, why)) {
        return true;
    }
    fs::path backup = path;
    backup += ".bak";
    std::string backup_why;
    bool from_backup = try_read(backup, backup_why);
    std::printf("[Input] Couldn't read %s (%s); %s\n", path.c_str(), why.c_str(),
                from_backup ? "its backup was read instead" : "the menus use the default bindings");
    std::fflush(stdout);
    return from_backup;
}

bool load_input_profiles(const fs::path& path) {
    json document;
    std::optional<json> read;
    if (read_json_file(path, document)) read = std::move(document);
    return load_document(read, path.string());
}

bool load_input_profiles_text(std::string_view text, const std::string& source) {
    json document;
    std::optional<json> read;
    if (parse_json_value(text, document)) read = std::move(document);
    return load_document(read, source);
}

} // namespace zarnik::input
