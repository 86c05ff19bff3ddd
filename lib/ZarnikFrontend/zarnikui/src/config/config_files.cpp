// The configuration files: one JSON document per configuration, written through a temporary
// twin renamed into place (the previous file kept as ".bak") and read with fall-backs to the
// backup and then to the defaults.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <limits>

#include "ozarur/platform/file_read.hpp"
#include "zarnik/data_folder.hpp"
#include "zarnik/mods/mod_version.hpp"
#include "zarnik/safe_file.hpp"
#include "zarnikui/config/config.hpp"

namespace zarnik::config {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Far beyond any settings file; a larger one is treated as unreadable.
constexpr std::size_t max_config_file_bytes = 4u << 20;

json encode_value(const ConfigOption& option, const ConfigValue& value, bool& skip) {
    skip = false;
    switch (option.type) {
    case ConfigOptionType::Enum: {
        const auto& data = std::get<ConfigOptionEnum>(option.data);
        const uint32_t* chosen = std::get_if<uint32_t>(&value);
        for (const auto& choice : data.choices) {
            if (chosen != nullptr && choice.value == *chosen) return choice.key;
        }
        skip = true;
        return nullptr;
    }
    case ConfigOptionType::Number: {
        const auto& data = std::get<ConfigOptionNumber>(option.data);
        double number = std::get<double>(value);
        if (data.precision == 0) return truncate_to_int32(number);
        return number;
    }
    case ConfigOptionType::String:
        return std::get<std::string>(value);
    case ConfigOptionType::Bool:
        return std::get<bool>(value);
    }
    skip = true;
    return nullptr;
}

ConfigValue decode_value(const ConfigOption& option, const json& stored) {
    ConfigValue fallback = option.default_value();
    switch (option.type) {
    case ConfigOptionType::Enum:
        if (stored.is_string()) {
            const auto& text = stored.get_ref<const std::string&>();
            if (auto value = find_choice(std::get<ConfigOptionEnum>(option.data).choices, text)) return *value;
        }
        return fallback;
    case ConfigOptionType::Number: {
        // A number too large for a double (1e400) would be written back as null.
        double number = stored.is_number() ? stored.get<double>() : 0.0;
        return stored.is_number() && std::isfinite(number) ? ConfigValue(number) : fallback;
    }
    case ConfigOptionType::String:
        return stored.is_string() ? ConfigValue(stored.get<std::string>()) : fallback;
    case ConfigOptionType::Bool:
        return stored.is_boolean() ? ConfigValue(stored.get<bool>()) : fallback;
    }
    return fallback;
}

// The values a document stores, or nothing when it cannot be read member by member: the
// values (or a mod file's "storage") must be an object, or null for a configuration without
// options.
const json* stored_values(const json& document, bool is_mod_config) {
    if (is_mod_config) {
        if (!document.is_object()) return nullptr;
        auto storage = document.find("storage");
        if (storage == document.end()) return nullptr;
        return storage->is_object() || storage->is_null() ? &*storage : nullptr;
    }
    return document.is_object() || document.is_null() ? &document : nullptr;
}

struct ReadDocument {
    json document;
    bool read = false;
};

ReadDocument read_document(const fs::path& path, bool is_mod_config) {
    ReadDocument result;
    ozarur::platform::FileText file = ozarur::platform::read_regular_text(path, max_config_file_bytes);
    if (!file) {
        return result;
    }
    json document = json::parse(file.text, nullptr, false);
    if (document.is_discarded()) {
        return result;
    }
    if (stored_values(document, is_mod_config) == nullptr) {
        return result;
    }
    result.document = std::move(document);
    result.read = true;
    return result;
}

// A damaged file (or anything but a file) in the configuration's place is moved aside, so the
// defaults can be written and the player's file is still there to look at.
void keep_damaged_file(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) {
        return;
    }
    fs::path kept = zarnik::corrupt_twin(path);
    fs::remove_all(kept, ec);
    fs::rename(path, kept, ec);
    if (ec) {
        std::printf("[Config] %s could not be read and could not be moved aside: %s\n", path.c_str(),
                    ec.message().c_str());
    } else {
        std::printf("[Config] %s could not be read; it was kept as %s and the defaults are used\n", path.c_str(),
                    kept.c_str());
    }
    std::fflush(stdout);
}

} // namespace

fs::path get_config_folder(bool is_mod_config) {
    fs::path folder = zarnik::get_data_folder();
    return is_mod_config ? folder / "mod_config" : folder;
}

fs::path Config::file_path() const { return get_config_folder(is_mod_config_) / file_name_; }

json Config::values_to_json() const {
    json values;  // null until the first member
    for (const auto& option : schema_.options) {
        ConfigValue value = get_option_value(option.id);
        if (auto serializer = json_serializers_.find(option.id); serializer != json_serializers_.end()) {
            values[option.id] = serializer->second(value);
            continue;
        }
        bool skip = false;
        json encoded = encode_value(option, value, skip);
        if (!skip) {
            values[option.id] = std::move(encoded);
        }
    }
    return values;
}

json Config::to_json() const {
    json values = values_to_json();
    if (!is_mod_config_) {
        return values;
    }
    json document = json::object();
    document["mod_id"] = id_;
    document["mod_version"] = mod_version_;
    document["zarnik_version"] = zarnik::get_project_version().to_string();
    document["storage"] = std::move(values);
    return document;
}

bool Config::save(const json& document) {
    fs::path path = file_path();
    bool saved = false;
    {
        std::ofstream out = zarnik::open_output_file_with_backup(path);
        if (out.is_open()) {
            // Text that is not UTF-8 (a mod's string option, say) is written with replacement
            // characters rather than failing the save.
            out << document.dump(4, ' ', false, json::error_handler_t::replace);
            out.close();
            bool mod = is_mod_config_;
            // Only a file that reads as a configuration may become the backup: a damaged one
            // must not push out the good copy the last load fell back to.
            saved = !out.fail() &&
                    zarnik::finalize_output_file_with_backup(
                        path, [mod](const fs::path& current) { return read_document(current, mod).read; });
        }
        if (!saved) {
            std::error_code ignored;
            fs::remove(zarnik::temporary_twin(path), ignored);
        }
    }
    if (save_callback_) {
        save_callback_();
    }
    return saved;
}

bool Config::load_document(const json& document) {
    const json& values = *stored_values(document, is_mod_config_);
    for (std::size_t index = 0; index < schema_.options.size(); ++index) {
        const ConfigOption& option = schema_.options[index];
        json stored = values.is_object() ? values.value(option.id, json()) : json();
        ConfigValue value = option.default_value();
        if (!stored.is_null()) {
            auto parser = json_parsers_.find(option.id);
            if (parser != json_parsers_.end()) {
                try {
                    value = parser->second(stored);
                } catch (const std::exception&) {
                    // A parser that cannot read the stored kind leaves the default.
                }
            } else {
                value = decode_value(option, stored);
            }
        }
        current_values_[option.id] = value;
        if (requires_confirmation_) {
            pending_values_[option.id] = value;
        }
        watch(index, value);
        notify(index, value, value, OptionChangeContext::Loaded);
    }
    changed_options_.clear();
    update_all_dependents();
    change_log_.clear();
    if (load_callback_) {
        load_callback_();
    }
    return true;
}

void Config::load_defaults() {
    if (requires_confirmation_) {
        discard_pending();
    }
    if (!is_mod_config_) {
        apply_pending();
    }
    for (std::size_t index = 0; index < schema_.options.size(); ++index) {
        watch(index, get_option_value(schema_.options[index].id));
    }
    update_all_dependents();
    change_log_.clear();
}

bool parse_config_storage(Config& config, const std::function<bool(const json&)>& validator) {
    fs::path path = config.file_path();
    ReadDocument read = read_document(path, config.is_mod_config());
    if (!read.read) {
        read = read_document(zarnik::backup_twin(path), config.is_mod_config());
    }
    if (read.read) {
        if (validator && !validator(read.document)) {
            return false;
        }
        return config.load_document(read.document);
    }
    keep_damaged_file(path);
    config.load_defaults();
    return true;
}

} // namespace zarnik::config
