#pragma once
// What a mod's manifest ("mod.json") says about the mods it needs:
//   "dependencies": ["other_mod:1.2.0", "lib"], "optional_dependencies": [...]
// An entry is an id, optionally followed by ":" and the lowest accepted version; without a
// version every version is accepted. The id is "*", ".", or a letter or "_" followed by
// letters, digits and "_".
#include <optional>
#include <string>

#include "zarnik/mods/mod_version.hpp"

namespace zarnik::mods {

struct Dependency {
    std::string mod_id;
    ModVersion version;  // the lowest accepted version
    bool optional = false;
    bool operator==(const Dependency&) const = default;
};

// Empty for an empty text, a malformed id, or a malformed version after the ":".
std::optional<Dependency> parse_dependency(const std::string& text);

// A mod's own id as its manifest may give it: a letter or "_" followed by letters, digits and
// "_" (ASCII). The id names the mod's configuration file, so nothing else may pass.
bool is_plain_mod_id(const std::string& id);

} // namespace zarnik::mods
