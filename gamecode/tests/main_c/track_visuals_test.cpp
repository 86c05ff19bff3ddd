// The track's texture animations (palette kinds, traffic lights, chasers, countdowns, scrolling
// of set-tile-size commands) and the scene model set-up (paint colours, the track's model slots
// with the extra model, the race and single-view branches, the timer pool).
#include <gtest/gtest.h>

#include <vector>

#include "gamecode/main_c/race_setup.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "vessik/race/game_natives.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t packed_object_setup = 0x800612F0, object_spawn = 0x800601F8, model_attach = 0x8005BE3C;
constexpr uint32_t car_parts_attach = 0x80086700, arena_alloc = 0x80083A0C;

class TrackVisualsTest : public GameCodeTest {
protected:
    // A one-record list for track 3 animating `palette` (16 entries 0..15).
    uint32_t animation(uint8_t kind, int16_t a, int16_t b, int8_t c, int8_t reload = 0) {
        palette = mem.alloc(64);
        for (uint16_t i = 0; i < 16; ++i) mem.put_u16(palette + 2 * i, i);
        const uint32_t list = mem.alloc(40);
        mem.record(list).u32(0, mem.new_text("LIGHTS")).u16(4, uint16_t(a)).u16(6, uint16_t(b)).u8(8, uint8_t(c)).u8(9, kind)
            .u8(10, uint8_t(reload)).u32(0x10, palette);
        mem.put_u8(0x8010C3F0, 3);
        mem.put_u32(0x800C5D2C + 12, list);
        mem.put_u32(0x8002301C, 1);
        return list;
    }
    std::vector<uint16_t> colours(uint32_t n = 16) {
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < n; ++i) out.push_back(mem.u16(palette + 2 * i));
        return out;
    }
    uint32_t palette = 0;
};

TEST_F(TrackVisualsTest, PaletteKinds) {
    using V = std::vector<uint16_t>;
    struct Case {
        uint8_t kind;
        int16_t a, b;
        int8_t c;
        V first;   // entries 0..7 after one run
    };
    const Case cases[] = {
        {0, 2, 4, 0, {0, 1, 4, 2, 3, 5, 6, 7}},
        {0, 3, 3, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {1, 2, 4, 0, {0, 1, 3, 4, 2, 5, 6, 7}},
        {1, 5, 5, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {2, 2, 3, 0, {0, 1, 4, 5, 2, 3, 6, 7}},
        {2, 0, 1, 1, {3, 4, 2, 0, 1, 5, 6, 7}},
        {3, 0, 1, 0, {2, 3, 4, 5, 0, 1, 6, 7}},
        {11, 0, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7}},   // no such kind
    };
    for (const Case& k : cases) {
        animation(k.kind, k.a, k.b, k.c);
        run(track_prop_anim_update_8008A9C8);
        V got = colours(8);
        EXPECT_EQ(got, k.first) << int(k.kind) << " " << k.a << ".." << k.b;
    }
}

TEST_F(TrackVisualsTest, TrafficLightCycleAndCountdowns) {
    const uint32_t list = animation(4, 4, 0, 0, 1);
    mem.put_u32(0x8002301C, 1000);
    struct Step {
        uint16_t red, amber, green;
        uint8_t next_kind;
        int16_t countdown;
    };
    const Step steps[] = {{0xF801, 0x2941, 0x0141, 6, 580}, {0x2801, 0x2941, 0x07C1, 5, 500}, {0x2801, 0xFFC1, 0x0141, 4, 80},
                          {0xF801, 0x2941, 0x0141, 6, 580}};
    for (const Step& s : steps) {
        run(track_prop_anim_update_8008A9C8);
        EXPECT_EQ(colours(7)[4], s.red);
        EXPECT_EQ(colours(7)[5], s.amber);
        EXPECT_EQ(colours(7)[6], s.green);
        EXPECT_EQ(mem.u8(list + 9), s.next_kind);
        EXPECT_EQ(mem.s16(list + 12), s.countdown) << "the light's own countdown wins over the reload";
    }

    // Reload 4 with frames of two retraces: every second frame.
    animation(0, 0, 1, 0, 4);
    mem.put_u32(0x8002301C, 2);
    std::vector<uint16_t> firsts;
    for (int frame = 0; frame < 6; ++frame) {
        run(track_prop_anim_update_8008A9C8);
        firsts.push_back(colours(2)[0]);
    }
    EXPECT_EQ(firsts, (std::vector<uint16_t>{1, 1, 0, 0, 1, 1}));
}

TEST_F(TrackVisualsTest, ChasersLightInTurnAndStartAgain) {
    const uint32_t list = animation(7, 0, 0, 0);
    for (int runs = 1; runs <= 22; ++runs) {
        run(track_prop_anim_update_8008A9C8);
        const std::vector<uint16_t> p = colours(10);
        for (int i = 0; i < 10; ++i) {
            const uint16_t expected = runs == 22 ? 0x3085 : i < runs ? 0xF001 : uint16_t(i);
            ASSERT_EQ(p[size_t(i)], expected) << "run " << runs << " entry " << i;
        }
    }
    EXPECT_EQ(mem.s8(list + 8), 0);

    const uint32_t doubled = animation(8, 0, 0, 0);
    run(track_prop_anim_update_8008A9C8);
    EXPECT_EQ(colours()[7], 0xCE73);
    run(track_prop_anim_update_8008A9C8);
    EXPECT_EQ(colours()[0], 0xF141);
    EXPECT_EQ(colours()[8], 0xCE73);
    mem.put_u8(doubled + 8, 23);
    run(track_prop_anim_update_8008A9C8);
    EXPECT_EQ(colours(), (std::vector<uint16_t>{0x3001, 0x3001, 0x3001, 0x3001, 0x3001, 0x3001, 0x3001, 0x1085, 0x1085, 0x1085,
                                                0x1085, 0x1085, 0x1085, 0x1085, 0x1085, 15}));
    EXPECT_EQ(mem.s8(doubled + 8), 0);
}

TEST_F(TrackVisualsTest, ScrollingRewritesSetTileSizeCommands) {
    // Two mip levels: 64 and 32 texels wide (10.2 lower-right s 252 and 124), then the end.
    const uint32_t list = mem.new_words({0xE7000000, 0, 0xF2000000, 0x000FC07C, 0xF2000000, 0x0007C03C, 0xDF000000, 0,
                                         0xF2000000, 0x000FC07C});
    const uint32_t record = animation(9, 62, 64, 3);
    mem.put_u32(record + 0x10, list);
    run(track_prop_anim_update_8008A9C8);
    EXPECT_EQ(mem.s16(record + 4), 1) << "62 + 3 wraps in a period of 64";
    EXPECT_EQ(mem.u32(list + 8), 0xF2001000u);
    EXPECT_EQ(mem.u32(list + 16), 0xF2000000u) << "1 halved for the half-width level";

    call(display_list_tile_scroll_8008A804).args(list, 40u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x44u).run();
    EXPECT_EQ(mem.words(list + 8, 4), (std::vector<uint32_t>{0xF2028000, 0x000FC044, 0xF2014000, 0x0007C044}));
    EXPECT_EQ(mem.u32(list + 36), 0x000FC07Cu) << "nothing after the end";

    mem.put_u16(record + 4, 0);
    mem.put_u8(record + 8, uint8_t(-3));
    mem.put_u8(record + 9, 10);
    run(track_prop_anim_update_8008A9C8);
    EXPECT_EQ(mem.s16(record + 4), 61);
    EXPECT_EQ(mem.u32(list + 8) & 0xFFF, 61u);

    const uint32_t ended = mem.new_words({0xDF000000, 0, 0xF2000000, 0x000FC07C});
    call(display_list_tile_scroll_8008A804).args(ended, 40u, 8u, 4u, 4u).run();
    EXPECT_EQ(mem.words(ended, 4), (std::vector<uint32_t>{0xDF000000, 0, 0xF2000000, 0x000FC07C}));
}

TEST_F(TrackVisualsTest, SetupFindsPalettesAndDisplayLists) {
    const uint32_t list = mem.alloc(80);
    mem.record(list).u32(0, mem.new_text("PAL")).u8(9, 4).u32(0x10, 0x1111);
    mem.record(list + 20).u32(0, mem.new_text("BELT")).u8(9, 10).u32(0x10, 0x2222);
    mem.record(list + 40).u32(0, mem.new_text("GONE")).u8(9, 0).u32(0x10, 0x3333);
    mem.put_u8(0x8010C3F0, 0);
    mem.put_u32(0x800C5D2C, list);
    mem.put_u8(0x800D5788, 4);
    const uint32_t entry = mem.alloc(32);
    mem.put_u32(entry + 0x14, 0x80A00000);
    mem.put_u32(entry + 0x18, 0x80B00000);
    FakeRoutine& palettes = fakes.at(packed_object_setup).does([entry](uint8_t* rdram, GameContext* c) {
        ozarur::set_result(*c, ozarur::game_byte(rdram, uint32_t(c->gpr[reg::a0])) == 'P' ? entry : 0);
    });
    FakeRoutine& images = fakes.at(object_spawn).returns(entry);
    run(track_anim_setup_8008AF48);
    EXPECT_EQ(mem.u32(list + 0x10), 0x80A00000u);
    EXPECT_EQ(mem.u32(list + 20 + 0x10), 0x80B00000u);
    EXPECT_EQ(mem.u32(list + 40 + 0x10), 0x3333u) << "not found: kept";
    EXPECT_EQ(palettes.count(), 2u);
    EXPECT_EQ(images.count(), 1u);
    EXPECT_EQ(palettes.last().a(3), 3u);
    EXPECT_EQ(palettes.last().a(4), 1u);
}

TEST_F(TrackVisualsTest, PaintColoursAndTheTracksModelSlots) {
    const std::vector<std::pair<std::array<uint8_t, 3>, uint32_t>> paints = {
        {{255, 0, 0}, 0xF801}, {{0, 255, 0}, 0x07C1}, {{0, 0, 255}, 0x003F}, {{8, 8, 8}, 0x0843}};
    for (uint32_t i = 0; i < 33; ++i) {
        const auto& rgb = paints[i % 4].first;
        mem.put_bytes(0x800CE19C + 4 * i, {rgb[0], rgb[1], rgb[2], 0x77});
    }
    mem.put_u32(0x8010C180 + 4 * 32, 0xAAAA);
    for (uint32_t k = 0; k < 203; ++k) mem.put_u32(0x800C5D5C + 4 * k, 0x80E00000 + k);
    mem.put_u8(0x800D5788, 2);
    FakeRoutine& attach = fakes.at(model_attach).does([](uint8_t*, GameContext* c) {
        const uint32_t name = uint32_t(c->gpr[reg::a0]);
        ozarur::set_result(*c, name == 0x800CEDA4 ? 0x7777 : name & 0xFFF);
    });
    for (uint8_t extra : {0, 1}) {
        mem.put_u8(0x8010C167, extra);
        run(scene_models_setup_8008A1FC, 0x100u, 1u);   // full = 0 in the low byte
        for (uint32_t i = 0; i < 32; ++i) ASSERT_EQ(mem.u32(0x8010C180 + 4 * i), paints[i % 4].second) << i;
        EXPECT_EQ(mem.u32(0x8010C180 + 4 * 32), 0xAAAAu) << "32 colours";
        EXPECT_EQ(mem.u16(0x8010D1EA + 2 * 96), 96u);
        EXPECT_EQ(mem.u16(0x8010D1EA + 2 * 97), extra ? 0x7777u : 97u);
        EXPECT_EQ(mem.u16(0x8010D1EA + 2 * 98), 98u) << "the names go on past the skipped one";
        EXPECT_EQ(mem.u16(0x8010D37E), 202u);
        EXPECT_EQ(mem.u16(0x8010D380), 0u) << "203 slots";
    }
    EXPECT_EQ(attach.count(), 2 * 203u);
    EXPECT_EQ(attach.call(96).a(3), 1u);
    EXPECT_EQ(attach.call(97).a(3), 0u);
    EXPECT_EQ(attach.call(97).a(2), 1u);
}

// With the program's 53-colour copies installed the conversion runs over all 53 into the 5551
// copy and leaves the game's own tables alone.
TEST_F(TrackVisualsTest, PatchedPaintTableConvertsFiftyThreeColours) {
    const uint32_t copy8888 = mem.alloc(212), copy5551 = mem.alloc(212 + 4);
    const std::vector<std::pair<std::array<uint8_t, 3>, uint32_t>> paints = {
        {{255, 0, 0}, 0xF801}, {{0, 255, 0}, 0x07C1}, {{0, 0, 255}, 0x003F}, {{8, 8, 8}, 0x0843}};
    for (uint32_t i = 0; i < 53; ++i) {
        const auto& rgb = paints[i % 4].first;
        mem.put_bytes(copy8888 + 4 * i, {rgb[0], rgb[1], rgb[2], 0xFF});
    }
    mem.put_u32(copy5551 + 212, 0xAAAA);
    mem.put_u32(0x8010C180, 0x5555);
    vessik::race::install_patched_paint_tables(copy8888, copy5551);
    run(scene_models_setup_8008A1FC, 0u, 0u);
    vessik::race::install_patched_paint_tables(0, 0);
    for (uint32_t i = 0; i < 53; ++i) ASSERT_EQ(mem.u32(copy5551 + 4 * i), paints[i % 4].second) << i;
    EXPECT_EQ(mem.u32(copy5551 + 212), 0xAAAAu);
    EXPECT_EQ(mem.u32(0x8010C180), 0x5555u);
}

TEST_F(TrackVisualsTest, RaceAndSingleViewSetUp) {
    mem.put_u8(0x800D5788, 1);
    for (uint32_t c = 0; c < 22; ++c) {
        mem.put_u8(0x800D9C10 + 9 * c + 1, uint8_t(30 + c));
        mem.put_u16(0x80197CB0 + 2 * c, uint16_t(c % 3));
    }
    const uint32_t bank = mem.alloc(32 * 40);
    mem.put_u32(0x80119220, bank);
    fakes.at(object_spawn).does([](uint8_t* rdram, GameContext* c) {
        ozarur::game_half(rdram, uint32_t(c->gpr[reg::a1])) = 5;
        ozarur::set_result(*c, 1);
    });
    fakes.at(model_attach).returns(0x0C01);
    FakeRoutine& parts = fakes.at(car_parts_attach);
    mem.put_u32(0x8011244C, 0x1234);
    mem.put_u8(0x80119858 + 21, 9);
    mem.put_u32(0x8017E440 + 13548, 0xFFFFFFFF);
    run(scene_models_setup_8008A1FC, 1u, 0u);
    ASSERT_EQ(parts.count(), 22u);
    EXPECT_EQ(parts.call(21).a(0), 21u);
    EXPECT_EQ(parts.call(21).a(1), 51u);
    EXPECT_EQ(parts.call(20).a(2), 2u);
    EXPECT_EQ(mem.u8(0x80119858 + 21), 0u);
    EXPECT_EQ(mem.u32(0x8017E440 + 13548), 0u);
    EXPECT_EQ(mem.u32(0x800E7950 + 4 * 23), bank + 32 * 5);
    EXPECT_EQ(mem.u16(0x8010D1E8), 0x0C01u);
    EXPECT_EQ(mem.u16(0x80113F40 + 2 * 36), 5u);
    // The timer pool in address order, and the skid marks reset.
    EXPECT_EQ(mem.u32(0x80112454), 0x80111958u);
    EXPECT_EQ(mem.u32(0x80111958), 0x80111958u + 28);
    EXPECT_EQ(mem.u32(0x80111958 + 28 * 99), 0u);
    EXPECT_EQ(mem.s32(0x80111958 + 28 * 99 + 8), -1);
    EXPECT_EQ(mem.u32(0x8011244C), 0u);
    EXPECT_EQ(mem.u32(0x800C5668), 0x80110BF8u);

    // The single-view mode: 352 transforms with the table moved, six texture buffers, the
    // texture set records and selections reset.
    mem.put_u32(0x8010C0D0, 2);
    uint32_t next_block = 0x80500000;
    FakeRoutine& arena = fakes.at(arena_alloc).does([&next_block](uint8_t*, GameContext* c) {
        ozarur::set_result(*c, next_block);
        next_block += 0xC200;
    });
    mem.put_u16(0x80178000 + 18878, 0x55);
    run(scene_models_setup_8008A1FC, 1u, 0u);
    EXPECT_EQ(parts.count(), 22u);
    EXPECT_EQ(mem.u32(0x8011921C), 0x80199650u);
    EXPECT_EQ(mem.u32(0x80111878), 352u) << "transforms handed out";
    ASSERT_EQ(arena.count(), 6u);
    EXPECT_EQ(arena.last().a(0), 0xC200u);
    EXPECT_EQ(arena.last().a(1), 0u);
    EXPECT_EQ(mem.u32(0x80117498 + 12 * 5 + 4), 0x80500000u + 5 * 0xC200);
    EXPECT_EQ(mem.u32(0x80117498 + 12 * 5 + 8), 0x80500000u + 5 * 0xC200 + 0xC000);
    const uint32_t set = 0x80190770 + 124 * 241;
    EXPECT_EQ(mem.u8(set + 1), 1u);
    EXPECT_EQ(mem.u16(set + 0x6C), 0xFFFFu);
    EXPECT_EQ(mem.s32(set + 0x70), -1);
    EXPECT_EQ(mem.f32(set + 0x78), -1.0f);
    EXPECT_EQ(mem.s16(0x80119008), -1);
    EXPECT_EQ(mem.u16(0x80178000 + 18878), 0u);
}

TEST_F(TrackVisualsTest, PartEntriesCleared) {
    const uint32_t object = 0x801124A0 + 852 * 2;
    for (uint32_t j = 0; j < 18; ++j) mem.record(object + 0x108 + 28 * j).u32(4, 9).u32(8, j).u32(0x18, 0x80059880);
    run(car_part_entries_clear_80089FE4, object);
    for (uint32_t j = 0; j < 18; ++j) {
        EXPECT_EQ(mem.words(object + 0x108 + 28 * j + 4, 6), (std::vector<uint32_t>{0, 0xFFFFFFFF, 0, 0, 0, 0})) << j;
    }
}

} // namespace
