#pragma once
// UTF-8 to UTF-16, for names and paths handed to interfaces that take wide strings. Malformed
// input (a stray continuation byte, a cut sequence, an overlong form, a surrogate, a value past
// U+10FFFF) is refused with Utf8ConversionException carrying EILSEQ.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace win32 {

class Utf8ConversionException : public std::runtime_error {
public:
    Utf8ConversionException(const std::string& message, uint32_t errorCode)
        : std::runtime_error(message), errorCode_(errorCode) {}
    uint32_t errorCode() const { return errorCode_; }

private:
    uint32_t errorCode_;
};

struct WideStringPair {
    std::u16string first;
    std::u16string second;
};

// Throws std::overflow_error for an input longer than 0x7FFFFFFF bytes.
std::u16string Utf8ToUtf16(std::string_view utf8);
WideStringPair Utf8ToUtf16(std::string_view first, std::string_view second);

} // namespace win32
