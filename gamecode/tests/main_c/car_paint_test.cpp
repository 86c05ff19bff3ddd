// Car paint and decal stamping on small palettes, work areas and textures.
#include "gamecode/main_c/car_build_records.hpp"
#include "gamecode/main_c/car_paint.hpp"
#include "gamecode/main_c/model_banks.hpp"
#include "gamecode/testing/boot_layouts.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"

namespace gamecode::testing {
namespace {

namespace cp = gamecode::car_paint;
namespace ga = gamecode::game_arena;
namespace reg = ozarur::reg;

class PaintColourTest : public GameCodeTest {};

TEST_F(PaintColourTest, LuminanceBlendAndTint) {
    struct Luminance {
        uint32_t colour, expected;
    };
    for (const Luminance& c : {Luminance{0xFFFF, 255}, {0x0001, 0}, {0xF801, 85}, {0x07C1, 113}, {0x003F, 56}, {0x0843, 8}}) {
        EXPECT_EQ(run(colour_luminance_80084E24, c.colour).v0(), c.expected) << std::hex << c.colour;
    }
    struct Blend {
        uint32_t w, x, y, expected;
    };
    for (const Blend& c : {Blend{0, 0x0842, 0xFFFF, 0x0842}, {255, 0x0842, 0xF800, 0xF800}, {300, 1, 0x07C0, 0x07C0},
                           {128, 0, 0xFFFF, 0x7BDF}, {128, 0xF801, 0x07C1, 0x7BC1}}) {
        EXPECT_EQ(run(colour_blend_80084D64, c.w, c.x, c.y).v0(), c.expected) << c.w << " " << std::hex << c.x;
    }
    struct Tint {
        uint32_t colour, base, expected;
    };
    for (const Tint& c : {Tint{0xF801, 0xFFFF, 0xF001}, {0x003F, 0xFFFE, 0x003C}, {0x07C1, 0x0843, 0x0001}}) {
        EXPECT_EQ(run(colour_tint_80084E74, 0u, c.colour, c.base).v0(), c.expected) << std::hex << c.colour;
    }
}

// A work area over a palette whose entries 1..31 are paint area 0 (shaded), 33..63 paint area 1
// (flat) and 100..115 free for blend colours.
class PaintWorkTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        boot_layout::write_arena(mem);
        palette = mem.alloc(512);
        for (uint32_t i = 0; i < 256; ++i) mem.put_u16(palette + 2 * i, 0xFFFF);
        mem.put_u16(palette + 2 * 2, 0x0843);
        description = mem.alloc(32);
        mem.put_bytes(description, {1, 31, 0x22, 0, 33, 63, 0x43, 0, 100, 115, 0x10, 0, 200, 201, 0, 0, 1, 0, 0, 0});
    }
    uint32_t work() { return mem.u32(cp::paint_work); }
    uint32_t remap(uint32_t i) { return mem.u16(work() + 2 * i); }
    uint32_t palette = 0, description = 0;
};

TEST_F(PaintWorkTest, RemapTintAndBlendColours) {
    run(paint_remap_init_800854AC, palette, palette, description);
    EXPECT_EQ(work(), boot_layout::arena_bottom);
    EXPECT_EQ(mem.u32(cp::paint_work_end), boot_layout::arena_bottom + cp::work_size);
    EXPECT_EQ(remap(1), 0x20FFu);   // area 0, shaded: mode 0, luminance 255
    EXPECT_EQ(remap(2), 0x2008u);
    EXPECT_EQ(remap(33), 0x43FFu);  // area 1, flat: mode 3
    EXPECT_EQ(remap(100), 0x1500u); // free, not paintable: mode 5
    EXPECT_EQ(remap(0), 0x0500u);
    EXPECT_EQ(remap(200), 0x0500u); // a zero flag byte clears its range
    run(paint_colour_set_8008547C, 0u, 0xF801u);
    run(paint_colour_set_8008547C, 1u, 0x07C1u);
    run(paint_colour_set_8008547C, 3u, 0x1234u);   // outside 0..2: nothing
    EXPECT_EQ(mem.u16(work() + cp::decal_colours), 0u);

    // 16 free entries, one decal colour: 8 a table, m = 1, Q = 8: one column of the decal colour
    // at eight shades in each half.
    run(paint_blend_build_80084EDC, 1u, 0x003Fu, 0u);
    EXPECT_EQ(mem.u16(palette + 2 * 1), 0xF001u);   // tinted at its own brightness
    EXPECT_EQ(mem.u16(palette + 2 * 2), 0x0001u);
    EXPECT_EQ(mem.u16(palette + 2 * 33), 0x0781u);
    EXPECT_EQ(mem.s32(work() + cp::levels), 1);
    const std::vector<uint16_t> shades = {0x0000, 0x0009, 0x0011, 0x001B, 0x0023, 0x002D, 0x0035, 0x003F};
    for (uint32_t r = 0; r < 8; ++r) {
        EXPECT_EQ(mem.u16(palette + 2 * (100 + r)), shades[r]) << r;
        EXPECT_EQ(mem.u16(palette + 2 * (108 + r)), shades[r]) << r;
    }
    for (uint32_t s = 0; s < 16; ++s) {
        for (uint32_t h = 0; h < 2; ++h) {
            EXPECT_EQ(mem.u8(work() + cp::blend_tables + 0x100 * h + (s << 4 | 9)), 100 + 8 * h + (16 * s) / 31) << s;
        }
    }

    run(paint_work_release_80083A64);
    EXPECT_EQ(mem.u32(ga::arena_low), boot_layout::arena_bottom);
    EXPECT_EQ(mem.words(cp::paint_work, 1), std::vector<uint32_t>{0});
    EXPECT_EQ(mem.u32(cp::target_palette), 0u);
}

// Too few free entries: the game divides by m = 0. The palette keeps its tints, no table is
// built, and no decal pixel passes.
TEST_F(PaintWorkTest, FewFreeEntriesGiveNoBlendTables) {
    mem.put_bytes(description, {1, 31, 0x22, 0, 100, 102, 0x10, 0, 1, 0, 0, 0});
    run(paint_remap_init_800854AC, palette, palette, description);
    run(paint_colour_set_8008547C, 0u, 0xF801u);
    const std::vector<uint8_t> tables = mem.bytes(work() + cp::blend_tables, 0x400);
    run(paint_blend_build_80084EDC, 1u, 0x003Fu, 0x07C1u);
    EXPECT_EQ(mem.s32(work() + cp::levels), 0);
    EXPECT_EQ(mem.u16(palette + 2 * 1), 0xF001u);
    EXPECT_EQ(mem.u16(palette + 2 * 100), 0xFFFFu);
    mem.put_u32(work() + cp::levels, 5);
    run(paint_blend_build_80084EDC, 2u, 0x003Fu, 0x07C1u);   // per = 0: m would be -1
    EXPECT_EQ(mem.s32(work() + cp::levels), 0);
    EXPECT_EQ(mem.bytes(work() + cp::blend_tables, 0x400), tables);
    // Releasing after something else was taken from the bottom keeps the area in use.
    mem.put_u32(ga::arena_low, mem.u32(ga::arena_low) + 16);
    run(paint_work_release_80083A64);
    EXPECT_EQ(mem.u32(ga::arena_low), boot_layout::arena_bottom + cp::work_size + 16);
    EXPECT_EQ(mem.u32(cp::paint_work), 0u);
}

// Decals on a hand-made work area: remap modes by destination byte, table byte j = j for the
// first half and j ^ 0x80 for the second, m = 1 (coverage 7 and below leaves a pixel alone).
class DecalStampTest : public PaintWorkTest {
protected:
    void SetUp() override {
        PaintWorkTest::SetUp();
        run(paint_remap_init_800854AC, palette, palette, 0u);
        const uint32_t w = work();
        const uint8_t modes[] = {5, 0, 1, 2, 3, 4, 5};
        for (uint32_t d = 0; d < 7; ++d) {
            mem.put_u8(w + 2 * d, modes[d]);
            mem.put_u8(w + 2 * d + 1, 200);
        }
        for (uint32_t j = 0; j < 0x200; ++j) mem.put_u8(w + cp::blend_tables + j, uint8_t(j < 0x100 ? j : (j ^ 0x80)));
        mem.put_u32(w + cp::levels, 1);
        mem.put_f32(cp::smallest_scale, 0.1f);
    }
    // Destination 12 x 6 colour-indexed and a decal, in bank 0; handles by name order.
    void textures(uint32_t dw, uint32_t dh, std::vector<uint8_t> decal_pixels, std::vector<uint8_t> destination_pixels) {
        decal = mem.alloc(uint32_t(decal_pixels.size()) + 16);
        mem.put_bytes(decal, decal_pixels);
        destination = mem.alloc(72);
        mem.put_bytes(destination, destination_pixels);
        write_image_bank(mem, 0, {{"A_DEST", 12, 6, 1, 2, 0x8000, destination}, {"B_DECAL", uint16_t(dw), uint16_t(dh), 1, 3, 0x8000, decal}});
    }
    CallResult stamp(int32_t x, int32_t y, float sx, float sy, uint32_t a = 0, uint32_t b = 1) {
        return call(decal_stamp_80083F50).args(a, 0u, b, uint32_t(x), uint32_t(y), sx, sy, 0u).run();
    }
    uint32_t decal = 0, destination = 0;
};

TEST_F(DecalStampTest, ModesCoverageAndClipping) {
    // One decal pixel (shade 10, coverage 12) on destination bytes of each mode.
    std::vector<uint8_t> dest(72, 0);
    for (uint32_t d = 0; d < 7; ++d) dest[d] = uint8_t(d);
    textures(1, 1, {0xAC}, dest);
    const std::vector<uint8_t> expected = {0, 0x7C, 0xFC, 0xAC, 0x2C, 0xAF, 6};
    for (uint32_t d = 0; d < 7; ++d) {
        stamp(int32_t(d), 0, 1.0f, 1.0f);
        EXPECT_EQ(mem.u8(destination + d), expected[d]) << "mode of byte " << d;
    }

    // Coverage at the threshold leaves the byte; mode 4 ignores the coverage otherwise.
    mem.put_bytes(destination, std::vector<uint8_t>(72, 3));
    mem.put_u8(decal, 0xA7);
    stamp(0, 0, 1.0f, 1.0f);
    EXPECT_EQ(mem.u8(destination), 3);
    mem.put_u8(decal, 0xA8);
    mem.put_u8(destination + 1, 5);
    stamp(1, 0, 1.0f, 1.0f);
    EXPECT_EQ(mem.u8(destination + 1), 0xAF);
}

TEST_F(DecalStampTest, ADecalHangingOffTheLeftAndTopEdges) {
    // Decal 5 x 2, each pixel coverage 15 and its column as the shade; destination mode 2 bytes.
    std::vector<uint8_t> pixels;
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 5; ++c) pixels.push_back(uint8_t(c << 4 | 15));
    textures(5, 2, pixels, std::vector<uint8_t>(72, 3));
    stamp(-3, -1, 1.0f, 1.0f);
    // Decal columns 3 and 4 of its second row land on destination (0, 0) and (1, 0).
    EXPECT_EQ(mem.u8(destination), 0x3F);
    EXPECT_EQ(mem.u8(destination + 1), 0x4F);
    EXPECT_EQ(mem.u8(destination + 2), 3);
    EXPECT_EQ(mem.u8(destination + 12), 3);
    // Off the right and bottom edges: clipped to the texture.
    stamp(10, 5, 1.0f, 1.0f);
    EXPECT_EQ(mem.u8(destination + 5 * 12 + 10), 0x0F);
    EXPECT_EQ(mem.u8(destination + 5 * 12 + 11), 0x1F);
}

TEST_F(DecalStampTest, ScalesAndTheScaledPath) {
    // A uniform 2 x 2 decal followed by bytes of no coverage: the stretched stamp must not blend
    // them in at its right and bottom edges.
    textures(2, 2, {0xAC, 0xAC, 0xAC, 0xAC, 0, 0, 0, 0}, std::vector<uint8_t>(72, 3));
    auto stamped = [&]() {
        uint32_t n = 0;
        for (uint32_t i = 0; i < 72; ++i) n += mem.u8(destination + i) == 0xAC;
        return n;
    };
    struct Case {
        float sx, sy;
        uint32_t pixels;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 4},     // unscaled
        {0.999f, 1.0f, 2},   // the scaled path: one column
        {0.05f, 0.05f, 4},   // below the smallest honoured scale: 1.0
        {2.0f, 1.5f, 12},    // 4 x 3, every pixel at full coverage
        {5.0f, 5.0f, 48},    // drawn at 4.0: 8 x 8, clipped to 8 x 6
    };
    for (const Case& c : cases) {
        mem.put_bytes(destination, std::vector<uint8_t>(72, 3));
        stamp(0, 0, c.sx, c.sy);
        EXPECT_EQ(stamped(), c.pixels) << c.sx << " x " << c.sy;
        EXPECT_EQ(mem.f32(work() + cp::blit + 0x28), c.sx < 0.1f ? 1.0f : std::min(c.sx, 4.0f));
    }
    EXPECT_EQ(mem.u8(destination + 5 * 12 + 7), 0xAC);
    EXPECT_EQ(mem.u8(destination + 5 * 12 + 8), 3);

    // Nothing without a work area, with a negative handle, or with the wrong formats.
    mem.put_bytes(destination, std::vector<uint8_t>(72, 3));
    stamp(0, 0, 1.0f, 1.0f, 1, 0);
    stamp(0, 0, 1.0f, 1.0f, 0xFFFF, 1);
    const uint32_t w = work();
    mem.put_u32(cp::paint_work, 0);
    stamp(0, 0, 1.0f, 1.0f);
    mem.put_u32(cp::paint_work, w);
    EXPECT_EQ(stamped(), 0u);
}

// Decal names: a car's own slot textures in its bank, and a style's decals with their placement.
class DecalSelectTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        mem.put_text(cp::own_texture_format, "%s%d%d");
        mem.put_text(cp::pair_decal_format, "%s_%d_%d");
        mem.put_text(0x800CF1FC, "%sN");
        mem.put_text(0x800CF220, "%sV");
        mem.put_text(cp::odd_slot_format, "%s%d");
        mem.put_u32(cp::car_id_names + 4 * 3, mem.new_text("CAR"));
        mem.put_u32(cp::style_names + 4 * 2, mem.new_text("STY"));
        mem.put_u8(car_choice_record::address(1) + car_choice_record::car_id, 3);
        mem.put_u16(car_bank_entry::car_directories + 2, 1);
        mem.put_u8(cp::decal_offsets + 6 * 3 + 2, uint8_t(-7));
        mem.put_f32(cp::decal_stretches + 24 * 3 + 8, 1.5f);
        write_image_bank(mem, 0, {{"STYN4", 4, 4}, {"STY_1_1", 4, 4}, {"CAR02", 4, 4}});
        write_image_bank(mem, 1, {{"CAR11", 4, 4}, {"CAR11_4", 4, 4}});
        buffer = mem.alloc(32);
        place = mem.alloc(16);
        handle = mem.alloc(4);
    }
    CallResult select(uint32_t style, uint32_t slot) {
        mem.put_u32(handle, 0xFFFFFFFF);
        mem.put_bytes(place, std::vector<uint8_t>(16, 0xEE));
        return call(decal_select_800843EC)
            .args(1u)
            .reg(reg::t0, style)
            .reg(reg::fp, slot)
            .reg(reg::s2, buffer)
            .reg(reg::s3, place)
            .reg(reg::s4, place + 1)
            .reg(reg::s5, place + 4)
            .reg(reg::s6, place + 8)
            .caller_word(0x10, handle)
            .may_change({reg::fp})
            .run();
    }
    uint32_t buffer = 0, place = 0, handle = 0;
};

TEST_F(DecalSelectTest, NamesAndPlacements) {
    // Style 0, slot 12: side 1, pair 0, found only in the car's own bank (1).
    CallResult own = select(0, 12);
    EXPECT_EQ(mem.text(buffer), "CAR11");
    EXPECT_EQ(mem.u16(handle), 1u << 10 | 0);
    EXPECT_NE(own.v0(), 0u);
    EXPECT_EQ(own.gpr(reg::fp), 0u);
    EXPECT_EQ(mem.u8(place), 0xEE);   // no placement written
    // Pair 0 of a style: its own format, still no placement; slot 2 of side 0 is pair 1.
    select(2, 2);
    EXPECT_EQ(mem.text(buffer), "STY_0_2");
    EXPECT_EQ(mem.u16(handle), 0u);
    // Pair 2, odd slot, car id 3: format 0x800CF1FC, then the odd-slot format; stretch along x.
    CallResult odd = select(2, 17);
    EXPECT_EQ(mem.text(buffer), "STYN4");
    EXPECT_EQ(odd.gpr(reg::fp), 5u);
    EXPECT_EQ(mem.u16(handle), sorted_index({"STYN4", "STY_1_1", "CAR02"}, "STYN4"));
    EXPECT_EQ(mem.s8(place), -7);
    EXPECT_EQ(mem.s8(place + 1), 0);
    EXPECT_EQ(mem.f32(place + 4), 1.5f);
    EXPECT_EQ(mem.f32(place + 8), 1.0f);
    // The same pair for another car id goes along y.
    mem.put_u8(car_choice_record::address(1) + car_choice_record::car_id, 4);
    mem.put_u8(cp::decal_offsets + 6 * 4 + 2, 9);
    mem.put_f32(cp::decal_stretches + 24 * 4 + 8, 2.0f);
    EXPECT_EQ(select(2, 16).v0(), 0u);
    EXPECT_EQ(mem.text(buffer), "STYV");
    EXPECT_EQ(mem.s8(place), 0);
    EXPECT_EQ(mem.s8(place + 1), 9);
    EXPECT_EQ(mem.f32(place + 4), 1.0f);
    EXPECT_EQ(mem.f32(place + 8), 2.0f);
}

} // namespace
} // namespace gamecode::testing
