#include "ozarur/version.hpp"

namespace ozarur {

std::optional<VersionNumbers> parse_version_numbers(std::string_view text, uint32_t max_number) {
    VersionNumbers version;
    uint32_t* numbers[3] = {&version.major, &version.minor, &version.patch};
    std::size_t pos = 0;
    for (int n = 0; n < 3; n++) {
        if (n > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            pos++;
        }
        std::size_t start = pos;
        uint64_t value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + uint64_t(text[pos] - '0');
            if (value > max_number) return std::nullopt;
            pos++;
        }
        if (pos == start) return std::nullopt;
        *numbers[n] = uint32_t(value);
    }
    if (pos < text.size() && text[pos] != '-' && text[pos] != '+') {
        return std::nullopt;
    }
    version.suffix = std::string(text.substr(pos));
    return version;
}

} // namespace ozarur
