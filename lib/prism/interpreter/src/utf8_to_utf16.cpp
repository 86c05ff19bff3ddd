#include "prism/interpreter/utf8_to_utf16.hpp"

#include <cerrno>

namespace win32 {

namespace {

[[noreturn]] void invalid() {
    throw Utf8ConversionException("Invalid UTF-8 sequence found in input string.", EILSEQ);
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    if (utf8.size() > 0x7FFFFFFFu) {
        throw std::overflow_error("Input string too long: size_t-length doesn't fit into int.");
    }
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    auto continuation = [&](size_t k) -> uint32_t {
        if (k >= n || (uint8_t(utf8[k]) & 0xC0) != 0x80) {
            invalid();
        }
        return uint8_t(utf8[k]) & 0x3F;
    };
    while (i < n) {
        uint8_t lead = uint8_t(utf8[i]);
        uint32_t code;
        if (lead < 0x80) {
            code = lead;
            i += 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            code = (uint32_t(lead & 0x1F) << 6) | continuation(i + 1);
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = (uint32_t(lead & 0x0F) << 12) | (continuation(i + 1) << 6) | continuation(i + 2);
            // Overlong forms and the surrogate range are not characters.
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) {
                invalid();
            }
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = (uint32_t(lead & 0x07) << 18) | (continuation(i + 1) << 12) | (continuation(i + 2) << 6) |
                   continuation(i + 3);
            if (code < 0x10000 || code > 0x10FFFF) {
                invalid();
            }
            i += 4;
        } else {
            invalid();
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

WideStringPair Utf8ToUtf16(std::string_view first, std::string_view second) {
    return {Utf8ToUtf16(first), Utf8ToUtf16(second)};
}

} // namespace win32
