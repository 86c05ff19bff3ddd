#pragma once
// The parts of "mod.json" that are read into more than plain fields: the dependency lists and
// the configuration schema. Each returns the first error, with the offending key or text in
// `error_param`; fields read before it stay in the mod, which the opener then discards.
#include <string>

#include <nlohmann/json.hpp>

#include "zarnik/mods/mod_context.hpp"

namespace zarnik::mods {

// "dependencies" then "optional_dependencies": optional lists of dependency strings.
ModOpenError read_manifest_dependencies(const nlohmann::json& manifest, OpenedMod& mod, std::string& error_param);

// "config_schema": { "options": [ { "id", "name", "description", "type", ... } ] }. Every option
// is added to `config` (which makes its default the current value); "disabled_from" and
// "hidden_from" rules are read once all options exist, so an option may depend on a later one.
ModOpenError read_config_schema(const nlohmann::json& manifest, config::Config& config, std::string& error_param);

} // namespace zarnik::mods
