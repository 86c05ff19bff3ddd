#include <algorithm>
#include <iterator>
#include <optional>

#include "manifest_sections.hpp"

namespace zarnik::mods {

using nlohmann::json;

namespace {

ModOpenError fail(ModOpenError error, std::string& error_param, const std::string& param) {
    error_param = param;
    return error;
}

// One option object, checked and built; the type-specific keys of other types are ignored.
ModOpenError read_option(const json& element, config::ConfigOption& option, std::string& error_param) {
    using enum ModOpenError;
    auto field = [&](const char* key) -> const json* {
        if (!element.is_object()) return nullptr;
        auto it = element.find(key);
        return it == element.end() ? nullptr : &*it;
    };
    const json* id = field("id");
    if (id == nullptr) return fail(missing_config_schema_field, error_param, "id");
    if (!id->is_string()) return fail(incorrect_config_schema_type, error_param, "id");
    const json* name = field("name");
    if (name == nullptr) return fail(missing_config_schema_field, error_param, "name");
    if (!name->is_string()) return fail(incorrect_config_schema_type, error_param, "name");
    const json* description = field("description");
    if (description != nullptr && !description->is_string()) {
        return fail(incorrect_config_schema_type, error_param, "description");
    }
    const json* type = field("type");
    if (type == nullptr) return fail(missing_config_schema_field, error_param, "type");
    static const char* const type_names[] = {"Enum", "Number", "String", "Bool"};
    const char* const* found = type->is_string()
                                   ? std::find(std::begin(type_names), std::end(type_names), type->get<std::string>())
                                   : std::end(type_names);
    if (found == std::end(type_names)) return fail(incorrect_config_schema_type, error_param, "type");

    option.id = id->get<std::string>();
    option.name = name->get<std::string>();
    option.description = description ? description->get<std::string>() : std::string();
    option.type = config::ConfigOptionType(int32_t(found - std::begin(type_names)) + 1);
    const json* default_value = field("default");

    switch (option.type) {
    case config::ConfigOptionType::Enum: {
        config::ConfigOptionEnum data;
        if (const json* choices = field("options")) {
            if (!choices->is_array()) return fail(incorrect_config_schema_type, error_param, "options");
            for (const json& choice : *choices) {
                if (!choice.is_string()) return fail(incorrect_config_schema_type, error_param, "options");
                std::string text = choice.get<std::string>();
                if (config::find_choice(data.choices, text)) return fail(duplicate_enum_strings, error_param, "options");
                data.choices.push_back({uint32_t(data.choices.size()), text, text});
            }
        }
        if (default_value != nullptr) {
            if (!default_value->is_string()) return fail(incorrect_config_schema_type, error_param, "default");
            auto position = config::find_choice(data.choices, default_value->get<std::string>());
            if (!position) return fail(invalid_config_schema_default, error_param, "default");
            data.default_value = *position;
        }
        option.data = std::move(data);
        break;
    }
    case config::ConfigOptionType::Number: {
        config::ConfigOptionNumber data;
        for (auto [key, out] : {std::pair{"min", &data.min}, std::pair{"max", &data.max}, std::pair{"step", &data.step},
                                std::pair{"default", &data.default_value}}) {
            if (const json* value = field(key)) {
                if (!value->is_number()) return fail(incorrect_config_schema_type, error_param, key);
                *out = value->get<double>();
            }
        }
        if (const json* precision = field("precision")) {
            if (!precision->is_number_integer()) return fail(incorrect_config_schema_type, error_param, "precision");
            data.precision = int32_t(precision->get<int64_t>());
        }
        if (const json* percent = field("percent")) {
            if (!percent->is_boolean()) return fail(incorrect_config_schema_type, error_param, "percent");
            data.percent = percent->get<bool>();
        }
        option.data = data;
        break;
    }
    case config::ConfigOptionType::String: {
        config::ConfigOptionString data;
        if (default_value != nullptr) {
            if (!default_value->is_string()) return fail(incorrect_config_schema_type, error_param, "default");
            data.default_value = default_value->get<std::string>();
        }
        option.data = std::move(data);
        break;
    }
    case config::ConfigOptionType::Bool: {
        config::ConfigOptionBool data;
        if (default_value != nullptr) {
            if (!default_value->is_boolean()) return fail(incorrect_config_schema_type, error_param, "default");
            data.default_value = default_value->get<bool>();
        }
        option.data = data;
        break;
    }
    }
    return good;
}

// The values of a "disabled_from"/"hidden_from" object and its source option; empty when the
// rule yields no value (a number or string source, a wrong "matches", no matching choice).
std::optional<std::pair<std::string, std::vector<config::ConfigValue>>> read_option_rule(const json& rule,
                                                                                          config::Config& config) {
    if (!rule.is_object()) return std::nullopt;
    auto id = rule.find("id");
    auto matches = rule.find("matches");
    if (id == rule.end() || !id->is_string() || matches == rule.end() || !config.has_option(id->get<std::string>())) {
        return std::nullopt;
    }
    const config::ConfigOption& source = config.get_option_by_id(id->get<std::string>());
    std::vector<config::ConfigValue> values;
    if (source.type == config::ConfigOptionType::Bool && matches->is_boolean()) {
        values.emplace_back(matches->get<bool>());
    } else if (source.type == config::ConfigOptionType::Enum && matches->is_array()) {
        const auto& choices = std::get<config::ConfigOptionEnum>(source.data).choices;
        for (const json& match : *matches) {
            auto position = match.is_string() ? config::find_choice(choices, match.get<std::string>()) : std::nullopt;
            if (!position) break;
            values.emplace_back(*position);
        }
    }
    if (values.empty()) return std::nullopt;
    return std::pair{id->get<std::string>(), std::move(values)};
}

} // namespace

ModOpenError read_config_schema(const json& manifest, config::Config* config, std::string& error_param) {
    using enum ModOpenError;
    auto schema = manifest.find("config_schema");
    if (schema == manifest.end()) return good;
    if (!schema->is_object()) return fail(incorrect_manifest_field_type, error_param, "config_schema");
    auto options = schema->find("options");
    if (options == schema->end()) return fail(missing_config_schema_field, error_param, "options");
    if (!options->is_array()) return fail(incorrect_manifest_field_type, error_param, "options");

    for (const json& element : *options) {
        config::ConfigOption option;
        if (ModOpenError error = read_option(element, option, error_param); error != good) return error;
        if (config != nullptr) config->add_option(std::move(option));
    }
    if (config == nullptr) return good;
    for (const json& element : *options) {
        // Every element passed the first pass, so it is an object with a string "id".
        const std::string id = element.at("id").get<std::string>();
        for (auto [key, error] : {std::pair{"disabled_from", invalid_disable_option_dependency},
                                  std::pair{"hidden_from", invalid_hidden_option_dependency}}) {
            auto rule = element.find(key);
            if (rule == element.end()) continue;
            auto parsed = read_option_rule(*rule, *config);
            if (!parsed) return fail(error, error_param, key);
            if (error == invalid_disable_option_dependency) {
                config->add_option_disabled_dependency(id, parsed->first, std::move(parsed->second));
            } else {
                config->add_option_hidden_dependency(id, parsed->first, std::move(parsed->second));
            }
        }
    }
    return good;
}

} // namespace zarnik::mods
