// The formatted-output engine against a table of formats and, where the two agree, against
// the host's printf.
#include <gtest/gtest.h>

#include <cstdio>
#include <variant>

#include "boot/boot_test_support.hpp"
#include "gamecode/boot/library.hpp"

using namespace boot_test;
using ozarur::game_word;

namespace {

constexpr uint32_t output = 0x80500000;
constexpr uint32_t format_text = 0x80510000;
constexpr uint32_t argument_area = 0x80520000;
constexpr uint32_t strings = 0x80530000;

using Arg = std::variant<uint32_t, double>;

// The texts, tables and constants the engine reads from the game's data.
void seed_format_data() {
    uint8_t* m = rdram();
    for (uint32_t i = 0; i < 16; ++i) {
        ozarur::game_byte(m, 0x8001BEC0 + i) = ' ';
        ozarur::game_byte(m, 0x8001BED0 + i) = '0';
    }
    write_text(0x8001BF18, "0123456789abcdef");
    write_text(0x8001BF04, "0123456789ABCDEF");
    write_text(0x8001BEE8, "0123456789abcdef");
    ozarur::copy_to_game(m, 0x8001BEE0, "inf", 3);
    ozarur::copy_to_game(m, 0x8001BEE4, "nan", 3);
    write_text(0x8001BEFC, "(null)");
    ozarur::game_double(m, 0x8001C0B0, 0.03);
    ozarur::game_double(m, 0x8001C0B8, 0.0001);
}

// Lays the arguments out as the game's variadic calls leave them: words 4-aligned, doubles
// 8-aligned, high word first.
uint32_t place_arguments(const std::vector<Arg>& args) {
    uint32_t p = argument_area;
    for (const Arg& a : args) {
        if (std::holds_alternative<uint32_t>(a)) {
            game_word(rdram(), p) = std::get<uint32_t>(a);
            p += 4;
        } else {
            p = (p + 7) & ~7u;
            ozarur::game_double(rdram(), p, std::get<double>(a));
            p += 8;
        }
    }
    return argument_area;
}

struct Formatted {
    std::string text;
    uint32_t result;
};

Formatted format(const char* fmt, const std::vector<Arg>& args) {
    seed_format_data();
    write_text(format_text, fmt);
    GameContext ctx = fresh_context();
    uint32_t result = call(format_engine_80001940, ctx, {output, format_text, place_arguments(args)});
    return {read_text(output), result};
}

uint32_t text_argument(const char* text) {
    write_text(strings, text);
    return strings;
}

} // namespace

TEST(FormatEngine, TableOfConversions) {
    struct Case {
        const char* format;
        std::vector<Arg> args;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"%5d", {42u}, "   42"},
        {"%-5d|", {42u}, "42   |"},
        {"%05d", {uint32_t(-42)}, "-0042"},
        {"%.3d", {5u}, "005"},
        {"%.3d", {uint32_t(-5)}, "-05"},          // the sign counts against the precision
        {"%#.4x", {31u}, "0x1f"},                 // and so does the prefix
        {"%#o", {8u}, "010"},
        {"%#x", {0u}, "0"},
        {"%#X", {255u}, "0XFF"},
        {"%p", {0u}, "0x0"},
        {"%p", {0x80123456u}, "0x80123456"},
        {"%b", {5u}, "101"},
        {"%D", {uint32_t(-3)}, "-3"},
        {"%U", {7u}, "7"},
        {"%hd", {0x1FFFFu}, "-1"},
        {"%hu", {0x1FFFFu}, "65535"},
        {"%.0d", {0u}, ""},
        {"%3.0d", {0u}, "   "},
        {"% d|%+d|% +d", {1u, 2u, 3u}, " 1|+2|+3"},
        {"%+u", {4u}, "4"},
        {"%*d|%-*d|", {4u, 1u, uint32_t(-3), 2u}, "   1|2  |"},
        {"%.*d", {uint32_t(-2), 7u}, "7"},
        {"%s", {0u}, "(null)"},
        {"%%", {}, "%"},
        {"%k", {}, "k"},
        {"%3k", {}, "  k"},
        {"ab%", {}, "ab"},
        {"%c%c", {uint32_t('h'), uint32_t('i')}, "hi"},
        {"%f", {1.5}, "1.500000"},
        {"%.0f", {2.5}, "3"},
        {"%.2f", {-0.0001}, "0.00"},
        {"%.1f", {9.96}, "10.0"},
        {"%.1f", {0.25}, "0.3"},                 // half rounds up, unlike the host's printf
        {"%e", {0.0}, "0.000000e+00"},
        {"%E", {123456.0}, "1.234560E+05"},
        {"%.2e", {9.999}, "1.00e+01"},
        {"%e", {1.0e-10}, "1.000000e-10"},
        {"%e", {1.0e100}, "1.000000e+100"},
        {"%g", {100000.0}, "100000"},
        {"%g", {1000000.0}, "1e+06"},
        {"%g", {0.5}, "0.5"},
        {"%g", {0.00001}, "1e-05"},
        {"%#g", {1.5}, "1.50000"},
        {"%G", {1.0e-20}, "1E-20"},
        {"%f", {1.0 / 0.0}, "inf"},
        {"%f", {-1.0 / 0.0}, "-inf"},
        {"%5f", {0.0 / 0.0}, "  nan"},
        {"%08.3f", {-3.14159}, "-003.142"},
        {"x%ly", {}, "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Formatted f = format(c.format, c.args);
        EXPECT_EQ(f.text, c.expected);
        EXPECT_EQ(f.result, std::strlen(c.expected));
    }
}

TEST(FormatEngine, StringsCountsAndTerminator) {
    EXPECT_EQ(format("[%.2s]", {text_argument("abc")}).text, "[ab]");
    EXPECT_EQ(format("[%5.1s]", {text_argument("abc")}).text, "[    a]");
    EXPECT_EQ(format("[%-4s]", {text_argument("ab")}).text, "[ab  ]");

    // n stores the count so far: literal runs and, per conversion, its field width.
    game_word(rdram(), 0x80540000) = 0xFFFFFFFF;
    game_word(rdram(), 0x80540004) = 0xFFFFFFFF;
    Formatted f = format("ab%5dc%nd%hn", {1u, 0x80540000u, 0x80540004u});
    EXPECT_EQ(f.text, "ab    1cd");
    EXPECT_EQ(game_word(rdram(), 0x80540000), 8u);
    EXPECT_EQ(game_word(rdram(), 0x80540004), 0x0009FFFFu);

    // A %c of 0 ends the text that the result measures.
    f = format("%cx", {0u});
    EXPECT_EQ(f.result, 0u);
    EXPECT_EQ(ozarur::game_byte(rdram(), output + 1), 'x');
}

TEST(FormatEngine, PrecisionAbove39AddsZeros) {
    Formatted f = format("%.45f", {0.5});
    ASSERT_EQ(f.text.size(), 2u + 45u);
    EXPECT_EQ(f.text.substr(0, 3), "0.5");
    EXPECT_EQ(f.text.substr(2 + 39), "000000");
}

TEST(FormatEngine, AgreesWithHostPrintf) {
    const char* int_formats[] = {"%d", "%i", "%5d", "%-8d|", "%08d", "%+d", "% d", "%u", "%x", "%X", "%#x",
                                 "%o", "%#o", "%10.4x", "%-#10X|", "%.0u", "%c"};
    const uint32_t values[] = {0u, 1u, 7u, 42u, 255u, 4096u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 123456789u};
    char expected[128];
    for (const char* fmt : int_formats) {
        for (uint32_t v : values) {
            if (std::string(fmt) == "%c" && (v == 0 || v > 127)) continue;
            SCOPED_TRACE(std::string(fmt) + " " + std::to_string(v));
            if (fmt[1] == 'd' || fmt[1] == 'i' || fmt[1] == '5' || fmt[1] == '-' || fmt[1] == '0' || fmt[1] == '+' ||
                fmt[1] == ' ') {
                std::snprintf(expected, sizeof expected, fmt, int32_t(v));
            } else {
                std::snprintf(expected, sizeof expected, fmt, v);
            }
            EXPECT_EQ(format(fmt, {v}).text, expected);
        }
    }
    const char* float_formats[] = {"%f", "%.3f", "%10.2f", "%-10.1f|", "%e", "%.3e", "%E", "%g", "%.3g", "%G"};
    const double reals[] = {0.0, 1.0, -1.0, 0.375, 3.5, 100.0, 123.456, -98765.4321, 1.0e-3, 6.02e13, 2.5e-7};
    for (const char* fmt : float_formats) {
        for (double v : reals) {
            SCOPED_TRACE(std::string(fmt) + " " + std::to_string(v));
            std::snprintf(expected, sizeof expected, fmt, v);
            EXPECT_EQ(format(fmt, {v}).text, expected);
        }
    }
}

TEST(FormatEngine, StringFormatPassesRegisterAndStackArguments) {
    seed_format_data();
    write_text(format_text, "%d %d %d %d");
    GameContext ctx = fresh_context(0x80600000);
    // A caller's frame: its outgoing stack arguments at sp + 16 and on.
    game_word(rdram(), 0x80600010) = 3;
    game_word(rdram(), 0x80600014) = 4;
    uint32_t result = call(string_format, ctx, {output, format_text, 1, 2});
    EXPECT_EQ(read_text(output), "1 2 3 4");
    EXPECT_EQ(result, 7u);
    EXPECT_EQ(uint32_t(ctx.gpr[ozarur::reg::sp]), 0x80600000u);
}
