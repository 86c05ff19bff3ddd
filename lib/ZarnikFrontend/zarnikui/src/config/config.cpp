#include "zarnikui/config/config.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace zarnik::config {

std::optional<uint32_t> find_choice(const std::vector<EnumChoice>& choices, const std::string& key) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const EnumChoice& choice : choices) {
        if (choice.key.size() == key.size() &&
            std::equal(key.begin(), key.end(), choice.key.begin(), [&](char a, char b) { return lower(a) == lower(b); })) {
            return choice.value;
        }
    }
    return std::nullopt;
}

int32_t truncate_to_int32(double value) {
    if (std::isnan(value)) return 0;
    if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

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

// ---- Schema ----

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

void Config::add_percent_option(const std::string& id, const std::string& name, const std::string& description,
                                double default_value, bool hidden) {
    add_number_option(id, name, description, 0, 100, 1, 0, true, default_value, hidden);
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

// ---- Values ----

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

void Config::notify(std::size_t index, const ConfigValue& new_value, const ConfigValue& old_value,
                    OptionChangeContext context) {
    auto it = change_callbacks_.find(index);
    if (it == change_callbacks_.end() || !it->second) {
        return;
    }
    if (context == OptionChangeContext::Loaded || new_value != old_value) {
        it->second(new_value, old_value, context);
    }
}

void Config::watch(std::size_t index, const ConfigValue& value) {
    auto it = value_watchers_.find(index);
    if (it == value_watchers_.end()) {
        return;
    }
    for (const auto& watcher : it->second) {
        watcher(value);
    }
}

void Config::refresh_changed(std::size_t index) {
    const std::string& id = schema_.options[index].id;
    if (get_pending_option_value(id) != get_option_value(id)) {
        changed_options_.insert(index);
    } else {
        changed_options_.erase(index);
    }
}

void Config::store_option_value(const std::string& id, ConfigValue value) {
    auto option = schema_.options_by_id.find(id);
    auto& table = requires_confirmation_ ? pending_values_ : current_values_;
    auto it = table.find(id);
    if (option == schema_.options_by_id.end() || it == table.end()) {
        return;
    }
    std::size_t index = option->second;
    ConfigValue old_value = std::exchange(it->second, value);
    if (requires_confirmation_) {
        refresh_changed(index);
        notify(index, value, old_value, OptionChangeContext::Pending);
    } else {
        // The copy other threads read follows before anything else sees the change.
        watch(index, value);
        notify(index, value, old_value, OptionChangeContext::Applied);
    }
    update_dependents(index);
}

void Config::set_option_value(const std::string& id, ConfigValue value) {
    std::size_t index = index_of(id);
    store_option_value(id, std::move(value));
    record_option_change(index, OptionStateChangeKind::Value);
}

bool Config::apply_pending() {
    if (requires_confirmation_) {
        for (std::size_t index = 0; index < schema_.options.size(); ++index) {
            const std::string& id = schema_.options[index].id;
            ConfigValue old_value = get_option_value(id);
            ConfigValue new_value = get_pending_option_value(id);
            current_values_[id] = new_value;
            watch(index, new_value);
            notify(index, new_value, old_value, OptionChangeContext::Applied);
        }
        changed_options_.clear();
    }
    return save(to_json());
}

void Config::discard_pending() {
    if (!requires_confirmation_) {
        return;
    }
    changed_options_.clear();
    for (std::size_t index = 0; index < schema_.options.size(); ++index) {
        const std::string& id = schema_.options[index].id;
        ConfigValue old_value = get_pending_option_value(id);
        ConfigValue new_value = get_option_value(id);
        pending_values_[id] = new_value;
        notify(index, new_value, old_value, OptionChangeContext::Pending);
    }
    for (std::size_t index = 0; index < schema_.options.size(); ++index) {
        record_option_change(index, OptionStateChangeKind::Value);
    }
    update_all_dependents();
}

void Config::add_option_change_callback(const std::string& id, OptionChangeCallback callback) {
    change_callbacks_[index_of(id)] = std::move(callback);
}

void Config::add_option_value_watcher(const std::string& id, OptionValueWatcher watcher) {
    std::size_t index = index_of(id);
    watcher(get_option_value(id));
    value_watchers_[index].push_back(std::move(watcher));
}

void Config::set_option_json_parser(const std::string& id, OptionJsonParser parser) {
    index_of(id);
    json_parsers_[id] = std::move(parser);
}

void Config::set_option_json_serializer(const std::string& id, OptionJsonSerializer serializer) {
    index_of(id);
    json_serializers_[id] = std::move(serializer);
}

// ---- Dependency rules ----

void Config::update_dependents(std::size_t index) {
    const std::string& id = schema_.options[index].id;
    ConfigValue value = requires_confirmation_ ? get_pending_option_value(id) : get_option_value(id);
    auto verdict = [&value](const OptionDependencies& rules, std::size_t dependent) {
        auto list = rules.values_by_dependent.find(dependent);
        return list != rules.values_by_dependent.end() &&
               std::find(list->second.begin(), list->second.end(), value) != list->second.end();
    };
    const auto& disabled = schema_.disabled_dependencies;
    if (auto it = disabled.dependents_by_source.find(index); it != disabled.dependents_by_source.end()) {
        for (std::size_t dependent : it->second) {
            bool disable = verdict(disabled, dependent);
            if (disable != is_option_disabled(dependent)) {
                disable ? (void)disabled_options_.insert(dependent) : (void)disabled_options_.erase(dependent);
                record_option_change(dependent, OptionStateChangeKind::Disabled);
            }
        }
    }
    const auto& hidden = schema_.hidden_dependencies;
    if (auto it = hidden.dependents_by_source.find(index); it != hidden.dependents_by_source.end()) {
        for (std::size_t dependent : it->second) {
            if (schema_.options[dependent].hidden) {
                continue;
            }
            bool hide = verdict(hidden, dependent);
            if (hide != is_option_hidden(dependent)) {
                hide ? (void)hidden_options_.insert(dependent) : (void)hidden_options_.erase(dependent);
                record_option_change(dependent, OptionStateChangeKind::Hidden);
            }
        }
    }
}

void Config::update_all_dependents() {
    for (std::size_t index = 0; index < schema_.options.size(); ++index) {
        update_dependents(index);
    }
}

// ---- Presentation state ----

void Config::set_option_disabled(const std::string& id, bool disabled) {
    std::size_t index = index_of(id);
    if (disabled == is_option_disabled(index)) {
        return;
    }
    disabled ? (void)disabled_options_.insert(index) : (void)disabled_options_.erase(index);
    record_option_change(index, OptionStateChangeKind::Disabled);
}

void Config::set_option_hidden(const std::string& id, bool hidden) {
    std::size_t index = index_of(id);
    if (schema_.options[index].hidden || hidden == is_option_hidden(index)) {
        return;
    }
    hidden ? (void)hidden_options_.insert(index) : (void)hidden_options_.erase(index);
    record_option_change(index, OptionStateChangeKind::Hidden);
}

bool Config::is_option_hidden(std::size_t index) const {
    return get_option(index).hidden || hidden_options_.contains(index);
}

void Config::set_enum_value_disabled(const std::string& id, uint32_t choice, bool disabled) {
    std::size_t index = index_of(id);
    auto& set = disabled_enum_values_[index];
    disabled ? (void)set.insert(choice) : (void)set.erase(choice);
    record_option_change(index, OptionStateChangeKind::EnumValuesDisabled);
}

bool Config::is_enum_value_disabled(std::size_t index, uint32_t choice) const {
    auto it = disabled_enum_values_.find(index);
    return it != disabled_enum_values_.end() && it->second.contains(choice);
}

void Config::set_option_description(const std::string& id, std::string text) {
    std::size_t index = index_of(id);
    option_descriptions_[index] = std::move(text);
    record_option_change(index, OptionStateChangeKind::Description);
}

std::string Config::get_option_description(std::size_t index) const {
    auto it = option_descriptions_.find(index);
    return it != option_descriptions_.end() ? it->second : std::string();
}

void Config::set_option_schema_description(const std::string& id, std::string text) {
    std::size_t index = index_of(id);
    schema_.options[index].description = std::move(text);
    record_option_change(index, OptionStateChangeKind::SchemaDescription);
}

void Config::record_option_change(std::size_t index, OptionStateChangeKind kind) {
    for (auto& entry : change_log_) {
        if (entry.option_index == index) {
            entry.kinds.push_back(kind);
            return;
        }
    }
    change_log_.push_back({index, {kind}});
}

} // namespace zarnik::config
