#pragma once
// A configuration: an ordered list of typed options (its schema) and the current value of each.
// Settings pages and mods build one, add their options, then read values back by option id.
//
// A configuration has no lock: its owner orders every use (a mod's configuration is owned by
// the mod context and read under its locks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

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
struct ConfigOptionNumber {
    double min = 0, max = 0, step = 0;
    int32_t precision = 0;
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

    // Schema. Adding makes the option's default its current value; no callback runs.
    void add_option(ConfigOption option);
    void add_enum_option(const std::string& id, const std::string& name, const std::string& description,
                         std::vector<EnumChoice> choices, uint32_t default_value, bool hidden);
    void add_number_option(const std::string& id, const std::string& name, const std::string& description, double min,
                           double max, double step, int32_t precision, bool percent, double default_value, bool hidden);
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

    // Rules recorded for the option pages; both ids must name options (else std::out_of_range).
    void add_option_disabled_dependency(const std::string& id, const std::string& source_id,
                                        std::vector<ConfigValue> values);
    void add_option_hidden_dependency(const std::string& id, const std::string& source_id,
                                      std::vector<ConfigValue> values);

    // Values. An id that names no option reads as none.
    ConfigValue get_option_value(const std::string& id) const;
    // Written directly: no callback, no dependency update.
    std::unordered_map<std::string, ConfigValue>& current_values() { return current_values_; }
    // The pending value while confirmation is required; otherwise (no pending value) the
    // option's default. An id that names no option reads as none.
    ConfigValue get_pending_option_value(const std::string& id) const;
    // A user's change: pending when confirmation is required, else current. An id that names no
    // option throws std::out_of_range.
    void store_option_value(const std::string& id, ConfigValue value);

    // Run-time presentation state that the option rows show (ids must name options, else
    // std::out_of_range; an option hidden by its schema stays hidden).
    void set_option_disabled(const std::string& id, bool disabled);
    bool is_option_disabled(std::size_t index) const { return disabled_options_.contains(index); }
    void set_option_hidden(const std::string& id, bool hidden);
    bool is_option_hidden(std::size_t index) const;
    void set_enum_value_disabled(const std::string& id, uint32_t choice, bool disabled);
    bool is_enum_value_disabled(std::size_t index, uint32_t choice) const;
    void set_option_description(const std::string& id, std::string text);
    // The run-time text only (not the schema's description); empty when none was set.
    std::string get_option_description(std::size_t index) const;

private:
    std::size_t index_of(const std::string& id) const;

    std::string name_;
    std::string id_;
    bool requires_confirmation_ = false;
    bool is_mod_config_ = false;
    std::string file_name_;
    std::string mod_version_;
    ConfigSchema schema_;
    std::unordered_map<std::string, ConfigValue> current_values_;
    std::unordered_map<std::string, ConfigValue> pending_values_;
    std::unordered_set<std::size_t> disabled_options_;
    std::unordered_set<std::size_t> hidden_options_;
    std::unordered_map<std::size_t, std::unordered_set<uint32_t>> disabled_enum_values_;
    std::unordered_map<std::size_t, std::string> option_descriptions_;
};

} // namespace zarnik::config
