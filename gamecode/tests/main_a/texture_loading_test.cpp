// Texture loads of the 2-D drawing: the block and tile sequences checked field by field against
// the renderer's GBI encoding table, the cache of the last region, the look-up-table switch, the
// render mode chosen by format, and the mask widths.
#include <gtest/gtest.h>

#include "gamecode/main_a/draw_2d.hpp"
#include "gamecode/testing/display_list.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"
#include "prism/gbi_encoding.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace d = gamecode::draw_2d;
namespace gbi = Prism::gbi;
using Words = std::vector<CommandWords>;

namespace {

CommandWords words(gbi::Command c) { return {c.w0, c.w1}; }

class TextureLoadingTest : public GameCodeTest {
protected:
    uint32_t start = 0;
    uint32_t image = 0;
    void SetUp() override {
        GameCodeTest::SetUp();
        image = mem.alloc(0x4000);
        // One-cycle mode, palette lookup off: only the load commands follow a load.
        mem.put_u32(d::render_mode, 1);
        mem.put_u32(d::tlut_mode, 0);
        start = start_display_list(mem);
    }
    CallResult load(uint32_t address, uint32_t fmt, uint32_t siz, uint32_t w, uint32_t h, uint32_t s0, uint32_t t0,
                    uint32_t s1, uint32_t t1, uint32_t palette, uint32_t region) {
        start = start_display_list(mem);
        return call(texture_load_80055F78).args(address, fmt, siz, w, h, s0, t0, s1, t1, palette, region).run();
    }
    Words emitted() const { return emitted_commands(mem, start); }
};

TEST_F(TextureLoadingTest, TileMaskBitsIsTheCeilingLogOfTheMagnitude) {
    const std::pair<int32_t, uint32_t> cases[] = {{-16, 4}, {17, 5}, {2000, 10}, {1, 0}, {0, 0}, {2, 1}, {3, 2},
                                                  {-3, 2}, {512, 9}, {513, 10}, {64, 6}, {65, 7}};
    for (auto [n, bits] : cases) {
        EXPECT_EQ(run(tile_mask_bits_80055868, n).v0(), bits) << n;
    }
}

TEST_F(TextureLoadingTest, WholeWidthLoadOfRowsEightToFifteen) {
    // A 32 x 32 CI 8-bit image, rows 8..15, palette 3, with palette lookup off and copy mode.
    mem.put_u32(d::render_mode, 0);
    mem.put_u32(d::render_flags, d::flag_alpha_compare);
    CallResult r = load(image, 2, 1, 32, 32, 0, 8, 31, 15, 3, 0);
    const uint32_t fields = 3 << 14 | 5 << 4;   // masks 5 (32 columns), maskt 3 (8 rows)
    EXPECT_EQ(emitted(), (Words{
                             {0xE3001001, 0x00008000},
                             words(gbi::encode::image(gbi::rdp::SETTIMG, 2, 2, 1, image + 256)),
                             {0xF5500000, 0x07000000 | fields},
                             {0xE6000000, 0},
                             {0xF3000000, 0x07000000 | 127 << 12 | 512},   // 128 16-bit units, 4 words a row
                             {0xE7000000, 0},
                             words(gbi::encode::setTile(0, 2, 1, 4, 0, 3, 0, 3, 0, 0, 5, 0)),
                             words(gbi::encode::tileSize(gbi::rdp::SETTILESIZE, 0, 0, 8 * 4, 31 * 4, 15 * 4)),
                         }));
    EXPECT_EQ(r.stack_word(16) & 0xFFFF, 8u) << "the row count over the height argument";
    EXPECT_EQ(mem.u32(d::texture_cache_address), image + 256);
    EXPECT_EQ(mem.words(d::texture_cache_bounds, 2), (std::vector<uint32_t>{0, 0}));
    auto list = decode_range(rdram, start, display_list_end(mem));
    EXPECT_TRUE(check_addresses(list).empty());
    EXPECT_EQ(list[4].field("texels"), 128u);

    // The same region again: no load; other rows load again.
    EXPECT_EQ((load(image, 2, 1, 32, 32, 0, 8, 31, 15, 3, 0), emitted()), Words{});
    EXPECT_EQ((load(image, 2, 1, 32, 32, 0, 9, 31, 15, 3, 0), emitted()).size(), 7u);
}

TEST_F(TextureLoadingTest, BlockLoadsByFormatAndSize) {
    struct Case {
        uint32_t fmt, siz, w, h;
        uint32_t load_fmt, load_siz, last, dxt;   // load block
        uint32_t tile_fmt, tile_siz, line;        // render tile
    };
    const Case cases[] = {
        {0, 2, 64, 64, 0, 2, 2047, 128, 0, 2, 16},   // 4096 texels: the count is clamped
        {0, 3, 16, 8, 0, 3, 127, 256, 0, 3, 4},      // 32-bit: the line counts 2 bytes a texel
        {3, 2, 8, 4, 3, 2, 31, 1024, 3, 2, 2},
        {3, 1, 16, 16, 3, 2, 127, 1024, 3, 1, 2},
        {3, 0, 16, 16, 3, 2, 63, 2048, 3, 0, 1},
        {4, 1, 24, 2, 4, 2, 23, 683, 4, 1, 3},
        {4, 0, 64, 4, 4, 2, 63, 512, 4, 0, 4},
        {2, 0, 32, 16, 2, 2, 127, 1024, 2, 0, 2},
    };
    for (const Case& c : cases) {
        mem.put_u32(d::texture_cache_address, 0);
        load(image, c.fmt, c.siz, c.w, c.h, 0, 0, c.w - 1, c.h - 1, 0, 0);
        auto list = decode_range(rdram, start, display_list_end(mem));
        ASSERT_GE(list.size(), 7u) << c.fmt << "/" << c.siz;
        auto at = [&](std::string_view name) {
            for (const DlCommand& cmd : list)
                if (cmd.name == name && !(name == "G_SETTILE" && cmd.field("tile") == 7)) return cmd;
            return DlCommand{};
        };
        std::string what = std::to_string(c.fmt) + "/" + std::to_string(c.siz);
        EXPECT_EQ(at("G_SETTIMG").field("fmt"), c.load_fmt) << what;
        EXPECT_EQ(at("G_SETTIMG").field("siz"), c.load_siz) << what;
        EXPECT_EQ(at("G_LOADBLOCK").field("texels") - 1, c.last) << what;
        EXPECT_EQ(at("G_LOADBLOCK").field("dxt"), c.dxt) << what;
        EXPECT_EQ(at("G_SETTILE").field("fmt"), c.tile_fmt) << what;
        EXPECT_EQ(at("G_SETTILE").field("siz"), c.tile_siz) << what;
        EXPECT_EQ(at("G_SETTILE").field("line"), c.line) << what;
        EXPECT_EQ(at("G_SETTILESIZE").field("lrs"), (c.w - 1) * 4) << what;
        EXPECT_EQ(at("G_SETTILESIZE").field("lrt"), (c.h - 1) * 4) << what;
    }
}

TEST_F(TextureLoadingTest, RegionLoadUsesTheTileFormAndReloadsWhenItsBoundsChange) {
    // Columns 4..11, rows 2..9 of a 32 x 16 I 4-bit image.
    mem.put_u32(d::render_mode, 3);
    load(image, 4, 0, 32, 16, 4, 2, 11, 9, 0, 1);
    const uint8_t masks = 3, maskt = 3;   // |4 - 11| = 7, |2 - 9| = 7
    EXPECT_EQ(emitted(), (Words{
                             words(gbi::encode::image(gbi::rdp::SETTIMG, 4, 1, 16, image)),
                             words(gbi::encode::setTile(7, 4, 1, 1, 0, 0, 0, maskt, 0, 0, masks, 0)),
                             {0xE6000000, 0},
                             words(gbi::encode::tileSize(gbi::rdp::LOADTILE, 7, 4 * 2, 2 * 4, 11 * 2, 9 * 4)),
                             {0xE7000000, 0},
                             words(gbi::encode::setTile(0, 4, 0, 1, 0, 0, 0, maskt, 0, 0, masks, 0)),
                             words(gbi::encode::tileSize(gbi::rdp::SETTILESIZE, 0, 4 * 4, 2 * 4, 11 * 4, 9 * 4)),
                         }));
    EXPECT_EQ(mem.words(d::texture_cache_bounds, 2), (std::vector<uint32_t>{4 << 16 | 2, 11 << 16 | 9}));
    EXPECT_EQ((load(image, 4, 0, 32, 16, 4, 2, 11, 9, 0, 1), emitted()), Words{});
    EXPECT_EQ((load(image, 4, 0, 32, 16, 5, 2, 11, 9, 0, 1), emitted()).size(), 7u) << "a new first column reloads";
}

TEST_F(TextureLoadingTest, RenderModeAndPaletteLookupFollowTheFormat) {
    struct Case {
        uint32_t flags, fmt;
        int32_t mode;
        uint32_t flags_after;
    };
    const Case cases[] = {
        {0, 0, 1, 0},        {0x1, 0, 0, 0x1},     {0x9, 2, 1, 0x9},   {0x8001, 0, 1, 0x8001},
        {0, 5, 4, 0},        {0, 4, 3, 0},         {0x1, 4, 2, 0x1},   {0x1, 3, 2, 0x21},
        {0, 3, 3, 0x20},     {0, 7, -5, 0},
    };
    for (const Case& c : cases) {
        mem.put_u32(d::render_mode, uint32_t(-5));
        mem.put_u32(d::render_flags, c.flags);
        mem.put_u32(d::texture_cache_address, 0);
        load(image, c.fmt, 1, 8, 8, 0, 0, 7, 7, 0, 0);
        EXPECT_EQ(mem.s32(d::render_mode), c.mode) << c.fmt << " flags " << c.flags;
        EXPECT_EQ(mem.u32(d::render_flags), c.flags_after) << c.fmt;
    }

    // The lookup switch only when it changes: CI after I turns it on, CI again leaves it.
    auto switches = [&] {
        std::vector<uint32_t> out;
        for (const CommandWords& w : emitted())
            if (w.first == 0xE3001001) out.push_back(w.second);
        return out;
    };
    mem.put_u32(d::render_flags, 0);
    load(image, 4, 1, 8, 8, 0, 0, 7, 7, 0, 0);
    load(image + 64, 2, 1, 8, 8, 0, 0, 7, 7, 0, 0);
    EXPECT_EQ(switches(), std::vector<uint32_t>{0x8000});
    load(image + 128, 2, 1, 8, 8, 0, 0, 7, 7, 0, 0);
    EXPECT_EQ(switches(), std::vector<uint32_t>{});
    load(image + 192, 0, 2, 8, 8, 0, 0, 7, 7, 0, 0);
    EXPECT_EQ(switches(), std::vector<uint32_t>{0});

    // An unknown format loads nothing but still takes the cache words (kept).
    load(image + 256, 7, 1, 8, 8, 0, 2, 7, 7, 0, 0);
    EXPECT_EQ(emitted(), Words{});
    EXPECT_EQ(mem.u32(d::texture_cache_address), image + 256 + 16);
}

TEST_F(TextureLoadingTest, ColourIndexedWithASecondTile) {
    mem.put_u32(d::render_mode, 4);
    mem.put_u32(d::tlut_mode, 1);
    load(image, 5, 1, 16, 8, 0, 0, 15, 7, 2, 0);
    Words w = emitted();
    ASSERT_EQ(w.size(), 9u);
    EXPECT_EQ(w[0], words(gbi::encode::image(gbi::rdp::SETTIMG, 2, 2, 1, image)));
    EXPECT_EQ(w[5], words(gbi::encode::setTile(0, 2, 1, 2, 0, 2, 0, 3, 0, 0, 4, 0)));
    // Tile 1: 4-bit CI, one mask step wider in s, shift 15 in s.
    EXPECT_EQ(w[7], words(gbi::encode::setTile(1, 2, 0, 2, 0, 2, 0, 3, 0, 0, 5, 15)));
    EXPECT_EQ(w[8], words(gbi::encode::tileSize(gbi::rdp::SETTILESIZE, 1, 0, 0, 15 * 4, 7 * 4)));
}

} // namespace
