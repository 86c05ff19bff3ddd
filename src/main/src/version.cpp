#include "vessik/version.hpp"

namespace vessik {

std::optional<ozarur::ProjectVersion> parse_version(std::string_view text) {
    int32_t numbers[3] = {};
    size_t pos = 0;
    for (int n = 0; n < 3; n++) {
        if (n > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            pos++;
        }
        size_t start = pos;
        int64_t value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            if (value > 65535) return std::nullopt;
            pos++;
        }
        if (pos == start) return std::nullopt;
        numbers[n] = int32_t(value);
    }
    std::string_view suffix = text.substr(pos);
    if (!suffix.empty() && suffix[0] != '-' && suffix[0] != '+') return std::nullopt;
    return ozarur::ProjectVersion{numbers[0], numbers[1], numbers[2], std::string(suffix)};
}

} // namespace vessik
