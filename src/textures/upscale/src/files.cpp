#include "vessik/upscale/image.hpp"

#include <cstdio>

#include <ozarur/platform/file_read.hpp>
#include <zarnik/safe_file.hpp>

namespace vessik::upscale {

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    return ozarur::platform::read_regular_file(path, kMaxReadBytes).bytes;
}

bool write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    return !zarnik::write_file_replacing(path, bytes, ".part");
}

std::string hex16(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool parse_hex16(std::string_view text, uint64_t& out) {
    if (text.size() < 16) {
        return false;
    }
    out = 0;
    for (size_t i = 0; i < 16; i++) {
        char c = text[i];
        uint64_t digit;
        if (c >= '0' && c <= '9') {
            digit = uint64_t(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = uint64_t(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = uint64_t(c - 'A' + 10);
        } else {
            return false;
        }
        out = (out << 4) | digit;
    }
    return true;
}

} // namespace vessik::upscale
