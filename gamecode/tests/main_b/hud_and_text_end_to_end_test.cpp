// The 2-D drawing routines together on synthetic game memory: an object list whose image is
// found by name in the second of two banks builds its slots; a centred two-line text with an
// overlay glyph is drawn from a two-page font, and the same texts are recorded as the text
// script replays them; the records panel fills its five rows from one real record.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gamecode/main_a/hud_objects.hpp"
#include "gamecode/main_a/image_banks.hpp"
#include "gamecode/main_a/records_panel.hpp"
#include "gamecode/main_b/text.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "main_a/records_panel_fixture.hpp"
#include "main_b/text_fixture.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace os = gamecode::object_slot;
namespace od = gamecode::object_desc;
namespace ib = gamecode::image_banks;
namespace rp = gamecode::records_panel;
namespace t = gamecode::text;
using Bytes = std::vector<uint8_t>;

namespace {

class HudAndTextEndToEndTest : public GameCodeTest {};

TEST_F(HudAndTextEndToEndTest, AnObjectListBuildsItsSlots) {
    reset_object_pool(mem);
    write_image_bank(mem, 1, {{"ARROW", 8, 8}, {"BADGE", 16, 16}, {"CLOCK", 24, 24}});
    std::vector<ImageSpec> second;
    for (char c = 'A'; c <= 'J'; ++c) {
        second.push_back({std::string("G") + c, 32, 16});
    }
    write_image_bank(mem, 2, second);
    const uint32_t draw_routine = 0x80F40000;
    const uint32_t list = write_object_list(mem, {
                                                     {.name = mem.new_text("GH"), .x = 20, .y = 30, .depth = 0x20},
                                                     {.name = 0, .x = 5, .y = 6, .width = 40, .height = 10, .alpha = 128},
                                                     {.name = od::callback_element, .x = 1, .y = 2, .callback = draw_routine,
                                                      .parameter = 9},
                                                 });
    const uint32_t head = run(object_list_create_800604FC, 100, 10, list, 3).v0();
    std::vector<uint32_t> chain;
    for (uint32_t d = head; d != 0; d = mem.u32(d + od::next_desc)) chain.push_back(d);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(mem.s32(od::count), 3);
    EXPECT_EQ(mem.s32(os::slot_count), 3);

    struct Slot {
        uint32_t color_ptr, image_ptr;
        uint16_t handle;
        int16_t x, y;
        uint16_t depth;
        int16_t width, height;
        uint8_t alpha, flags, state;
        int16_t top, left, bottom, right;
        bool operator==(const Slot&) const = default;
    };
    auto slot = [&](uint32_t i) {
        uint32_t s = os::address(i);
        return Slot{mem.u32(s + os::color_ptr), mem.u32(s + os::image_ptr), mem.u16(s + os::image_handle), mem.s16(s + os::x),
                    mem.s16(s + os::y), mem.u16(s + os::depth), mem.s16(s + os::width), mem.s16(s + os::height),
                    mem.u8(s + os::alpha), mem.u8(s + os::slot_flags), mem.u8(s + os::slot_state), mem.s16(s + os::src_top),
                    mem.s16(s + os::src_left), mem.s16(s + os::src_bottom), mem.s16(s + os::src_right)};
    };
    const uint32_t gh = mem.u32(ib::image_bank_table + 2 * 8) + 7 * 32;
    EXPECT_EQ(slot(0), (Slot{0, gh, 0x0807, 120, 40, 0x20, 32, 16, 255, 0, 0, 0, 0, 15, 31}));
    EXPECT_EQ(slot(1), (Slot{od::default_fill_color, 0, 0, 105, 16, 0, 40, 10, 128, 0, 0, 0, 0, 9, 39}));
    EXPECT_EQ(slot(2), (Slot{chain[2], draw_routine, 0, 101, 12, 0, 0, 0, 255, 0x80, 0, 0, 0, -1, -1}));
}

TEST_F(HudAndTextEndToEndTest, TextIsDrawnFromItsPagesAndRecordedForTheScript) {
    TextScene scene(mem);
    const uint32_t two_lines = mem.new_text("AB\na^b");
    mem.put_u32(t::align, 1);
    run(text_draw_800734E0, 160, 50, two_lines);

    auto list = decode_range(rdram, scene.list, display_list_end(mem));
    EXPECT_TRUE(check_addresses(list).empty());
    EXPECT_EQ(loaded_images(list), (std::vector<uint32_t>{scene.font.images[0], scene.font.images[1]}));
    // Centred on the first line (17 wide): x = 160 - 8. The newline returns there, 11 lower; the
    // accent sits 1 right and 3 up of the pen and leaves it.
    EXPECT_EQ(drawn_glyphs(list), (std::vector<DrawnGlyph>{
                                      {152, 50, 8, 8, 0, 0},
                                      {161, 50, 8, 8, 8, 0},
                                      {152, 61, 6, 8, 8, 0},
                                      {160, 58, 4, 3, 0, 0},
                                      {159, 61, 8, 8, 16, 0},
                                  }));
    std::vector<std::string_view> names;
    for (const DlCommand& c : list) names.push_back(c.name);
    const std::vector<std::string_view> load = {"G_SETTIMG", "G_SETTILE", "G_RDPLOADSYNC", "G_LOADBLOCK", "G_RDPPIPESYNC",
                                                "G_SETTILE", "G_SETTILESIZE"};
    const std::vector<std::string_view> rect = {"G_TEXRECT", "G_RDPHALF_1", "G_RDPHALF_2"};
    std::vector<std::string_view> expected = {"G_SETOTHERMODE_L", "G_SETPRIMCOLOR", "G_SETENVCOLOR", "G_SETOTHERMODE_H",
                                              "G_SETOTHERMODE_L", "G_SETCOMBINE"};
    for (auto part : {load, rect, rect, load, rect, rect, rect}) expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(list[0].text(), "G_SETOTHERMODE_L shift=0 length=2 data=1") << "the alpha compare of the text's flags";
    EXPECT_EQ(list[1].text(), "G_SETPRIMCOLOR minlevel=0 lodfrac=0 r=230 g=230 b=230 a=255");
    // Each page as a 4-bit intensity texture, loaded as 16-bit texels, the tile over the whole page.
    EXPECT_EQ(list[6].field("fmt"), 4u);
    EXPECT_EQ(list[9].field("texels"), 128u);
    EXPECT_EQ(list[11].text(), "G_SETTILE fmt=4 siz=0 line=2 tmem=0 tile=0 palette=0 cmt=0 maskt=4 shiftt=0 cms=0 masks=5 shifts=0");
    EXPECT_EQ(list[12].text(), "G_SETTILESIZE uls=0 ult=0 tile=0 lrs=124 lrt=60");
    EXPECT_EQ(list[25].text(), "G_SETTILESIZE uls=0 ult=0 tile=0 lrs=252 lrt=28");

    // The same texts recorded: the state each needs, then the text with its terminator.
    mem.put_f32(t::record_mode, -1.0f);
    run(text_draw_800734E0, 160, 50, two_lines);
    run(text_color_set_800735A8, 0, 10, 20, 30, 40);
    run(text_draw_800734E0, 100, 50, mem.new_text("C"));
    mem.put_u32(t::align, 0);
    mem.put_f32(t::level, 0.5f);
    run(text_draw_800734E0, -32768, -32768, mem.new_text("b"));
    EXPECT_EQ(mem.bytes(t::command_buffer, mem.u32(t::command_length)),
              (Bytes{3, 0, 152, 0, 50, 6, 7, 'A', 'B', '\n', 'a', '^', 'b', 0,   // the first text
                     3, 0, 97, 0, 50,                                            // "C" (6 wide) centred on 100
                     5, 10, 20, 30, 40, 230, 230, 230, 255,                      // colour 0 changed
                     6, 2, 'C', 0,
                     4, 0x3F, 0x00, 0x00, 0x00,                                  // level 0.5, same place
                     6, 2, 'b', 0}));

    // The buffer holds 1700 bytes: a text that would fill it exactly is dropped, one byte less fits.
    const uint32_t ab = mem.new_text("AB");
    mem.put_u32(t::command_length, 1695);
    run(text_draw_string_80072DA4, ab, -1);
    EXPECT_EQ(mem.u32(t::command_length), 1695u);
    mem.put_u32(t::command_length, 1694);
    run(text_draw_string_80072DA4, ab, -1);
    EXPECT_EQ(mem.u32(t::command_length), 1699u);
    EXPECT_EQ(mem.bytes(t::command_buffer + 1694, 5), (Bytes{6, 3, 'A', 'B', 0}));
}

TEST_F(HudAndTextEndToEndTest, TheRecordsPanelShowsFiveRowsFromOneRecord) {
    RecordsPanelFixture panel(mem, fakes);
    panel.row(0, 3, {20, 255, 255, 255, 255}, {0x22AB});
    mem.put_u32(rp::game_rand_state, 99);
    run(object_list_build_800606A8, 1);

    EXPECT_EQ(mem.s32(od::count), int32_t(rp::panel_layout_entries));
    EXPECT_EQ(mem.u32(rp::name_cells), 0x800D2630u) << "the first built-in name";
    EXPECT_EQ(panel.time_text(0), "1:05.43");
    float previous = 65.43f;
    for (uint32_t e = 1; e < 5; ++e) {
        const uint32_t name = mem.u32(rp::name_cells + 4 * e);
        bool filler = false;
        for (uint32_t m = 0; m < rp::filler_name_count; ++m) filler |= name == panel.filler_name(m);
        EXPECT_TRUE(filler) << e;
        const std::string text = panel.time_text(e);
        int minutes = 0, seconds = 0, hundredths = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "%d:%d.%d", &minutes, &seconds, &hundredths), 3) << text;
        const float shown = float(minutes * 60 + seconds) + float(hundredths) / 100.0f;
        EXPECT_GE(shown, previous - 0.011f) << text;
        EXPECT_LT(shown, previous + 1.0f) << text;
        previous = shown;
    }
}

} // namespace
