// The text system: colours and styles with the pulsing style, the default state, byte lengths
// and widths of one- and two-byte texts, alignment, glyphs drawn within a byte limit, and texts
// recorded into the command buffer, cut where the count byte ends.
#include <gtest/gtest.h>

#include <optional>

#include "gamecode/main_a/clock_pulse.hpp"
#include "gamecode/main_b/text.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "main_b/text_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace t = gamecode::text;
namespace d = gamecode::draw_2d;
using Bytes = std::vector<uint8_t>;

namespace {

class TextTest : public GameCodeTest {
protected:
    std::optional<TextScene> scene;
    void SetUp() override {
        GameCodeTest::SetUp();
        scene.emplace(mem);   // on the cleared memory
    }
    uint32_t text(const Bytes& bytes) { return mem.new_bytes(bytes); }
    uint32_t text(const char* s) { return mem.new_text(s); }
    Bytes colours() const { return mem.bytes(t::colors, 8); }
    std::vector<DrawnGlyph> glyphs() const { return drawn_glyphs(decode_range(rdram, scene->list, display_list_end(mem))); }
    void restart() { scene->list = start_display_list(mem, 0x8000); }
};

TEST_F(TextTest, ColoursChangeOnlyWhenTheyDiffer) {
    struct Case {
        int32_t which;
        Bytes rgba;
        Bytes after;
        bool key_cleared;
    };
    const Case cases[] = {
        {0, {230, 230, 230, 255}, {230, 230, 230, 255, 230, 230, 230, 255}, false},
        {0, {230, 230, 230, 254}, {230, 230, 230, 254, 230, 230, 230, 255}, true},   // alpha alone counts
        {1, {1, 2, 3, 4}, {230, 230, 230, 255, 1, 2, 3, 4}, true},
        {2, {230, 230, 230, 255}, {230, 230, 230, 255, 230, 230, 230, 255}, false},
        {2, {9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9}, true},
        {3, {230, 230, 230, 255}, {230, 230, 230, 255, 230, 230, 230, 255}, true},   // both, never compared
    };
    for (const Case& c : cases) {
        mem.put_bytes(t::colors, {230, 230, 230, 255, 230, 230, 230, 255});
        mem.put_u32(d::render_state_key, 0x1234);
        // The channel arguments' low bytes count.
        run(text_color_set_800735A8, c.which, 0x100u | c.rgba[0], c.rgba[1], c.rgba[2], 0xFF00u | c.rgba[3]);
        EXPECT_EQ(colours(), c.after) << c.which;
        EXPECT_EQ(mem.u32(d::render_state_key), c.key_cleared ? 0u : 0x1234u) << c.which;
    }
}

TEST_F(TextTest, StylesComeFromTheTableOrThePulse) {
    run(text_style_set_800737E4, 3);
    EXPECT_EQ(colours(), (Bytes{3, 6, 9, 255, 252, 0, 3, 128}));

    // Style 20 blends style a (weight 1 - pulse) and style b; the first use registers the pulse.
    fakes.at(0x800619FC);   // blink_phase_update: the pulse stays as the test sets it
    mem.put_u32(t::pulse_style_a, 0);
    mem.put_u32(t::pulse_style_b, 10);
    mem.put_bytes(t::style_table, {0, 0, 0, 255, 255, 0, 0, 0});
    mem.put_bytes(t::style_table + 80, {255, 255, 254, 255, 0, 0, 1, 2});
    struct Case {
        float pulse;
        Bytes result;
    };
    const Case cases[] = {
        {0.0f, {0, 0, 0, 255, 255, 0, 0, 0}},
        {1.0f, {255, 255, 254, 255, 0, 0, 1, 2}},
        {0.5f, {128, 128, 127, 255, 128, 0, 0, 1}},   // 127.5 to 128, 0.5 to 0, 1.0: ties to even
    };
    for (const Case& c : cases) {
        mem.put_f32(t::pulse, c.pulse);
        run(text_style_set_800737E4, 20);
        EXPECT_EQ(colours(), c.result) << c.pulse;
    }
    EXPECT_EQ(fakes.at(0x800619FC).count(), 1u) << "blink_phase_update runs once, then from the frame table";
    EXPECT_EQ(mem.u32(t::frame_callback_table), 0x800619FCu);
    EXPECT_EQ(mem.u32(t::frame_callback_table + 4), 0u);
    EXPECT_EQ(mem.u8(t::pulse_registered), 1u);

    // The table takes ten; an eleventh is dropped.
    for (uint32_t i = 1; i < 11; ++i) {
        run(frame_callback_add_8007377C, 0x80F00000u + i);
    }
    EXPECT_EQ(mem.u32(t::frame_callback_table + 36), 0x80F00009u);
    EXPECT_EQ(mem.u32(t::frame_callback_table + 40), 0u);
}

TEST_F(TextTest, DefaultStateAndPosition) {
    mem.put_u8(t::font, 1);
    const uint32_t place = mem.alloc(32);
    call(text_state_reset_800729CC)
        .args(place, place + 8, place + 12, place + 14)
        .reg(ozarur::reg::t0, place + 16)
        .reg(ozarur::reg::t1, place + 17)
        .reg(ozarur::reg::t2, place + 18)
        .run();
    EXPECT_EQ(mem.bytes(place, 8), (Bytes{230, 230, 230, 255, 230, 230, 230, 255}));
    EXPECT_EQ(mem.f32(place + 8), -1.0f);
    EXPECT_EQ(mem.bytes(place + 12, 7), (Bytes{0, 0, 0, 0, 0, 3, 1})) << "font 0's gap and spacing";

    mem.put_u16(t::x, 5);
    mem.put_u16(t::y, 6);
    run(text_position_set_80073270, 0x18000, 100);
    EXPECT_EQ(mem.s16(t::x), 5);
    EXPECT_EQ(mem.s16(t::y), 100);
    run(text_position_set_80073270, -7, -32768);
    EXPECT_EQ(mem.s16(t::x), -7);
    EXPECT_EQ(mem.s16(t::y), 100);
}

TEST_F(TextTest, ByteLengthsAndWidths) {
    const uint32_t abc = text("ABC"), two = text(Bytes{0xFF, 0, 'A', 0, 'B', 0, 0});
    struct Length {
        uint32_t text;
        int16_t limit;
        uint32_t bytes;
    };
    const Length lengths[] = {
        {abc, -1, 4}, {abc, 2, 2}, {abc, 9, 4}, {abc, 0, 1}, {text(""), 3, 1},
        {two, -1, 7}, {two, 1, 3}, {two, 0, 3}, {two, 2, 5}, {text(Bytes{0xFF, 0, 0}), -1, 3},
    };
    for (const Length& c : lengths) {
        EXPECT_EQ(run(text_byte_length_80072934, c.text, int32_t(c.limit)).v0(), c.bytes) << mem.text(c.text) << " " << c.limit;
    }
    struct Width {
        uint32_t text;
        int16_t limit;
        int32_t width;
    };
    const Width widths[] = {
        {text("AB"), -1, 17},       {text("AB"), 1, 8},        {text("AB"), 0, -1},
        {text("AB\nCCCC"), -1, 17}, {text("A B"), -1, 21},     {text("A0E"), -1, 16},   // unknown codes advance as spaces
        {text("AD"), -1, 12},       {text("a^b"), -1, 15},     {two, -1, 17},
        {text(""), -1, -1},
    };
    for (const Width& c : widths) {
        EXPECT_EQ(run(text_measure_800732AC, c.text, int32_t(c.limit)).v0_s32(), c.width) << mem.text(c.text) << " " << c.limit;
    }
    EXPECT_EQ(run(text_right_aligned_x_8007347C, text("AB"), 100).v0_s32(), 83);
    EXPECT_EQ(run(text_centered_x_800734AC, text("AB"), 100).v0_s32(), 92);
    // An empty text is -1 wide; halved unsigned it moves the centre one to the right (kept).
    EXPECT_EQ(run(text_centered_x_800734AC, text(""), 100).v0_s32(), 101);
}

TEST_F(TextTest, DrawingStopsAtTheByteLimit) {
    mem.put_u16(t::x, 10);
    mem.put_u16(t::y, 20);
    const uint32_t two = text(Bytes{0xFF, 0, 'A', 0, 'B', 0, 'a', 0, 0});
    for (int32_t k = 1; k <= 3; ++k) {
        restart();
        call(text_draw_now_80072A38).reg(ozarur::reg::s0, two).reg(ozarur::reg::s7, uint32_t(1 + 2 * k)).run();
        EXPECT_EQ(glyphs().size(), size_t(k)) << "limit " << 1 + 2 * k;
    }
    // A limit of 0 draws nothing; text_draw_string with 0 characters still draws one.
    restart();
    call(text_draw_now_80072A38).reg(ozarur::reg::s0, two).reg(ozarur::reg::s7, 0).run();
    EXPECT_EQ(glyphs().size(), 0u);
    run(text_draw_string_80072DA4, text("BA"), 0);
    EXPECT_EQ(glyphs(), (std::vector<DrawnGlyph>{{10, 20, 8, 8, 8, 0}}));
}

TEST_F(TextTest, AlignmentMovesTheKeepValueToo) {
    mem.put_u16(t::x, 55);
    mem.put_u16(t::y, 66);
    mem.put_u32(t::align, 0);
    run(text_draw_800734E0, -32768, -32768, text("AB"));
    EXPECT_EQ(mem.s16(t::x), 55);
    EXPECT_EQ(mem.s16(t::y), 66);
    mem.put_u32(t::align, 2);
    run(text_draw_800734E0, -32768, -32768, text("AB"));
    EXPECT_EQ(mem.s16(t::x), -32768 - 17 + 65536) << "shifted by the width and stored (kept)";
    EXPECT_EQ(mem.s16(t::y), 66);
}

TEST_F(TextTest, RecordedTextsCarryTheirStateAndFitTheCountByte) {
    mem.put_f32(t::record_mode, -1.0f);
    mem.put_u8(t::recorder_ready, 0);
    mem.put_u16(t::x, 0);
    mem.put_u16(t::y, 0);
    mem.put_f32(t::level, -1.0f);
    auto buffer = [&] { return mem.bytes(t::command_buffer, mem.u32(t::command_length)); };

    // A two-byte text with one character: the marker and the pair.
    run(text_draw_string_80072DA4, text(Bytes{0xFF, 0x12, 0x34, 0x56, 0x78, 0, 0}), 1);
    EXPECT_EQ(buffer(), (Bytes{6, 3, 0xFF, 0x12, 0x34}));

    // A text of 300 characters is cut at 255, a whole character, with nothing else lost.
    const uint32_t long_text = text(std::string(300, 'A').c_str());
    run(text_draw_string_80072DA4, long_text, -1);
    Bytes b = buffer();
    ASSERT_EQ(b.size(), 5u + 2 + 255);
    EXPECT_EQ(b[5], 6);
    EXPECT_EQ(b[6], 255);
    EXPECT_EQ(Bytes(b.begin() + 7, b.end()), Bytes(255, 'A'));

    // Two-byte: 200 characters (401 bytes) cut to the marker and 127 pairs.
    Bytes wide{0xFF};
    for (int i = 0; i < 200; ++i) {
        wide.insert(wide.end(), {0, 'B'});
    }
    wide.insert(wide.end(), {0, 0});
    run(text_draw_string_80072DA4, text(wide), -1);
    b = buffer();
    ASSERT_EQ(b.size(), 262u + 2 + 255);
    EXPECT_EQ(b[263], 255);
    EXPECT_EQ(b[264], 0xFF);
    EXPECT_EQ(b.back(), 'B');

    // Replayed as the text script does (its bytes in s0, the count in s7), every glyph of the
    // cut text is drawn and nothing after it.
    mem.put_f32(t::record_mode, 1.0f);
    mem.put_u16(d::screen_margin_x, uint16_t(-2000));   // room for the whole line
    restart();
    call(text_draw_now_80072A38).reg(ozarur::reg::s0, t::command_buffer + 264).reg(ozarur::reg::s7, 255).run();
    EXPECT_EQ(glyphs().size(), 127u);
}

TEST_F(TextTest, ADroppedTextLeavesItsStateChangesToTheNextOne) {
    mem.put_f32(t::record_mode, -1.0f);
    mem.put_u32(t::command_length, 1690);
    mem.put_u8(t::recorder_ready, 1);
    mem.put_u8(t::recorded_font, 0);
    mem.put_u8(t::recorded_line_gap, 3);
    mem.put_u8(t::recorded_spacing, 1);
    mem.put_f32(t::recorded_level, -1.0f);
    mem.put_bytes(t::recorded_colors, {230, 230, 230, 255, 230, 230, 230, 255});
    mem.put_u16(t::x, 40);
    run(text_draw_string_80072DA4, text("AB"), -1);   // 5 + 5 = 10 bytes: reaches 1700
    EXPECT_EQ(mem.u32(t::command_length), 1690u);
    EXPECT_EQ(mem.s16(t::recorded_x), 0);
    mem.put_u32(t::command_length, 0);
    run(text_draw_string_80072DA4, text("AB"), -1);
    EXPECT_EQ(mem.bytes(t::command_buffer, 10), (Bytes{3, 0, 40, 0, 0, 6, 3, 'A', 'B', 0}));
}

} // namespace
