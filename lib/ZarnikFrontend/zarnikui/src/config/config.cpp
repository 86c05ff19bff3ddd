#include "zarnikui/config/config.hpp"

#include <stdexcept>

namespace zarnik::config {

ConfigValue ConfigOption::default_value() const {
    return std::visit([](const auto& type_data) -> ConfigValue { return type_data.default_value; }, data);
}

void OptionDependencies::add(std::size_t dependent, std::size_t source, std::vector<ConfigValue> values) {
    dependents_by_source[source].insert(dependent);
    // A second rule for the same dependent replaces its values but keeps the first source too.
    values_by_dependent[dependent] = std::move(values);
}

Config::Config(std::string name, std::string id, bool requires_confirmation)
    : name_(std::move(name)), requires_confirmation_(requires_confirmation) {
    set_id(id);
}

Config::Config() : name_("Mod Config"), is_mod_config_(true) { set_id(""); }

void Config::set_id(const std::string& id) {
    id_ = id;
    file_name_ = id + ".json";
}

void Config::add_option(ConfigOption option) {
    std::size_t index = schema_.options.size();
    ConfigValue value = option.default_value();
    std::string id = option.id;
    schema_.options.push_back(std::move(option));
    schema_.options_by_id[id] = index;
    current_values_[id] = value;
    if (requires_confirmation_) {
        pending_values_[id] = value;
    }
}

void Config::add_enum_option(const std::string& id, const std::string& name, const std::string& description,
                             std::vector<EnumChoice> choices, uint32_t default_value, bool hidden) {
    add_option({id, name, description, hidden, ConfigOptionType::Enum,
                ConfigOptionEnum{std::move(choices), default_value}});
}

void Config::add_number_option(const std::string& id, const std::string& name, const std::string& description,
                               double min, double max, double step, int32_t precision, bool percent,
                               double default_value, bool hidden) {
    add_option({id, name, description, hidden, ConfigOptionType::Number,
                ConfigOptionNumber{min, max, step, precision, percent, default_value}});
}

void Config::add_string_option(const std::string& id, const std::string& name, const std::string& description,
                               const std::string& default_value, bool hidden) {
    add_option({id, name, description, hidden, ConfigOptionType::String, ConfigOptionString{default_value}});
}

void Config::add_bool_option(const std::string& id, const std::string& name, const std::string& description,
                             bool default_value, bool hidden) {
    add_option({id, name, description, hidden, ConfigOptionType::Bool, ConfigOptionBool{default_value}});
}

const ConfigOption& Config::get_option(std::size_t index) const {
    if (index >= schema_.options.size()) {
        throw std::out_of_range("Option index out of range: " + std::to_string(index));
    }
    return schema_.options[index];
}

std::size_t Config::index_of(const std::string& id) const {
    auto it = schema_.options_by_id.find(id);
    if (it == schema_.options_by_id.end()) {
        throw std::out_of_range("Option ID not found: " + id);
    }
    return it->second;
}

ConfigOption& Config::get_option_by_id(const std::string& id) { return schema_.options[index_of(id)]; }

void Config::add_option_disabled_dependency(const std::string& id, const std::string& source_id,
                                            std::vector<ConfigValue> values) {
    schema_.disabled_dependencies.add(index_of(id), index_of(source_id), std::move(values));
}

void Config::add_option_hidden_dependency(const std::string& id, const std::string& source_id,
                                          std::vector<ConfigValue> values) {
    schema_.hidden_dependencies.add(index_of(id), index_of(source_id), std::move(values));
}

ConfigValue Config::get_option_value(const std::string& id) const {
    auto option = schema_.options_by_id.find(id);
    if (option == schema_.options_by_id.end()) {
        return std::monostate{};
    }
    auto it = current_values_.find(id);
    return it != current_values_.end() ? it->second : schema_.options[option->second].default_value();
}

ConfigValue Config::get_pending_option_value(const std::string& id) const {
    auto option = schema_.options_by_id.find(id);
    if (option == schema_.options_by_id.end()) {
        return std::monostate{};
    }
    auto it = pending_values_.find(id);
    return it != pending_values_.end() ? it->second : schema_.options[option->second].default_value();
}

void Config::store_option_value(const std::string& id, ConfigValue value) {
    index_of(id);
    (requires_confirmation_ ? pending_values_ : current_values_)[id] = std::move(value);
}

void Config::set_option_disabled(const std::string& id, bool disabled) {
    std::size_t index = index_of(id);
    if (disabled) {
        disabled_options_.insert(index);
    } else {
        disabled_options_.erase(index);
    }
}

void Config::set_option_hidden(const std::string& id, bool hidden) {
    std::size_t index = index_of(id);
    if (schema_.options[index].hidden) {
        return;
    }
    if (hidden) {
        hidden_options_.insert(index);
    } else {
        hidden_options_.erase(index);
    }
}

bool Config::is_option_hidden(std::size_t index) const {
    return get_option(index).hidden || hidden_options_.contains(index);
}

void Config::set_enum_value_disabled(const std::string& id, uint32_t choice, bool disabled) {
    auto& set = disabled_enum_values_[index_of(id)];
    if (disabled) {
        set.insert(choice);
    } else {
        set.erase(choice);
    }
}

bool Config::is_enum_value_disabled(std::size_t index, uint32_t choice) const {
    auto it = disabled_enum_values_.find(index);
    return it != disabled_enum_values_.end() && it->second.contains(choice);
}

void Config::set_option_description(const std::string& id, std::string text) {
    option_descriptions_[index_of(id)] = std::move(text);
}

std::string Config::get_option_description(std::size_t index) const {
    auto it = option_descriptions_.find(index);
    return it != option_descriptions_.end() ? it->second : std::string();
}

} // namespace zarnik::config
