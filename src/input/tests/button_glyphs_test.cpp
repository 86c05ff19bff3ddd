// The glyph sheet, the glyph of a binding and the glyph display lists word by word.
#include "vessik/input/button_glyphs.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "input_fixture.hpp"
#include "ozarur/game_memory.hpp"
#include "temp_data_folder.hpp"
#include "testsupport/native_bench.hpp"

namespace vessik::input::testing {
namespace {

using ozarur::game_byte;
using ozarur::game_word;

std::string sheet(uint32_t count, uint32_t glyphs_present, uint32_t width = 64) {
    std::string bytes = "Q4BG";
    for (uint32_t v : {count, width, 56u}) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char(v >> shift);
    }
    for (uint32_t g = 0; g < glyphs_present; g++) bytes += std::string(glyph_bytes, char(g + 1));
    return bytes;
}

class GlyphTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        reset_glyphs_for_tests();
        rdram = testsupport::bench_memory();
        set_glyph_sheet_path_for_tests(folder.data() / "button_glyphs.bin");
    }
    void TearDown() override {
        reset_glyphs_for_tests();
        InputTest::TearDown();
    }
    std::string load(const std::string& bytes) {
        testing_support::write_text(folder.data() / "button_glyphs.bin", bytes);
        return printed_by([&] { load_glyph_sheet(rdram); });
    }
    std::vector<uint32_t> words(uint32_t from, uint32_t to) {
        std::vector<uint32_t> out;
        for (uint32_t a = from; a < to; a += 4) out.push_back(game_word(rdram, a));
        return out;
    }

    testing_support::ScopedDataFolder folder;
    uint8_t* rdram = nullptr;
};

TEST_F(GlyphTest, SheetLoading) {
    struct Case {
        std::string bytes;
        const char* printed;
        uint32_t count;
    } cases[] = {
        {sheet(200, 142), "", 142},
        {sheet(0, 0), "", 0},
        {sheet(3, 2), "[Controls] Truncated assets/button_glyphs.bin\n", 0},
        {sheet(3, 3, 32), "[Controls] Missing or invalid assets/button_glyphs.bin\n", 0},
        {"Q4B", "[Controls] Missing or invalid assets/button_glyphs.bin\n", 0},
    };
    for (const Case& c : cases) {
        reset_glyphs_for_tests();
        set_glyph_sheet_path_for_tests(folder.data() / "button_glyphs.bin");
        EXPECT_EQ(load(c.bytes), c.printed);
        EXPECT_EQ(glyph_count(), c.count);
        EXPECT_EQ(load(sheet(5, 5)), "");  // one attempt per run
        EXPECT_EQ(glyph_count(), c.count);
    }
    EXPECT_EQ(game_byte(rdram, glyph_sheet_address + 141 * glyph_bytes + 7), 142);
    // A folder where the sheet should be reads as missing.
    reset_glyphs_for_tests();
    set_glyph_sheet_path_for_tests(folder.data());
    EXPECT_EQ(printed_by([&] { load_glyph_sheet(rdram); }), "[Controls] Missing or invalid assets/button_glyphs.bin\n");
}

// The sheet the build draws: every glyph the bindings choose has a shape with its label cut out.
TEST_F(GlyphTest, TheBuiltSheetLoadsWhole) {
    set_glyph_sheet_path_for_tests(VESSIK_BUTTON_GLYPHS);
    EXPECT_EQ(printed_by([&] { load_glyph_sheet(rdram); }), "");
    ASSERT_EQ(glyph_count(), max_glyphs);
    for (uint32_t g = 0; g < max_glyphs; g++) {
        int opaque = 0;
        for (uint32_t i = 0; i < glyph_bytes; i++) opaque += (game_byte(rdram, glyph_sheet_address + g * glyph_bytes + i) & 15) == 15;
        if (g == 48 || g == 65) {
            EXPECT_EQ(opaque, 0) << g;  // no binding shows these
        } else {
            EXPECT_GT(opaque, 300) << g;
        }
    }
    // The key "A": its centre column crosses the keycap and the letter cut out of it.
    int transitions = 0;
    uint8_t last = 0;
    for (uint32_t y = 4; y < 44; y++) {
        uint8_t alpha = game_byte(rdram, glyph_sheet_address + 66 * glyph_bytes + y * 64 + 32) & 15;
        transitions += (alpha >= 8) != (last >= 8);
        last = alpha;
    }
    EXPECT_GE(transitions, 3);
}

TEST(GlyphTable, BindingsToGlyphs) {
    struct Case {
        BindingKind kind;
        uint32_t value;
        bool ps;
        uint16_t index;
        uint32_t tint;
    } cases[] = {
        {BindingKind::button, 0, false, 0, 0x6CC24AFF},     {BindingKind::button, 0, true, 10, 0x7CB2E8FF},
        {BindingKind::button, 3, true, 13, 0x43C6A5FF},     {BindingKind::button, 6, true, 19, 0xFFFFFFFF},
        {BindingKind::button, 5, false, 23, 0xFFFFFFFF},    {BindingKind::button, 14, false, 32, 0xFFFFFFFF},
        {BindingKind::button, 19, false, 28, 0xFFFFFFFF},   {BindingKind::button, 21, false, no_glyph, 0xFFFFFFFF},
        {BindingKind::axis_positive, 4, false, 6, 0xFFFFFFFF}, {BindingKind::axis_negative, 4, true, 16, 0xFFFFFFFF},
        {BindingKind::axis_positive, 1, false, 37, 0xFFFFFFFF}, {BindingKind::axis_negative, 2, false, 42, 0xFFFFFFFF},
        {BindingKind::axis_positive, 6, false, no_glyph, 0xFFFFFFFF},
        {BindingKind::key, SDL_SCANCODE_B, false, 67, 0xFFFFFFFF}, {BindingKind::key, SDL_SCANCODE_LCTRL, false, 51, 0xFFFFFFFF},
        {BindingKind::key, SDL_SCANCODE_KP_0, false, 131, 0xFFFFFFFF}, {BindingKind::key, SDL_SCANCODE_1, false, 93, 0xFFFFFFFF},
        {BindingKind::key, SDL_SCANCODE_0, false, 92, 0xFFFFFFFF}, {BindingKind::key, SDL_SCANCODE_F12, false, 113, 0xFFFFFFFF},
        {BindingKind::key, SDL_SCANCODE_KP_9, false, 140, 0xFFFFFFFF}, {BindingKind::key, SDL_SCANCODE_RGUI, false, 64, 0xFFFFFFFF},
        {BindingKind::key, SDL_SCANCODE_PRINTSCREEN, false, 141, 0xFFFFFFFF}, {BindingKind::key, 300, false, 141, 0xFFFFFFFF},
        {BindingKind::stick, 2, false, 33, 0xFFFFFFFF},    {BindingKind::stick, 1, false, 35, 0xFFFFFFFF},
        {BindingKind::none, 0, false, no_glyph, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        GlyphRef g = glyph_for_binding(c.kind, c.value, c.ps);
        EXPECT_EQ(g.index, c.index) << int(c.kind) << " " << c.value;
        if (c.index != no_glyph) {
            EXPECT_EQ(g.tint, c.tint) << int(c.kind) << " " << c.value;
        }
    }
}

TEST_F(GlyphTest, ABatchWordByWord) {
    load(sheet(60, 60));
    game_word(rdram, 0x80125ABC) = 0x80200000;  // the game's display-list write pointer
    hold_keys("0:Return:1");
    poll_input();  // the keyboard on port 0
    begin_glyph_batch(rdram);
    draw_button_glyph(rdram, 0, 1, 10, 20, 16, 14);  // B for the keyboard: Shift
    draw_glyph_fill(rdram, -2, 5, 4, 3, 0x11223344);
    draw_button_glyph(rdram, 1, 0, 30, 40, 12, 10);  // nobody on port 1: the pad's A
    end_glyph_batch(rdram);
    std::vector<uint32_t> expected = {
        0xE7000000, 0, 0xE0525464, 0x10000064, 0x64000027, 0, 0x64000019, 0, 0x6400001B, 0,
        0xEF002CF0, 0x00504240, 0xE7000000, 0, 0xFCFF97FF, 0xFF2DFEFF,
        // Shift, 16 x 14 at (10, 20)
        0xFA000000, 0xFFFFFFFF, 0xFD900000, 0x00C00000 + 50 * 3584, 0xF5900000, 0x07080200, 0xE6000000, 0,
        0xF3000000, 0x076FF100, 0xE7000000, 0, 0xF5881000, 0x00080200, 0xF2000000, 0x000FC0DC,
        0xE4000000 | 26 << 14 | 34 << 2, 10 << 14 | 20 << 2, 0xE1000000, 0, 0xF1000000, (0x10000 / 16) << 16 | 0xE000 / 14,
        // the fill: its own combiner, the left edge clipped at 0
        0xE7000000, 0, 0xFCFFFFFF, 0xFFFDF6FB, 0xFA000000, 0x11223344, 0xF6000000 | 2 << 14 | 8 << 2, 0 << 14 | 5 << 2,
        // A, back on the glyph combiner
        0xE7000000, 0, 0xFCFF97FF, 0xFF2DFEFF, 0xFA000000, 0x6CC24AFF, 0xFD900000, 0x00C00000, 0xF5900000, 0x07080200,
        0xE6000000, 0, 0xF3000000, 0x076FF100, 0xE7000000, 0, 0xF5881000, 0x00080200, 0xF2000000, 0x000FC0DC,
        0xE4000000 | 42 << 14 | 50 << 2, 30 << 14 | 40 << 2, 0xE1000000, 0, 0xF1000000, (0x10000 / 12) << 16 | 0xE000 / 10,
        0xE7000000, 0, 0x6400001C, 0, 0x6400001A, 0, 0x64000028, 0, 0xDF000000, 0,
    };
    EXPECT_EQ(words(0x80C80000, 0x80C80000 + 4 * uint32_t(expected.size())), expected);
    EXPECT_EQ(words(0x80200000, 0x80200008), (std::vector<uint32_t>{0xDE000000, 0x00C80000}));
    EXPECT_EQ(game_word(rdram, 0x80125ABC), 0x80200008u);

    // Five batches: the fifth reuses the first buffer; one that never started links nothing.
    GlyphBatch batches[4];
    for (GlyphBatch& b : batches) b.open(rdram);
    EXPECT_EQ(batches[0].buffer_start(), 0x80C84000u);
    EXPECT_EQ(batches[3].buffer_start(), 0x80C80000u);
    batches[3].finish();
    EXPECT_EQ(game_word(rdram, 0x80125ABC), 0x80200008u);
    batches[3].add_glyph(60, 0, 0, 0, 16, 14);  // beyond the sheet: skipped
    EXPECT_FALSE(batches[3].started());
    end_glyph_batch(rdram);  // none open: nothing
    EXPECT_EQ(game_word(rdram, 0x80125ABC), 0x80200008u);
}

TEST_F(GlyphTest, AFullBatchDropsSpritesButCloses) {
    load(sheet(1, 1));
    game_word(rdram, 0x80125ABC) = 0;
    GlyphBatch batch;
    batch.open(rdram);
    for (int i = 0; i < 400; i++) batch.add_glyph(0, 0xFFFFFFFF, 0, 0, 16, 14);
    EXPECT_LE(batch.write_position() + 0x100, batch.buffer_start() + 0x4000 + 88);
    batch.finish();
    EXPECT_LE(batch.write_position(), batch.buffer_start() + 0x4000);
    EXPECT_EQ(game_word(rdram, batch.write_position() - 8), 0xDF000000u);
}

} // namespace
} // namespace vessik::input::testing
