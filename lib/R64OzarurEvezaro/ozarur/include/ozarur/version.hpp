#pragma once
// Version texts of the program and of mods: "major.minor.patch", each number a non-empty run of
// decimal digits of at most `max_number`, then nothing or a suffix that begins with '-' or '+'
// (kept whole). Anything else is invalid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ozarur {

struct VersionNumbers {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    std::string suffix;
};

std::optional<VersionNumbers> parse_version_numbers(std::string_view text, uint32_t max_number);

} // namespace ozarur
