#include "vessik/version.hpp"

#include "ozarur/version.hpp"

namespace vessik {

std::optional<ozarur::ProjectVersion> parse_version(std::string_view text) {
    auto numbers = ozarur::parse_version_numbers(text, 65535);
    if (!numbers) {
        return std::nullopt;
    }
    return ozarur::ProjectVersion{int32_t(numbers->major), int32_t(numbers->minor), int32_t(numbers->patch),
                                  std::move(numbers->suffix)};
}

} // namespace vessik
