#pragma once
// The manifest's configuration schema, read apart from its plain keys.
#include <string>

#include <nlohmann/json.hpp>

#include "zarnik/mods/mod_errors.hpp"
#include "zarnikui/config/config.hpp"

namespace zarnik::mods {

// "config_schema": { "options": [ { "id", "name", "description", "type", ... } ] }. With a
// configuration every option is added to it (which makes its default the current value) and
// the "disabled_from" and "hidden_from" rules are read once all options exist, so an option
// may depend on a later one. Without one the options are only checked. The first error is
// returned with its key in `error_param`.
ModOpenError read_config_schema(const nlohmann::json& manifest, config::Config* config, std::string& error_param);

} // namespace zarnik::mods
