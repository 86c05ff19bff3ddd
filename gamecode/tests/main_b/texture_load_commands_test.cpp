// Texture and palette load commands of model drawing: exact words of the block and tile forms,
// wrap, mirror and mask fields, the look-up-table mode and palettes loaded only when they change,
// the tile-size override, and the registers the routine leaves.
#include <gtest/gtest.h>

#include "gamecode/main_a/image_banks.hpp"
#include "gamecode/main_b/texture_load_commands.hpp"
#include "gamecode/testing/display_list.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"
#include "prism/gbi_encoding.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace tl = gamecode::texture_load_commands;
namespace ib = gamecode::image_banks;
namespace gbi = Prism::gbi;
namespace reg = ozarur::reg;
using Words = std::vector<CommandWords>;

namespace {

constexpr uint32_t texture = ib::image_is_texture;
CommandWords words_of(gbi::Command c) { return {c.w0, c.w1}; }

class TextureLoadCommandsTest : public GameCodeTest {
protected:
    uint32_t pointer_at = 0, start = 0, data = 0;
    void SetUp() override {
        GameCodeTest::SetUp();
        pointer_at = mem.alloc(8);
        data = mem.alloc(0x2000);
        restart();
    }
    void restart() {
        start = mem.alloc(0x400);
        mem.put_u32(pointer_at, start);
    }
    uint32_t image(uint16_t w, uint16_t h, uint8_t size, uint8_t format, uint32_t flags = texture, uint16_t palette = 0x8000) {
        return write_image_bank(mem, 0, {{"T", w, h, size, format, palette, data, flags}});
    }
    uint32_t rect(uint16_t s0, uint16_t t0, uint16_t s1, uint16_t t1) { return mem.new_halves({s0, t0, s1, t1}); }
    CallResult load(uint32_t record, uint32_t texture_rect = 0, uint32_t tile_rect = 0, uint32_t palettes = 0) {
        return call(texture_load_commands_8007825C)
            .reg(reg::s1, record)
            .reg(reg::s0, texture_rect)
            .reg(reg::s3, tile_rect)
            .reg(reg::s4, palettes)
            .reg(reg::s5, pointer_at)
            .reg(reg::s2, 0x5A5A)
            .may_change({reg::s2})
            .run();
    }
    Words appended() const {
        Words out;
        for (uint32_t a = start; a < mem.u32(pointer_at); a += 8) out.emplace_back(mem.u32(a), mem.u32(a + 4));
        return out;
    }
};

TEST_F(TextureLoadCommandsTest, BlockAndTileFormsWordForWord) {
    struct Case {
        const char* what;
        uint16_t w, h;
        uint32_t flags;
        bool with_rect;
        Words words;
    };
    const Case cases[] = {
        {"32 x 32 16-bit block", 32, 32, texture, false,
         {{0xFD100000, 0}, {0xF5100000, 0x07014050}, {0xE6000000, 0}, {0xF3000000, 0x073FF100}, {0xE7000000, 0},
          {0xF5101000, 0x00014050}, {0xF2000000, 0x0007C07C}}},
        {"64 x 64 16-bit block, clamped", 64, 64, texture | ib::image_clamp_s | ib::image_clamp_t, false,
         {{0xFD100000, 0}, {0xF5100000, 0x07080200}, {0xE6000000, 0}, {0xF3000000, 0x077FF080}, {0xE7000000, 0},
          {0xF5102000, 0x00080200}, {0xF2000000, 0x000FC0FC}}},
        {"64 x 64 16-bit tile (8, 4)-(23, 19)", 64, 64, texture, true,
         {{0xFD10003F, 0}, {0xF5100800, 0x07010040}, {0xE6000000, 0}, {0xF4020010, 0x0705C04C}, {0xE7000000, 0},
          {0xF5100800, 0x00010040}, {0xF2020010, 0x0005C04C}}},
    };
    for (const Case& c : cases) {
        restart();
        const uint32_t r = c.with_rect ? rect(8 * 32, 4 * 32, 23 * 32, 19 * 32) : 0;
        load(image(c.w, c.h, 2, 0, c.flags), r);
        Words expected = c.words;
        expected[0].second = data;
        EXPECT_EQ(appended(), expected) << c.what;
    }
}

TEST_F(TextureLoadCommandsTest, FormatsSizesWrapAndMirror) {
    struct Case {
        uint8_t format, size;
        uint32_t flags;
        bool tile;
        uint32_t load_siz, tile_siz, line;
        uint32_t cms, cmt, masks, maskt;
    };
    const Case cases[] = {
        {2, 1, texture, false, 2, 1, 4, 0, 0, 5, 4},   // 32 x 16 CI 8-bit
        {2, 0, texture | ib::image_mirror_s, false, 2, 0, 2, 1, 0, 5, 4},
        {3, 1, texture | ib::image_clamp_t | ib::image_mirror_t, false, 2, 1, 4, 0, 3, 5, 0},
        {4, 3, texture | ib::image_clamp_s | ib::image_mirror_s, false, 2, 0, 2, 3, 0, 0, 4},   // I, not 8-bit: 4-bit
        {0, 3, texture, false, 3, 3, 8, 0, 0, 5, 4},
        {2, 0, texture, true, 1, 0, 1, 0, 0, 3, 3},     // tile form (8, 4)-(15, 11): 4-bit loads as 8-bit
        {3, 2, texture, true, 2, 2, 2, 0, 0, 3, 3},
    };
    for (const Case& c : cases) {
        restart();
        mem.put_u32(tl::tlut_mode, c.format == 2 ? 1 : 0);
        load(image(32, 16, c.size, c.format, c.flags), c.tile ? rect(8 * 32, 4 * 32, 15 * 32, 11 * 32) : 0);
        auto list = decode_range(rdram, start, mem.u32(pointer_at));
        ASSERT_EQ(list.size(), 7u);
        std::string what = std::to_string(c.format) + "/" + std::to_string(c.size);
        EXPECT_EQ(list[0].field("fmt"), c.format) << what;
        EXPECT_EQ(list[0].field("siz"), c.load_siz) << what;
        EXPECT_EQ(list[5].field("siz"), c.tile_siz) << what;
        EXPECT_EQ(list[5].field("line"), c.line) << what;
        for (int i : {1, 5}) {
            EXPECT_EQ(list[i].field("cms"), c.cms) << what;
            EXPECT_EQ(list[i].field("cmt"), c.cmt) << what;
            EXPECT_EQ(list[i].field("masks"), c.masks) << what;
            EXPECT_EQ(list[i].field("maskt"), c.maskt) << what;
        }
        if (c.tile) {
            EXPECT_EQ(list[3].field("uls"), c.size == 0 ? 16u : 32u) << what;
            EXPECT_EQ(list[0].field("width"), c.size == 0 ? 16u : 32u) << what;
        }
        EXPECT_TRUE(check_addresses(list).empty());
    }
}

TEST_F(TextureLoadCommandsTest, LookupModeAndPalettesOnlyWhenTheyChange) {
    const uint32_t palettes = write_palette_bank(mem, 0, {{"P0", 0, 15}, {"P1", 16, 31}});
    const uint32_t p1_data = mem.u32(palettes + 24 + ib::palette_data);
    const uint32_t ci = image(16, 16, 1, 2, texture, 1);
    mem.put_u32(tl::tlut_mode, 0);
    mem.put_u32(tl::palette_loaded, 0);
    CallResult r = load(ci, 0, 0, palettes);
    Words w = appended();
    ASSERT_EQ(w.size(), 1u + 7 + 6);
    EXPECT_EQ(w[0], (CommandWords{0xE3001001, 0x8000}));
    EXPECT_EQ(Words(w.begin() + 8, w.end()), (Words{{0xFD100000, p1_data}, {0xE8000000, 0}, {0xF5000110, 0x07000000},
                                                    {0xE6000000, 0}, {0xF0000000, 0x0703C000}, {0xE7000000, 0}}));
    EXPECT_EQ(r.gpr(reg::s2), mem.u32(pointer_at)) << "s2 is left holding the write pointer";

    restart();
    load(ci, 0, 0, palettes);
    EXPECT_EQ(appended().size(), 7u) << "same mode, same palette";
    restart();
    mem.put_u32(tl::palette_reload_always, 1);
    load(ci, 0, 0, palettes);
    EXPECT_EQ(appended().size(), 13u);
    restart();
    load(ci, 0, 0, 0);
    EXPECT_EQ(appended().size(), 7u) << "no palette records";
    restart();
    load(image(16, 16, 2, 0), 0, 0, palettes);
    EXPECT_EQ(appended()[0], (CommandWords{0xE3001001, 0}));
    EXPECT_EQ(appended().size(), 8u);

    restart();
    run(palette_load_commands_80078190, pointer_at, palettes);
    EXPECT_EQ(appended()[2], (CommandWords{0xF5000100, 0x07000000}));
}

TEST_F(TextureLoadCommandsTest, TileSizeOverrideReplacesTheLastCommand) {
    // A display-list record: one call, or a tile size in its place.
    const uint32_t list = mem.alloc(64);
    const uint32_t call_record = image(8, 8, 2, 0, 0);
    mem.put_u32(call_record + ib::image_data, list);
    load(call_record);
    EXPECT_EQ(appended(), (Words{{0xDE000000, list}}));
    restart();
    load(call_record, rect(32, 64, 96, 128));
    EXPECT_EQ(appended(), (Words{words_of(gbi::encode::tileSize(gbi::rdp::SETTILESIZE, 0, 4, 8, 12, 16))}));

    // A tile-size rectangle wins over the texture rectangle.
    restart();
    load(image(32, 32, 2, 0), rect(0, 0, 31 * 32, 31 * 32), rect(8, 16, 248, 504));
    EXPECT_EQ(appended().back(), words_of(gbi::encode::tileSize(gbi::rdp::SETTILESIZE, 0, 1, 2, 31, 63)));

    // A format of 1 loads nothing; the override then replaces whatever came before, and the
    // palette still loads.
    const uint32_t palettes = write_palette_bank(mem, 0, {{"P", 0, 15}});
    restart();
    mem.put_u32(start, 0xE7000000);
    mem.put_u32(pointer_at, start + 8);
    load(image(8, 8, 1, 1, texture, 0), rect(0, 0, 32, 32), 0, palettes);
    Words w = appended();
    ASSERT_EQ(w.size(), 7u);
    EXPECT_EQ(w[0], words_of(gbi::encode::tileSize(gbi::rdp::SETTILESIZE, 0, 0, 0, 4, 4)));
    EXPECT_EQ(w[1].first, 0xFD100000u);

    restart();
    call(texture_load_commands_8007825C).reg(reg::s1, 0).reg(reg::s5, pointer_at).run();
    EXPECT_EQ(appended(), Words{});
}

} // namespace
