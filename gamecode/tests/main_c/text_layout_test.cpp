// Text layout on a small font: glyph widths, line wrapping in both encodings, pages and
// alignment of a wrapped block (with the line drawing faked), and joining strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "gamecode/main_c/text_layout.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace tl = gamecode::text_layout;

namespace {

constexpr uint32_t text_measure = 0x800732AC, text_draw_line = 0x80072DA4;

// Space 4 wide, letter spacing 1: A is 5 wide, B 6, C missing; 'a' has a right column of -1.
class TextLayoutTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        FontSpec font;
        font.height_a = 9;
        font.height_b = 2;
        font.line_gap = -1;
        font.space_advance = 4;
        font.spacing = 1;
        font.pages = {{'A', 'C', 64, 16, {{0, 0, 4, 8}, {5, 0, 10, 8}, {}}},
                      {'a', 'b', 64, 16, {{0, 0, -1, 8}, {3, 0, 3, 8}}}};
        write_font(mem, 3, font);
        mem.put_u8(tl::current_font, 3);
        mem.put_u8(tl::line_spacing, uint8_t(-1));
        mem.put_u8(tl::letter_spacing, 1);
    }

    // A 2-byte string of 1-byte characters.
    uint32_t wide(const std::string& s) {
        std::vector<uint8_t> bytes{0xFF};
        for (char c : s) {
            bytes.insert(bytes.end(), {0, uint8_t(c)});
        }
        bytes.insert(bytes.end(), {0, 0});
        return mem.new_bytes(bytes);
    }

    // What a string holds, 2-byte characters narrowed back.
    std::string read_text(uint32_t at) {
        if (mem.u8(at) != 0xFF) {
            return mem.text(at);
        }
        std::string out;
        // 2-byte characters sit at odd addresses: read them byte by byte.
        for (at += 1; mem.u8(at) != 0 || mem.u8(at + 1) != 0; at += 2) {
            out += char(mem.u8(at + 1));
        }
        return out;
    }
};

TEST_F(TextLayoutTest, GlyphWidthsFallBackToTheSpaceWidth) {
    const std::vector<std::pair<uint32_t, uint32_t>> cases = {
        {' ', 4}, {'\n', 0}, {'A', 5}, {'B', 6}, {'C', 4},   // C has no glyph
        {'@', 4}, {'Z', 4}, {'~', 4},                        // before, between and after the ranges
        {'a', 0}, {'b', 1}, {0x3042, 4},
    };
    for (auto [c, width] : cases) {
        EXPECT_EQ(run(glyph_width_get_800950D0, c).v0(), width) << "character " << c;
    }
}

TEST_F(TextLayoutTest, MetricsOfTheCurrentFont) {
    EXPECT_EQ(run(font_height_get_80094164).v0(), 9u);
    EXPECT_EQ(run(font_extra_height_get_80095394).v0(), 2u);
    EXPECT_EQ(run(font_line_spacing_get_80095388).v0_s32(), -1);
    EXPECT_EQ(run(font_letter_spacing_get_800951C4).v0_s32(), 1);
    EXPECT_EQ(run(text_line_height_get_800953B0).v0(), 10u);

    run(text_align_set_800950BC, 1u, 3u);
    EXPECT_EQ(mem.u32(tl::align_horizontal), 1u);
    EXPECT_EQ(mem.u32(tl::align_vertical), 3u);

    for (auto [level, bit] : std::vector<std::pair<float, uint32_t>>{{0.5f, 0x10}, {0.0f, 0}, {-1.0f, 0}}) {
        mem.put_u32(tl::text_mode_word, 0x101);
        call(text_level_set_80093FA8).freg(12, level).run();
        EXPECT_EQ(mem.f32(tl::text_level), level);
        EXPECT_EQ(mem.u32(tl::text_mode_word), 0x101u | bit) << level;
    }
}

TEST_F(TextLayoutTest, LineCountWrapsAtTheLastSpaceBeforeTheOverflow) {
    // "A B" is 6 + 4 + 7 = 17 wide; A alone is 6.
    const std::vector<std::tuple<std::string, int32_t, uint32_t>> cases = {
        {"", 100, 1},          {"A B", 100, 1},     {"A B", 6, 2},     {"A B", 16, 2},
        {"AAAAA", 3, 1},       // a word with no space before it is not split
        {"A\nB", 100, 2},      {"A\rB\n", 100, 3},  {"   AB", 12, 1},  // leading spaces take no room
        {"A  B  A", 10, 3},    {"AB AB AB", 15, 3},
    };
    for (const auto& [s, width, lines] : cases) {
        EXPECT_EQ(run(text_line_count_800951D0, width, mem.new_text(s)).v0(), lines) << '"' << s << "\" in " << width;
        EXPECT_EQ(run(text_line_count_800951D0, width, wide(s)).v0(), lines) << "2-byte \"" << s << "\" in " << width;
    }
}

struct DrawnLine {
    std::string text;
    int32_t x, y;
    bool operator==(const DrawnLine&) const = default;
};
std::ostream& operator<<(std::ostream& os, const DrawnLine& l) {
    return os << '"' << l.text << "\" at " << l.x << ',' << l.y;
}

TEST_F(TextLayoutTest, BlockDrawPlacesPagesOfWrappedLines) {
    struct Case {
        const char* what;
        std::string text;
        int32_t width, height, page, blank, horizontal, vertical;
        std::vector<DrawnLine> lines;
    };
    // Line height 10; the measure fake gives 10 a character; the block is drawn at (100, 50).
    const std::vector<Case> cases = {
        {"two-line wrap, top", "A B", 6, 100, 0, 0, 0, 3, {{"A", 100, 50}, {"B", 100, 60}}},
        {"centred vertically and horizontally", "A B", 6, 100, 0, 0, 1, 1, {{"A", 95, 40}, {"B", 95, 50}}},
        {"bottom, and right alignment reads the vertical word", "AB", 99, 100, 0, 0, 0, 2, {{"AB", 80, 40}}},
        {"taller than the box keeps y", "A\nB\nC", 99, 20, 0, 0, 0, 2, {{"A", 90, 50}, {"B", 90, 60}}},
        {"negative page: one more line", "A\nB\nC\nD\nE", 99, 20, -1, 0, 0, 3,
         {{"A", 100, 50}, {"B", 100, 60}, {"C", 100, 70}}},
        {"page 1 skips a box-full of one line fewer", "A\nB\nC\nD\nE", 99, 20, 1, 0, 0, 3,
         {{"B", 100, 50}, {"C", 100, 60}}},
        {"page 2", "A\nB\nC\nD\nE", 99, 20, 2, 0, 0, 3, {{"C", 100, 50}, {"D", 100, 60}}},
        {"blank line at the page's top", "A\nB\nC", 99, 20, 0, 1, 0, 3, {{"B", 100, 60}}},
        {"the break is the first space of the run", "AB  B", 12, 100, 0, 0, 0, 3, {{"AB", 100, 50}, {"B", 100, 60}}},
    };
    for (const Case& c : cases) {
        for (bool two_byte : {false, true}) {
            fakes.restore();
            std::vector<DrawnLine> drawn;
            fakes.at(text_measure).does([&](uint8_t*, GameContext* ctx) {
                ctx->gpr[reg::v0] = 10 * int32_t(ctx->gpr[reg::a1]);
            });
            fakes.at(text_draw_line).does([&](uint8_t*, GameContext* ctx) {
                std::string line = read_text(uint32_t(ctx->gpr[reg::a0]));
                drawn.push_back({line.substr(0, size_t(ctx->gpr[reg::a1])), mem.s16(tl::line_x), mem.s16(tl::line_y)});
            });
            mem.put_u32(tl::align_horizontal, uint32_t(c.horizontal));
            mem.put_u32(tl::align_vertical, uint32_t(c.vertical));
            const uint32_t string = two_byte ? wide(c.text) : mem.new_text(c.text);
            const std::vector<uint8_t> before = mem.bytes(string, 2 * uint32_t(c.text.size()) + 3);
            call(text_block_draw_800953F0).args(100, 50, c.width, c.height, c.page, c.blank, string).run();
            EXPECT_EQ(drawn, c.lines) << c.what << (two_byte ? " (2-byte)" : "");
            EXPECT_EQ(mem.bytes(string, uint32_t(before.size())), before) << "markers put back: " << c.what;
        }
    }
}

TEST_F(TextLayoutTest, JoiningAndCopyingKeepEachEncoding) {
    using Bytes = std::vector<uint8_t>;
    const std::vector<std::tuple<const char*, Bytes, Bytes, Bytes>> cases = {
        {"1-byte + 1-byte", {'A', 'B', 0}, {'C', 0}, {'A', 'B', 'C', 0}},
        {"1-byte + 2-byte", {'A', 'B', 0}, {0xFF, 0x30, 0x42, 0, 0}, {0xFF, 0, 'A', 0, 'B', 0x30, 0x42, 0, 0}},
        {"2-byte + 1-byte", {0xFF, 0x30, 0x42, 0, 0}, {'C', 0}, {0xFF, 0x30, 0x42, 0, 'C', 0, 0}},
        {"2-byte + 2-byte", {0xFF, 0, 'A', 0, 0}, {0xFF, 0x30, 0x42, 0, 0}, {0xFF, 0, 'A', 0x30, 0x42, 0, 0}},
        {"empty + 2-byte", {0}, {0xFF, 0x30, 0x42, 0, 0}, {0xFF, 0x30, 0x42, 0, 0}},
    };
    for (const auto& [what, destination, source, joined] : cases) {
        const uint32_t d = mem.alloc(64), s = mem.new_bytes(source);
        mem.put_bytes(d, destination);
        EXPECT_EQ(run(text_concat_80095DF0, d, s).v0(), d);
        EXPECT_EQ(mem.bytes(d, uint32_t(joined.size())), joined) << what;

        const uint32_t copy = mem.alloc(64);
        EXPECT_EQ(run(text_copy_80095F98, copy, d).v0(), copy);
        EXPECT_EQ(mem.bytes(copy, uint32_t(joined.size())), joined) << "copy of " << what;
    }
}

TEST_F(TextLayoutTest, JoiningALongTextWithA2ByteStringStopsAt263Characters) {
    for (uint32_t length : {262u, 263u, 400u}) {
        const uint32_t d = mem.alloc(1024);
        mem.put_text(d, std::string(length, 'A'));
        const uint32_t s = mem.new_bytes({0xFF, 0x30, 0x42, 0x30, 0x43, 0, 0});
        run(text_concat_80095DF0, d, s);
        std::vector<uint8_t> expected{0xFF};
        for (uint32_t k = 0; k < std::min(length, 263u); ++k) {
            expected.insert(expected.end(), {0, 'A'});
        }
        for (uint16_t c : {0x3042, 0x3043}) {
            if (expected.size() < 1 + 2 * 263) {
                expected.insert(expected.end(), {uint8_t(c >> 8), uint8_t(c)});
            }
        }
        expected.insert(expected.end(), {0, 0});
        EXPECT_EQ(mem.bytes(d, uint32_t(expected.size())), expected) << length;
        EXPECT_EQ(read_text(d).size(), std::min(length + 2, 263u));
    }
}

} // namespace
