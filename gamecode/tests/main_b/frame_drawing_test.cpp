// A whole frame: lights, two views of one scene (a tree with billboards, a box-culled sub-list,
// an identity child, a deferred instance and one out of range; loose polygons and rectangles)
// and the HUD widgets, drawn by frame_draw; the list's words, its addresses and the matrices in
// the pool, then the same scene in mirror mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_a/views.hpp"
#include "gamecode/main_b/model_drawing.hpp"
#include "gamecode/main_b/texture_load_commands.hpp"
#include "gamecode/testing/display_list.hpp"
#include "gamecode/testing/display_list_walk.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"
#include "gamecode/testing/instance_fixtures.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "vessik/race/game_natives.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace ir = gamecode::instance_record;
namespace vr = gamecode::view_record;
namespace vd = gamecode::view_drawing;
namespace td = gamecode::tree_drawing;
namespace fd = gamecode::frame_drawing;
using Words = std::vector<CommandWords>;

namespace {

constexpr uint32_t hud_clip_set = 0x80058AFC, hud_depth_set = 0x80058A9C, hud_mode_set = 0x80055E50;
constexpr uint32_t hud_mode_clear = 0x80058828, hud_alpha_set = 0x800587D0, hud_palette_load = 0x8005858C;
constexpr uint32_t hud_band_load = 0x80055F78, hud_band_draw = 0x80055000, hud_fill_rect = 0x800588DC;
constexpr uint32_t texture_load = 0x8007825C, widget_routine = 0x80F60000;

class FrameDrawTest : public GameCodeTest {
protected:
    uint32_t start = 0, pool = 0, sub = 0, block = 0;
    uint32_t dl[5] = {};   // the models' display lists, each a lone end
    int16_t plain = 0, child = 0, bill = 0, upright = 0, boxed = 0, deferred = 0, far_away = 0;
    const std::array<float, 9> turned{0, 0, -1, 0, 1, 0, 1, 0, 0};

    void SetUp() override {
        GameCodeTest::SetUp();
        vessik::race::reset_game_natives();
        write_math_constants(mem);
        start = mem.alloc(0x2000);
        pool = mem.alloc(64 * 32);
        sub = mem.alloc(0x400);
        block = mem.alloc(0x300);
        mem.put_u32(vd::display_list_head, start);
        mem.put_u32(td::matrix_pool, pool);
        mem.put_u32(td::sub_list_pointer, sub);
        mem.put_u32(vd::frame_matrix_block, block);
        mem.put_f32(vd::billboard_scale, 1.0f);
        mem.put_u8(vr::view_count, 2);
        mem.put_u16(vd::human_players, 2);
        for (uint32_t v = 0; v < 2; ++v) {
            mem.put_floats(0x800E79D0 + 64 * v, {1, 0, 0, 0, 1, 0, 0, 0, 1, float(v), 0, 0});
            write_view(mem, v, {.height = 120, .center_y = 60.0f + 120.0f * float(v),
                                .scissor = {20, uint16_t(20 + 120 * v), 300, uint16_t(100 + 120 * v)}});
            mem.put_f32(vr::address(v) + vr::ambient_level, 0.5f);
        }
        mem.put_floats(vr::address(0) + vr::ambient_color, {1, 1, 1});
        // Lighting level 2: one light.
        mem.put_u32(fd::scene_lights, 1);
        mem.put_floats(fd::scene_lights + 8, {0.5f, -1.0f, 0.25f, 1.0f, 0.5f, 0.0f});
        mem.put_u32(fd::lighting_cap, 3);

        for (uint32_t& list : dl) list = mem.new_words({0xDF000000, 0});
        write_node_bank(mem, 0, {{{0, 0, 0, dl[0]}}, {{0, 0, 0, dl[1]}}, {{0, 0, 0, dl[2]}}, {{0, 0, 0, dl[3]}}, {{0, 0, 0, dl[4]}}});
        InstanceTree tree(mem);
        plain = tree.add(0, 0, new_transform(mem, turned, {10, 1, 5}));
        child = tree.add_child(plain, 1, 0, new_transform(mem));
        bill = tree.add(2, td::billboard, new_transform(mem, identity_matrix, {0, 2, 20}));
        upright = tree.add(2, td::upright_billboard, new_transform(mem, identity_matrix, {0, 3, 30}));
        boxed = tree.add(3, td::box_b, new_transform(mem, identity_matrix, {0, 0, 40}));
        deferred = tree.add(4, td::deferred, new_transform(mem, identity_matrix, {0, 0, 50}));
        far_away = tree.add(0, 0, new_transform(mem, identity_matrix, {0, 0, 5000}));
        for (int16_t i : {plain, bill, upright, boxed, deferred, far_away}) {
            tree.add_root(0, i);
            tree.add_root(1, i);
        }

        // Polygons in both views: untextured, textured, unfogged, two screen rectangles.
        write_image_bank(mem, 1, {{"T", 8, 8}});
        fakes.at(texture_load);
        struct P {
            uint16_t flags;
            int16_t texture;
        };
        const P list[] = {{3, -1}, {3, 1 << 10}, {3 | 0x0100, -1}, {3 | 0x4000, -1}, {3 | 0x4000, -1}};
        mem.put_u32(vd::polygon_count, 5);
        for (uint32_t n = 0; n < 5; ++n) {
            uint32_t r = vd::polygons + 88 * n;
            mem.record(r).u16(0, 3).u16(2, list[n].flags).u16(4, uint16_t(list[n].texture));
            for (uint32_t k = 0; k < 3; ++k) {
                mem.record(r + 8 + 20 * k).f32(0, 16.0f * float(k) + 8 * float(n)).f32(4, 16).f32(8, 100).u32(0x10, 0x80808080);
            }
        }

        // HUD widgets: colour, image with its own palette, image with a bank palette, a routine,
        // and a hidden one.
        for (uint32_t f : {hud_clip_set, hud_depth_set, hud_mode_set, hud_mode_clear, hud_alpha_set, hud_palette_load, hud_band_load,
                           hud_band_draw, hud_fill_rect, widget_routine}) {
            fakes.at(f);
        }
        uint32_t image = write_image_bank(mem, 2, {{"H", 16, 4, 2, 0, 0}});
        uint32_t palettes = write_palette_bank(mem, 2, {{"P"}});
        mem.put_u16(fd::rows_per_load + 2 * 4, 4);
        uint32_t w = fd::widgets;
        mem.record(w).u32(0, 0xFF00FFFF).u32(4, 0).u16(0x0A, 5).u16(0x0C, 6).u16(0x10, 30).u16(0x12, 10).u8(0x14, 255);
        mem.record(w + 32).u32(0, palettes).u32(4, image).u16(0x08, 2 << 10).u16(0x0A, 50).u16(0x0C, 60).u16(0x10, 16).u16(0x12, 4)
            .u8(0x14, 255).u8(0x15, 0x08).u16(0x1C, 3).u16(0x1E, 15);
        mem.record(w + 64).u32(0, 0).u32(4, image).u16(0x08, 2 << 10).u16(0x0A, 70).u16(0x0C, 80).u16(0x10, 16).u16(0x12, 4)
            .u8(0x14, 128).u16(0x1C, 3).u16(0x1E, 15);
        mem.record(w + 96).u32(0, 0x1234).u32(4, widget_routine).u8(0x15, 0x80);
        mem.record(w + 128).u32(0, 0).u32(4, widget_routine).u8(0x15, 0x80).u8(0x16, 1);
        mem.put_u32(fd::widget_count, 5);
    }
    void TearDown() override {
        vessik::race::reset_game_natives();
        GameCodeTest::TearDown();
    }
    Words frame_words() {
        Words out;
        for (uint32_t a = start; a < mem.u32(vd::display_list_head); a += 8) out.emplace_back(mem.u32(a), mem.u32(a + 4));
        return out;
    }
    std::vector<uint16_t> halves(uint32_t at) {
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < 32; ++i) out.push_back(mem.u16(at + 2 * i));
        return out;
    }
};

TEST_F(FrameDrawTest, TwoViewsOfOneSceneAndTheHud) {
    run(frame_draw_8007D9DC, 0u);
    Words words = frame_words();
    ASSERT_GT(words.size(), 40u);
    // Lighting level 2: ambient 127 of white, light 1 from the scene's record.
    EXPECT_EQ(Words(words.begin(), words.begin() + 4),
              (Words{{0xD9FFFFFF, 0x00020000}, {0xDB020000, 24}, {0xDC08060A, 0x8010BCA8}, {0xDC08090A, 0x8010BCA0}}));
    EXPECT_EQ(mem.words(fd::frame_lights, 6), (std::vector<uint32_t>{0x7F7F7F00, 0x7F7F7F00, 0xFF7F0000, 0xFF7F0000,
                                                                     0x329C1900, 0}));

    // Per view, in order: viewport, projection, view rotation, model-view base, the tree, the
    // polygons, the deferred instance.
    auto find = [&](CommandWords w, size_t from = 0) {
        auto it = std::find(words.begin() + long(from), words.end(), w);
        return size_t(it - words.begin());
    };
    size_t view0 = find({0xDC080008, block}), view1 = find({0xDC080008, block + 16});
    ASSERT_LT(view0, view1);
    ASSERT_LT(view1, words.size());
    for (uint32_t v = 0; v < 2; ++v) {
        size_t at = v == 0 ? view0 : view1;
        size_t base = find({0xDA380003, block + 0x280}, at);
        ASSERT_LT(base, words.size());
        // The tree: plain (pushed, its identity child without a matrix), billboard, upright
        // billboard, the box-culled instance in a sub-list, the far one left out; five matrices a
        // view with the deferred instance.
        uint32_t m = pool + 5 * 64 * v;
        Words tree{{0xDA380000, m}, {0xDE000000, dl[0]}, {0xDE000000, dl[1]}, {0xD8380002, 64},
                   {0xDA380000, m + 64}, {0xDE000000, dl[2]}, {0xD8380002, 64},
                   {0xDA380000, m + 128}, {0xDE000000, dl[2]}, {0xD8380002, 64},
                   {0xDA380000, m + 192}, {0xDE000000, sub + 32 * v}, {0xD8380002, 64}};
        EXPECT_EQ(Words(words.begin() + long(base) + 1, words.begin() + long(base) + 1 + long(tree.size())), tree) << v;
        EXPECT_EQ(mem.words(sub + 32 * v, 8), (std::vector<uint32_t>{0x01008010, 0x800CA580, 0x03000000, 0x0E, 0xDE000000, dl[3],
                                                                      0xDF000000, 0}));
        // The deferred instance closes the view, after the polygons.
        size_t deferred_at = find({0xDE000000, dl[4]}, base);
        ASSERT_LT(deferred_at, words.size());
        EXPECT_EQ(words[deferred_at - 1], (CommandWords{0xDA380000, m + 256})) << v;
        float t[3] = {10.0f - float(v), 1, 5};
        EXPECT_EQ(halves(m), fixed_matrix(turned.data(), 3, false, t)) << v;
    }
    EXPECT_EQ(mem.u32(td::sub_list_pointer), sub + 64);

    // The flat drawing state, then nothing else: the HUD routines write their own list.
    EXPECT_EQ(Words(words.end() - 5, words.end()).front(), (CommandWords{0xD9FEFFFF, 0}));
    EXPECT_EQ(words.back(), (CommandWords{0xE3000A01, 0}));
    auto list = decode_range(rdram, start, mem.u32(vd::display_list_head));
    EXPECT_TRUE(check_addresses(list).empty()) << check_addresses(list).front();
    mem.put_u32(mem.u32(vd::display_list_head), 0xDF000000);
    EXPECT_FALSE(first_bad_word(rdram, start).has_value()) << *first_bad_word(rdram, start);

    // HUD: the colour widget fills, both image widgets load their palettes and one band each,
    // the routine runs with its argument, the hidden widget is skipped.
    EXPECT_EQ(fakes.at(hud_fill_rect).count(), 1u);
    EXPECT_EQ(fakes.at(hud_fill_rect).last().a(4), 0xFF00FFFFu);
    EXPECT_EQ(fakes.at(hud_fill_rect).last().a(2), 35u);
    EXPECT_EQ(fakes.at(hud_palette_load).count(), 2u);
    EXPECT_EQ(fakes.at(hud_band_load).count(), 2u);
    EXPECT_EQ(fakes.at(hud_band_draw).count(), 2u);
    EXPECT_EQ(fakes.at(hud_band_draw).call(0).a(3), 63u);
    EXPECT_EQ(fakes.at(hud_alpha_set).last().a(0), 128u);
    EXPECT_EQ(fakes.at(widget_routine).count(), 1u);
    EXPECT_EQ(fakes.at(widget_routine).last().a(0), 0x1234u);
}

TEST_F(FrameDrawTest, MirrorModeFlipsWindingAndTheModelViewBase) {
    for (uint8_t mirrored : {0, 1}) {
        mem.put_u8(vd::mirror_flag, mirrored);
        mem.put_u32(vd::display_list_head, start);
        mem.put_u32(td::matrix_pool, pool);
        run(frame_draw_8007D9DC, 1u);
        Words words = frame_words();
        EXPECT_EQ(mem.u32(block + 0x280), mirrored ? 0x00010000u : 0xFFFF0000u);
        uint32_t winding = mirrored ? 0x05020004 : 0x05040002;
        EXPECT_EQ(std::count(words.begin(), words.end(), CommandWords{winding, 0}), 6) << int(mirrored);
    }
    EXPECT_EQ(fakes.at(hud_clip_set).count(), 0u) << "views only: no HUD";
}

} // namespace
