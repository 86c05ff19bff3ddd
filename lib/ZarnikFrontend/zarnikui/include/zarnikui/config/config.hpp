#pragma once
// A configuration: an ordered list of typed options (its schema), the current value of each,
// optionally pending values that wait for an apply, one change callback per option, run-time
// presentation state with a log of its changes for the option pages, and its JSON file.
//
// Settings pages and mods build one (adders, callbacks, rules, parsers), load it once
// (parse_config_storage), then read and change values by option id. A configuration has no
// lock: its owner orders every use, and each callback runs on the thread that made the change.
// Values that other threads read go through value watchers, which every store into the current
// values runs (a watcher keeps an atomic copy; the getters of the built-in tabs do this).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zarnik::config {

// One option value. The index of the alternative is the option's type: 0 none (an id that
// names no option), 1 enum (the chosen choice's value), 2 number, 3 string, 4 bool.
using ConfigValue = std::variant<std::monostate, uint32_t, double, std::string, bool>;

enum class ConfigOptionType : int32_t { Enum = 1, Number = 2, String = 3, Bool = 4 };

struct EnumChoice {
    uint32_t value = 0;
    std::string key;   // written to the configuration file for this choice
    std::string name;  // the label shown
    bool operator==(const EnumChoice&) const = default;
};

struct ConfigOptionEnum {
    std::vector<EnumChoice> choices;
    uint32_t default_value = 0;
};

// The value of the choice whose key is `key` in any ASCII letter case: stored files and mod
// manifests both name choices that way.
std::optional<uint32_t> find_choice(const std::vector<EnumChoice>& choices, const std::string& key);

// Toward zero, saturating: a value outside the 32-bit range (or NaN) has no integer of its own.
int32_t truncate_to_int32(double value);
struct ConfigOptionNumber {
    double min = 0, max = 0, step = 0;
    int32_t precision = 0;  // 0 also stores the value as an integer
    bool percent = false;
    double default_value = 0;
};
struct ConfigOptionString {
    std::string default_value;
};
struct ConfigOptionBool {
    bool default_value = false;
};

struct ConfigOption {
    std::string id;
    std::string name;
    std::string description;
    bool hidden = false;  // always hidden, whatever the run-time state says
    ConfigOptionType type = ConfigOptionType::Bool;
    std::variant<ConfigOptionEnum, ConfigOptionNumber, ConfigOptionString, ConfigOptionBool> data;

    ConfigValue default_value() const;
};

// Rules of the form: option D is disabled (or hidden) while option S holds one of the values.
struct OptionDependencies {
    std::unordered_map<std::size_t, std::unordered_set<std::size_t>> dependents_by_source;
    std::unordered_map<std::size_t, std::vector<ConfigValue>> values_by_dependent;
    void add(std::size_t dependent, std::size_t source, std::vector<ConfigValue> values);
};

struct ConfigSchema {
    std::vector<ConfigOption> options;  // registration order; the position is the option index
    std::unordered_map<std::string, std::size_t> options_by_id;
    OptionDependencies disabled_dependencies;
    OptionDependencies hidden_dependencies;
};

// What changed about an option, for the pages that show it.
enum class OptionStateChangeKind : int32_t {
    Disabled = 0,
    Hidden = 1,
    Description = 2,
    EnumValuesDisabled = 3,
    Value = 4,  // changed from outside the option's row
    SchemaDescription = 5,
};
struct OptionStateChange {
    uint64_t option_index = 0;
    std::vector<OptionStateChangeKind> kinds;  // in the order recorded, repeats included
};

// Why a change callback runs.
enum class OptionChangeContext : int32_t { Loaded = 0, Pending = 1, Applied = 2 };

using OptionChangeCallback = std::function<void(ConfigValue new_value, ConfigValue old_value, OptionChangeContext)>;
using OptionJsonParser = std::function<ConfigValue(const nlohmann::json& stored)>;
using OptionJsonSerializer = std::function<nlohmann::json(const ConfigValue& value)>;
// Sees every new current value of its option (added, stored, applied, loaded).
using OptionValueWatcher = std::function<void(const ConfigValue& value)>;

class Config {
public:
    Config(std::string name, std::string id, bool requires_confirmation);
    // A mod's configuration: named "Mod Config", id set later with set_id.
    Config();

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    const std::string& file_name() const { return file_name_; }
    bool is_mod_config() const { return is_mod_config_; }
    bool requires_confirmation() const { return requires_confirmation_; }
    void set_id(const std::string& id);
    void set_mod_version(const std::string& version) { mod_version_ = version; }
    const std::string& mod_version() const { return mod_version_; }

    // ---- Schema. Adding makes the option's default its current value; no callback runs. ----
    void add_option(ConfigOption option);
    void add_enum_option(const std::string& id, const std::string& name, const std::string& description,
                         std::vector<EnumChoice> choices, uint32_t default_value, bool hidden);
    void add_number_option(const std::string& id, const std::string& name, const std::string& description, double min,
                           double max, double step, int32_t precision, bool percent, double default_value, bool hidden);
    // 0 to 100, step 1, precision 0, shown as a percentage.
    void add_percent_option(const std::string& id, const std::string& name, const std::string& description,
                            double default_value, bool hidden);
    void add_string_option(const std::string& id, const std::string& name, const std::string& description,
                           const std::string& default_value, bool hidden);
    void add_bool_option(const std::string& id, const std::string& name, const std::string& description,
                         bool default_value, bool hidden);
    const ConfigSchema& get_config_schema() const { return schema_; }
    // Throws std::out_of_range "Option index out of range: <index>".
    const ConfigOption& get_option(std::size_t index) const;
    // Throws std::out_of_range "Option ID not found: <id>".
    ConfigOption& get_option_by_id(const std::string& id);
    bool has_option(const std::string& id) const { return schema_.options_by_id.contains(id); }

    // Rules for the option pages, first evaluated at the load. Every id-taking setter below
    // throws std::out_of_range "Option ID not found: <id>" for an id that names no option.
    void add_option_disabled_dependency(const std::string& id, const std::string& source_id,
                                        std::vector<ConfigValue> values);
    void add_option_hidden_dependency(const std::string& id, const std::string& source_id,
                                      std::vector<ConfigValue> values);

    // ---- Values ----
    // An id that names no option reads as none; a missing entry as the default.
    ConfigValue get_option_value(const std::string& id) const;
    // Written directly: no callback, no watcher, no dependency update, no log entry.
    std::unordered_map<std::string, ConfigValue>& current_values() { return current_values_; }
    // The pending value while confirmation is required; otherwise the option's default.
    ConfigValue get_pending_option_value(const std::string& id) const;
    // A user's change: pending when confirmation is required, else current; notifies and
    // re-evaluates the option's dependents. An id without a stored value does nothing.
    void store_option_value(const std::string& id, ConfigValue value);
    // Other code's change: as store_option_value, then logs Value so that the row refreshes.
    void set_option_value(const std::string& id, ConfigValue value);
    bool has_pending_changes() const { return !changed_options_.empty(); }
    // Pending values become current (callbacks with Applied), then the file is written;
    // returns whether it was.
    bool apply_pending();
    // Pending values return to the current ones; every option logs Value.
    void discard_pending();
    void add_option_change_callback(const std::string& id, OptionChangeCallback callback);
    // Runs at once with the current value, then with every new one.
    void add_option_value_watcher(const std::string& id, OptionValueWatcher watcher);
    void set_option_json_parser(const std::string& id, OptionJsonParser parser);
    void set_option_json_serializer(const std::string& id, OptionJsonSerializer serializer);
    // Run at the end of a load that read a stored file, and after every save attempt.
    void set_load_callback(std::function<void()> callback) { load_callback_ = std::move(callback); }
    void set_save_callback(std::function<void()> callback) { save_callback_ = std::move(callback); }

    // ---- Run-time presentation state that the option rows show ----
    void set_option_disabled(const std::string& id, bool disabled);
    bool is_option_disabled(std::size_t index) const { return disabled_options_.contains(index); }
    // Nothing for an option hidden by its schema.
    void set_option_hidden(const std::string& id, bool hidden);
    bool is_option_hidden(std::size_t index) const;
    // `choice` is a position in the option's choices. Logs even without a change.
    void set_enum_value_disabled(const std::string& id, uint32_t choice, bool disabled);
    bool is_enum_value_disabled(std::size_t index, uint32_t choice) const;
    // Logs even without a change.
    void set_option_description(const std::string& id, std::string text);
    // The run-time text only (not the schema's description); empty when none was set.
    std::string get_option_description(std::size_t index) const;
    void set_option_schema_description(const std::string& id, std::string text);

    // ---- The change log the option pages read and then empty ----
    void record_option_change(std::size_t index, OptionStateChangeKind kind);
    const std::vector<OptionStateChange>& change_log() const { return change_log_; }
    void clear_change_log() { change_log_.clear(); }

    // ---- The file (the configuration folder joined with file_name) ----
    // The file's document: the values object (null without options), wrapped in the mod header
    // for a mod's configuration.
    nlohmann::json to_json() const;
    nlohmann::json values_to_json() const;
    // Writes the document in place of the file (".bak" keeps the previous one); true when the
    // file was put in place. The save callback runs whatever the result.
    bool save(const nlohmann::json& document);
    std::filesystem::path file_path() const;

private:
    friend bool parse_config_storage(Config& config, const std::function<bool(const nlohmann::json&)>& validator);

    std::size_t index_of(const std::string& id) const;
    void notify(std::size_t index, const ConfigValue& new_value, const ConfigValue& old_value,
                OptionChangeContext context);
    void watch(std::size_t index, const ConfigValue& value);
    void update_dependents(std::size_t index);
    void update_all_dependents();
    void refresh_changed(std::size_t index);
    bool load_document(const nlohmann::json& values);
    void load_defaults();

    std::string name_;
    std::string id_;
    bool requires_confirmation_ = false;
    std::unordered_set<std::size_t> changed_options_;
    bool is_mod_config_ = false;
    std::string file_name_;
    std::string mod_version_;
    ConfigSchema schema_;
    std::unordered_map<std::string, ConfigValue> current_values_;
    std::unordered_map<std::string, ConfigValue> pending_values_;
    std::unordered_map<std::size_t, OptionChangeCallback> change_callbacks_;
    std::unordered_map<std::size_t, std::vector<OptionValueWatcher>> value_watchers_;
    std::function<void()> load_callback_;
    std::function<void()> save_callback_;
    std::vector<OptionStateChange> change_log_;
    std::unordered_set<std::size_t> disabled_options_;
    std::unordered_set<std::size_t> hidden_options_;
    std::unordered_map<std::size_t, std::string> option_descriptions_;
    std::unordered_map<std::size_t, std::unordered_set<uint32_t>> disabled_enum_values_;
    std::unordered_map<std::string, OptionJsonParser> json_parsers_;
    std::unordered_map<std::string, OptionJsonSerializer> json_serializers_;
};

// The folder of the configuration files: the data folder, or its "mod_config" folder.
std::filesystem::path get_config_folder(bool is_mod_config);

// Loads the configuration from its file, else from its ".bak". A document the validator
// (may be empty) refuses leaves the configuration alone and gives false. When neither file can
// be read, a damaged file is kept as "<name>.corrupt" and (not for a mod's configuration) the
// defaults are written. Every stored value is decoded with a fall-back to the option's default;
// each change callback then runs once with Loaded.
bool parse_config_storage(Config& config, const std::function<bool(const nlohmann::json&)>& validator);

} // namespace zarnik::config
