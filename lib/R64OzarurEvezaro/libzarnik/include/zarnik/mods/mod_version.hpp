#pragma once
// Versions of mods and of the program: "major.minor.patch", each number 0 to 65535, optionally
// followed by a suffix that begins with '-' or '+' ("1.2.3-beta"). Versions compare by their
// numbers only; the suffix takes no part.
#include <cstdint>
#include <string>
#include <string_view>

namespace zarnik {

struct Version {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    std::string suffix;  // with its leading '-' or '+'; empty when there is none
    bool operator==(const Version&) const = default;
    std::string to_string() const;  // "1.2.3-beta"
};

// True and `out` set when the text is a valid version; `out` is untouched otherwise.
bool parse_version(std::string_view text, Version& out);
// Negative, zero or positive as `a` is below, equal to or above `b` (numbers as signed 32-bit,
// the first difference deciding).
int compare_versions(const Version& a, const Version& b);
// The program's own version, which a mod's minimum version is compared with.
Version get_project_version();

} // namespace zarnik
