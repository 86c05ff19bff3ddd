#include "prism/interpreter/utf8_to_utf16.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace win32 {
namespace {

TEST(Utf8ToUtf16Test, ValidSequences) {
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"", u""},
        {"Prism", u"Prism"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"}, // three bytes, one character
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x9F\x8E\xAE", u"\U0001F3AE"}, // a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
    }
    WideStringPair pair = Utf8ToUtf16("a", "\xC3\xA9");
    EXPECT_EQ(pair.first, u"a");
    EXPECT_EQ(pair.second, u"\u00E9");
}

TEST(Utf8ToUtf16Test, MalformedSequencesThrowWithEilseq) {
    const char* cases[] = {
        "\x80",             // a lone continuation byte
        "a\xC3",            // cut short
        "\xE2\x82",         // cut short
        "\xC0\xAF",         // overlong
        "\xE0\x80\xAF",     // overlong
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xF8\x88\x80\x80\x80",
        "\xC3\x28", // a lead without its continuation
    };
    for (const char* c : cases) {
        try {
            Utf8ToUtf16(c);
            ADD_FAILURE() << "accepted " << c;
        } catch (const Utf8ConversionException& e) {
            EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence found in input string.");
            EXPECT_EQ(e.errorCode(), uint32_t(EILSEQ));
        }
    }
    EXPECT_THROW(Utf8ToUtf16("ok", "\xFF"), Utf8ConversionException);
}

} // namespace
} // namespace win32
