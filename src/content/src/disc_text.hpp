#pragma once
// Small text helpers shared by the readers of disc sheets (cue, ccd, gdi).
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vessik::content {

inline std::string upper_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// A file name read from a sheet as UTF-8.
inline std::filesystem::path path_from_utf8(std::string_view name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Calls `f(line)` for every line of `text`, one carriage return at a line's end dropped.
template <class F>
void for_each_line(std::string_view text, F&& f) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line);
        start = end + 1;
    }
}

} // namespace vessik::content
