#include "zarnik/mods/mod_manifest.hpp"

#include <algorithm>

#include "manifest_sections.hpp"

namespace zarnik::mods {

using nlohmann::json;

namespace {

bool is_id_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_id_char(char c) { return is_id_start(c) || (c >= '0' && c <= '9'); }

// A dependency names a mod by its id, or every mod ("*"), or the mod itself (".").
bool valid_dependency_id(const std::string& id) { return id == "*" || id == "." || is_plain_mod_id(id); }

ModOpenError fail(ModOpenError error, std::string& error_param, const std::string& param) {
    error_param = param;
    return error;
}

// Reads the manifest's keys in their fixed order, collecting the notes. After a file that is
// not a JSON object the reader runs on an empty object with its notes muted, so such a file
// gives exactly one note.
class ManifestReader {
public:
    ManifestReader(const json& root, ModManifest& manifest, std::string& error_param, bool notes_muted)
        : root_(root), manifest_(manifest), error_param_(error_param), notes_muted_(notes_muted) {}

    ModOpenError read(config::Config* config) {
        using enum ModOpenError;
        std::vector<std::string> game_id(1);
        text_with_fallback("game_id", game_id[0], "", "this game");
        manifest_.game_ids = std::move(game_id);
        text_with_fallback("id", manifest_.mod_id, "", "the file name");
        // The id names the mod's configuration and save files: nothing that leads elsewhere.
        if (!manifest_.mod_id.empty() && !is_plain_mod_id(manifest_.mod_id)) {
            return fail(invalid_manifest_schema, error_param_, "id");
        }
        std::string id_description = manifest_.mod_id.empty() ? "the mod id" : "\"" + manifest_.mod_id + "\"";
        text_with_fallback("display_name", manifest_.display_name, manifest_.mod_id, id_description);
        if (!optional_text("description", manifest_.description) ||
            !optional_text("short_description", manifest_.short_description)) {
            return incorrect_manifest_field_type;
        }
        version_with_fallback("version", manifest_.version);
        read_authors();
        version_with_fallback("minimum_zarnik_version", manifest_.minimum_zarnik_version);
        if (!optional_flag("enabled_by_default", manifest_.enabled_by_default) ||
            !optional_flag("custom_gamemode", manifest_.custom_gamemode)) {
            return incorrect_manifest_field_type;
        }
        for (auto [key, optional] : {std::pair{"dependencies", false}, std::pair{"optional_dependencies", true}}) {
            if (ModOpenError error = read_dependencies(key, optional); error != good) return error;
        }
        if (ModOpenError error = read_native_libraries(); error != good) return error;
        return read_config_schema(root_, config, error_param_);
    }

private:
    const json* find(const char* key) const {
        auto it = root_.find(key);
        return it == root_.end() ? nullptr : &*it;
    }
    void note(std::string text) {
        if (!notes_muted_) manifest_.notes.push_back(std::move(text));
    }
    static std::string quoted(const char* key) { return std::string("\"") + key + "\""; }

    // A string whose absence or wrong type is a note; `fallback_description` names the
    // fallback in the note.
    void text_with_fallback(const char* key, std::string& out, const std::string& fallback,
                            const std::string& fallback_description) {
        const json* value = find(key);
        if (value != nullptr && value->is_string()) {
            out = value->get<std::string>();
            return;
        }
        out = fallback;
        if (value == nullptr) {
            note("mod.json is missing " + quoted(key) + ", using " + fallback_description);
        } else {
            note(quoted(key) + " in mod.json should be a string, not " + value->type_name() + ", using " +
                 fallback_description);
        }
    }

    void version_with_fallback(const char* key, Version& out) {
        out = Version{};
        const json* value = find(key);
        if (value == nullptr) {
            note("mod.json is missing " + quoted(key) + ", using 0.0.0");
        } else if (!value->is_string()) {
            note(quoted(key) + " in mod.json should be a version string like \"1.0.0\", using 0.0.0");
        } else if (!parse_version(value->get<std::string>(), out)) {
            note(quoted(key) + " in mod.json is \"" + value->get<std::string>() +
                 "\", not a version like \"1.0.0\", using 0.0.0");
        }
    }

    void read_authors() {
        const json* value = find("authors");
        manifest_.authors = {"Unknown"};
        if (value == nullptr) {
            note("mod.json is missing \"authors\", using \"Unknown\"");
        } else if (value->is_string()) {
            manifest_.authors = {value->get<std::string>()};
            note("\"authors\" in mod.json should be a list like [\"Name\"]");
        } else if (value->is_array() && !value->empty() &&
                   std::all_of(value->begin(), value->end(), [](const json& e) { return e.is_string(); })) {
            manifest_.authors = value->get<std::vector<std::string>>();
        } else {
            note("\"authors\" in mod.json should be a list of names like [\"Name\"], using \"Unknown\"");
        }
    }

    bool optional_text(const char* key, std::string& out) {
        const json* value = find(key);
        if (value == nullptr) return true;
        if (!value->is_string()) {
            error_param_ = key;
            return false;
        }
        out = value->get<std::string>();
        return true;
    }

    bool optional_flag(const char* key, bool& out) {
        const json* value = find(key);
        if (value == nullptr) return true;
        if (!value->is_boolean()) {
            error_param_ = key;
            return false;
        }
        out = value->get<bool>();
        return true;
    }

    ModOpenError read_dependencies(const char* key, bool optional) {
        const json* list = find(key);
        if (list == nullptr) return ModOpenError::good;
        if (!list->is_array() || !std::all_of(list->begin(), list->end(), [](const json& e) { return e.is_string(); })) {
            return fail(ModOpenError::incorrect_manifest_field_type, error_param_, key);
        }
        for (const json& entry : *list) {
            auto dependency = parse_dependency(entry.get<std::string>());
            if (!dependency) {
                return fail(ModOpenError::invalid_dependency_string, error_param_, entry.get<std::string>());
            }
            dependency->optional = optional;
            manifest_.dependencies_by_id.try_emplace(dependency->mod_id, manifest_.dependencies.size());
            manifest_.dependencies.push_back(std::move(*dependency));
        }
        return ModOpenError::good;
    }

    // Members come in the JSON library's key order, which is sorted by bytes.
    ModOpenError read_native_libraries() {
        const json* libraries = find("native_libraries");
        if (libraries == nullptr) return ModOpenError::good;
        if (!libraries->is_object()) {
            return fail(ModOpenError::incorrect_manifest_field_type, error_param_, "native_libraries");
        }
        for (const auto& [name, exports] : libraries->items()) {
            if (!exports.is_array() ||
                !std::all_of(exports.begin(), exports.end(), [](const json& e) { return e.is_string(); })) {
                return fail(ModOpenError::incorrect_manifest_field_type, error_param_, "native_libraries");
            }
            manifest_.native_libraries.push_back({name, exports.get<std::vector<std::string>>()});
        }
        return ModOpenError::good;
    }

    const json& root_;
    ModManifest& manifest_;
    std::string& error_param_;
    bool notes_muted_;
};

} // namespace

bool is_plain_mod_id(const std::string& id) {
    return !id.empty() && is_id_start(id[0]) && std::all_of(id.begin() + 1, id.end(), is_id_char);
}

std::optional<Dependency> parse_dependency(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::size_t colon = text.find(':');
    Dependency dependency{text.substr(0, colon), {}, false};
    if (!valid_dependency_id(dependency.mod_id)) return std::nullopt;
    if (colon != std::string::npos && !parse_version(std::string_view(text).substr(colon + 1), dependency.version)) {
        return std::nullopt;
    }
    return dependency;
}

ModOpenError parse_manifest(ModManifest& manifest, std::span<const uint8_t> bytes, std::string& error_param,
                            config::Config* config) {
    manifest.notes.clear();
    json root = json::parse(bytes.begin(), bytes.end(), nullptr, false, false);
    std::string first_note;
    if (root.is_discarded()) {
        first_note = "mod.json isn't valid JSON, so none of it was read";
    } else if (!root.is_object()) {
        first_note = std::string("mod.json should hold an object ({ ... }), not ") + root.type_name() +
                     ", so none of it was read";
    }
    if (!first_note.empty()) {
        manifest.notes.push_back(std::move(first_note));
        root = json::object();
    }
    return ManifestReader(root, manifest, error_param, manifest.notes.size() == 1).read(config);
}

bool mod_config_storage_accepted(const json& saved, const std::string& mod_id) {
    if (!saved.is_object()) return false;
    auto id = saved.find("mod_id");
    auto storage = saved.find("storage");
    return id != saved.end() && id->is_string() && id->get<std::string>() == mod_id && storage != saved.end() &&
           storage->is_object();
}

bool parse_mod_config_storage(const std::string& mod_id, config::Config& config) {
    return config::parse_config_storage(config,
                                        [&mod_id](const json& saved) { return mod_config_storage_accepted(saved, mod_id); });
}

} // namespace zarnik::mods
