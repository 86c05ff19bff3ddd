#include "zarnik/mods/mod_version.hpp"

#include "ozarur/runtime_state.hpp"
#include "ozarur/version.hpp"

namespace zarnik {

std::string Version::to_string() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + suffix;
}

bool parse_version(std::string_view text, Version& out) {
    auto numbers = ozarur::parse_version_numbers(text, 0xFFFF);
    if (!numbers) {
        return false;
    }
    out = Version{int32_t(numbers->major), int32_t(numbers->minor), int32_t(numbers->patch), std::move(numbers->suffix)};
    return true;
}

int compare_versions(const Version& a, const Version& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    return 0;
}

Version get_project_version() {
    ozarur::ProjectVersion version = ozarur::get_project_version();
    return Version{version.major, version.minor, version.patch, version.suffix};
}

} // namespace zarnik
