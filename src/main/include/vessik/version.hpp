#pragma once
// The program's own version and its parser.
#include <optional>
#include <string_view>

#include "ozarur/callbacks.hpp"

namespace vessik {

inline constexpr std::string_view program_version = "1.0.55";
inline constexpr std::string_view program_name = "Vessik: Zarniked";

// "major.minor.patch" with each number a non-empty run of decimal digits of at most 65535,
// then nothing or a suffix beginning with '-' or '+' (kept whole). Anything else is invalid.
std::optional<ozarur::ProjectVersion> parse_version(std::string_view text);

} // namespace vessik
