// One instance drawn in one view: the level of detail by distance or fixed, visibility at the
// limit, the texture registers handed to the texture load, colours, lighting and the palette
// reload, checked word for word.
#include <gtest/gtest.h>

#include "gamecode/main_a/image_banks.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_a/views.hpp"
#include "gamecode/main_b/model_drawing.hpp"
#include "gamecode/main_b/texture_load_commands.hpp"
#include "gamecode/testing/display_list.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"
#include "gamecode/testing/instance_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace md = gamecode::model_drawing;
namespace ir = gamecode::instance_record;
namespace ib = gamecode::image_banks;
namespace tl = gamecode::texture_load_commands;
using Words = std::vector<CommandWords>;

namespace {

constexpr uint32_t texture_load_address = 0x8007825C;

class ModelInstanceDrawTest : public GameCodeTest {
protected:
    uint32_t pointer_at = 0, start = 0;
    void SetUp() override {
        GameCodeTest::SetUp();
        pointer_at = mem.alloc(8);
        start = mem.alloc(0x200);
        mem.put_u32(pointer_at, start);
        mem.put_u32(lights::light_count, uint32_t(-1));
        mem.put_u32(tl::tlut_mode, 1);
        // Camera of view 1 at the origin.
        mem.put_floats(md::camera_table + md::camera_size + md::camera_position, {0, 0, 0});
    }
    // Draws `instance` in view 1; v0.
    uint32_t draw(int16_t instance, uint32_t no_measure = 0, uint32_t default_palette = 0) {
        return call(model_instance_draw_8007AA48)
            .reg(reg::s7, ir::address(instance))
            .args(0u, 0u, 1u, no_measure)
            .caller_word(0, pointer_at)
            .caller_word(20, default_palette)
            .may_change({reg::s0, reg::s1, reg::s3, reg::s4, reg::s5, reg::s6})
            .run()
            .v0();
    }
    Words appended() const {
        Words out;
        for (uint32_t a = start; a < mem.u32(pointer_at); a += 8) out.emplace_back(mem.u32(a), mem.u32(a + 4));
        return out;
    }
    void restart() { mem.put_u32(pointer_at, start); }
};

TEST_F(ModelInstanceDrawTest, LevelOfDetailFollowsDistanceScaleAndFixedLevels) {
    // Node 0: limits 10, 50, 100, and a stale limit 5 in the unused fourth entry; node 1: its far
    // entry has no limit.
    uint32_t nodes = write_node_bank(mem, 2, {{{0, 0, 10, 0xD0}, {0, 0, 50, 0xD1}, {0, 0, 100, 0xD2}}, {{0, 0, 10, 0xE0}, {0, 0, 0, 0xE1}}});
    mem.put_f32(nodes + 4 + 12 * 3 + 4, 5.0f);
    struct Case {
        const char* what;
        int16_t model;
        float x, scale;
        uint32_t flags, no_measure;
        float previous;     // lod_distance before the call
        uint32_t list;      // 0: not drawn
        float distance;     // lod_distance after
    };
    const Case cases[] = {
        {"near", 0x800, 5, 1, 0, 0, -1, 0xD0, 5},
        {"exactly at the first limit moves up", 0x800, 10, 1, 0, 0, -1, 0xD1, 10},
        {"exactly at the last limit is drawn", 0x800, 100, 1, 0, 0, -1, 0xD2, 100},
        {"beyond the last limit", 0x800, 100.5f, 1, 0, 0, -1, 0, 100.5f},
        {"scale widens every limit", 0x800, 150, 2, 0, 0, -1, 0xD2, 150},
        {"not measured: the previous distance", 0x800, 500, 1, 0, 1, 30, 0xD1, 30},
        {"not measured unless flag 8", 0x800, 500, 1, 0x8, 1, 30, 0, 500},
        {"fixed level 1", 0x800, 500, 1, 0x5, 0, 0, 0xD1, 49},
        {"fixed level above the last: drawn last", 0x800, 500, 1, 0x7, 0, 0, 0xD2, 4},
        {"... but seen by the requested limit", 0x800, 500, 0.5f, 0x7, 0, 0, 0, 4},
        {"hidden in view 1: not measured", 0x800, 5, 1, 0x200, 0, 30, 0, 30},
        {"hidden, flag 8: measured", 0x800, 5, 1, 0x208, 0, 30, 0, 5},
        {"no far limit: no distance measured", 0x801, 1000, 1, 0, 0, 5, 0xE0, 5},
        {"no far limit, flag 8", 0x801, 1000, 1, 0x8, 0, 5, 0xE1, 1000},
    };
    for (const Case& c : cases) {
        InstanceTree tree(mem);
        int16_t i = tree.add(c.model, c.flags, new_transform(mem, identity_matrix, {0, c.x, 0}));
        mem.put_f32(ir::address(i) + ir::scale, c.scale);
        mem.put_f32(md::lod_distance, c.previous);
        restart();
        EXPECT_EQ(draw(i, c.no_measure), c.list != 0 ? 1u : 0u) << c.what;
        EXPECT_EQ(mem.f32(md::lod_distance), c.distance) << c.what;
        Words expected;
        if (c.list != 0) expected = {{0xDE000000, c.list}};
        EXPECT_EQ(appended(), expected) << c.what;
    }
}

TEST_F(ModelInstanceDrawTest, TexturedEntryWithColoursLightingAndPaletteReload) {
    uint32_t images = write_image_bank(mem, 1, {{"A", 8, 8}, {"B", 8, 8}});
    uint32_t palettes = write_palette_bank(mem, 3, {{"P"}, {"Q"}});
    mem.put_u32(ib::record_bank_table + 8 * 3, palettes);
    write_node_bank(mem, 3, {{{int16_t(ib::handle(1, 1)), 0x8007, 0, 0xD5}}});
    FakeRoutine& load = fakes.at(texture_load_address);
    InstanceTree tree(mem);
    int16_t i = tree.add(int16_t(3 << 10), md::set_env_color, 0);
    mem.record(ir::address(i)).u32(ir::texture_rect, 0x1111).u32(ir::tile_rect, 0x2222).u32(ir::prim_color, 0x01020304).u32(ir::env_color, 0x05060708);
    mem.put_u32(lights::light_count, 0);
    mem.put_u32(tl::tlut_mode, 0);

    // No instance palette: the bank's palette records go with the entry's image (bank 1, record 1).
    EXPECT_EQ(draw(i, 0, palettes + 24), 1u);
    ASSERT_EQ(load.count(), 1u);
    EXPECT_EQ(load.last().gpr(reg::s1), images + 32);
    EXPECT_EQ(load.last().gpr(reg::s0), 0x1111u);
    EXPECT_EQ(load.last().gpr(reg::s3), 0x2222u);
    EXPECT_EQ(load.last().gpr(reg::s4), palettes);
    EXPECT_EQ(load.last().gpr(reg::s5), pointer_at);
    uint32_t q = mem.u32(palettes + 24 + ib::palette_data);
    EXPECT_EQ(appended(), (Words{{0xFA000000, 0x01020304}, {0xFB000000, 0x05060708}, {0xD9FFFFFF, 0x00020000},
                                 {0xDE000000, 0xD5}, {0xE3001001, 0x00008000},
                                 {0xFD100000, q}, {0xE8000000, 0}, {0xF5000100, 0x07000000}, {0xE6000000, 0},
                                 {0xF0000000, 0x0703C000}, {0xE7000000, 0}}));
    EXPECT_EQ(mem.u8(md::lighting_on), 1u);
    EXPECT_EQ(mem.u32(tl::tlut_mode), 1u);

    // An instance palette and a level-0 image override; unlit turns lighting off; no palette
    // base. The reload clears palette_loaded, so the default palette loads again.
    uint32_t p = mem.u32(palettes + ib::palette_data);
    mem.record(ir::address(i)).u32(ir::palette_record, palettes).u32(ir::lod_images, images).u32(ir::flags, md::unlit);
    restart();
    EXPECT_EQ(draw(i, 0, palettes + 24), 1u);
    EXPECT_EQ(load.last().gpr(reg::s1), images);
    EXPECT_EQ(load.last().gpr(reg::s4), 0u);
    EXPECT_EQ(appended(), (Words{{0xFD100000, p}, {0xE8000000, 0}, {0xF5000100, 0x07000000}, {0xE6000000, 0},
                                 {0xF0000000, 0x0703C000}, {0xE7000000, 0},
                                 {0xFA000000, 0x01020304}, {0xD9FDFFFF, 0}, {0xDE000000, 0xD5},
                                 {0xFD100000, q}, {0xE8000000, 0}, {0xF5000100, 0x07000000}, {0xE6000000, 0},
                                 {0xF0000000, 0x0703C000}, {0xE7000000, 0}}));
    EXPECT_EQ(mem.u8(md::lighting_on), 0u);
}

TEST_F(ModelInstanceDrawTest, UntexturedEntriesTakeTheTileSizeOfTheirRectangles) {
    write_node_bank(mem, 0, {{{0, 0, 0, 0xD0}}});
    uint32_t rect = mem.new_halves({0x40, 0x20, 0x1F8, 0x3F8});
    uint32_t other = mem.new_halves({0, 0, 0x100, 0x100});
    struct Case {
        uint32_t texture_rect, tile_rect;
        Words words;
    };
    const Case cases[] = {
        {0, 0, {{0xDE000000, 0xD0}}},
        {rect, 0, {{0xF2008004, 0x0003F07F}, {0xDE000000, 0xD0}}},
        {other, rect, {{0xF2008004, 0x0003F07F}, {0xDE000000, 0xD0}}},
    };
    for (const Case& c : cases) {
        InstanceTree tree(mem);
        int16_t i = tree.add(0, 0);
        mem.record(ir::address(i)).u32(ir::texture_rect, c.texture_rect).u32(ir::tile_rect, c.tile_rect);
        restart();
        EXPECT_EQ(draw(i), 1u);
        EXPECT_EQ(appended(), c.words);
    }
}

} // namespace
