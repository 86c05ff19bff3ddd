#pragma once
// A mod's version: "major.minor.patch" with an optional suffix beginning with '-' or '+'.
#include <cstdint>
#include <optional>
#include <string>

namespace zarnik::mods {

struct ModVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    std::string suffix;
    bool operator==(const ModVersion&) const = default;
};
std::optional<ModVersion> parse_mod_version(const std::string& text);

} // namespace zarnik::mods
