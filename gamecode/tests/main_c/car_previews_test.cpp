// Preview cars stepped over successive calls with the bank loader, the car build, paint and the
// instance routines faked; and the car icon rendered into an off-screen frame that a fake of the
// frame hand-off fills, with what it borrows given back.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "gamecode/main_b/model_loading.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "gamecode/main_c/model_banks.hpp"
#include "gamecode/main_c/car_previews.hpp"
#include "gamecode/testing/boot_layouts.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/math_constants.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace cp = gamecode::car_previews;
namespace cm = gamecode::car_model_record;
namespace ts = gamecode::car_texture_set_record;

namespace {

constexpr uint32_t bank_assign = 0x80087E88, bank_release = 0x800880DC, parts_attach = 0x80086700,
                   preview_build = 0x80087A8C, wheels_place = 0x800878C8, paint_build = 0x8008582C,
                   views_hide = 0x80058D1C, views_show = 0x80058ED4, texture_set = 0x8005A4C0,
                   transform_set = 0x8005A2D8, view_car_swap = 0x8005B978, remove_ex = 0x8007F268;

constexpr uint32_t rim_textures = 0x800E795C, rims = 0x80205658, front_scales = 0x802020C4, rear_scales = 0x802031CC;

constexpr uint32_t arena_high = 0x8010C454;

std::vector<float> floats_at(const GameMemory& mem, uint32_t at) { return mem.floats(at, 9); }

class CarPreviewTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        for (uint32_t r : {bank_assign, bank_release, parts_attach, preview_build, wheels_place, paint_build, views_hide,
                           views_show, texture_set, view_car_swap, remove_ex}) {
            fakes.at(r);
        }
        fakes.at(bank_assign).returns(1);
        fakes.at(transform_set).does([this](uint8_t*, GameContext* ctx) {
            placed.push_back(floats_at(mem, uint32_t(ctx->gpr[reg::a2])));
        });
        position = mem.new_floats({1, 2, 3});
        orientation = mem.new_floats({2, 0, 0, 0, 2, 0, 0, 0, 2});
        mem.put_u16(cp::slot_count, 2);
        mem.put_u16(cp::single_view_preview, 0xFFFF);
        for (uint32_t n = 0; n < 242; ++n) reset(n);
    }
    // A record as the scene set-up leaves it, its car model record's root and first wheel.
    void reset(uint32_t n) {
        mem.record(ts::address(n)).u8(cp::hidden, 1).u16(cp::painted, 0xFFFF).u32(cp::rim, 0xFFFFFFFF)
            .f32(cp::front_scale, -1.0f).f32(cp::rear_scale, -1.0f);
        mem.record(cm::address(n)).u32(cm::root, 400 + n).u32(cm::wheels, 1000 + n);
    }
    void car_tables(uint32_t row, uint32_t id, int8_t rim, float front, float rear) {
        mem.put_u8(rims + 121 * (row + 1) + id, uint8_t(rim));
        mem.put_u32(rim_textures + 4 * uint32_t(rim), 0x80F7F000 + uint32_t(rim));
        mem.put_f32(front_scales + 484 * row + 4 * id, front);
        mem.put_f32(rear_scales + 484 * row + 4 * id, rear);
    }
    void step(uint32_t n, uint32_t row, uint32_t c1, uint32_t c2, int32_t d3, int32_t d4, uint32_t hide) {
        placed.clear();
        call(car_preview_update_8008813C).args(n, row, c1 | 0x100, c2, d3, d4, position, orientation, hide | 0x200).run();
    }
    size_t calls(uint32_t routine) { return fakes.at(routine).count(); }

    uint32_t position = 0, orientation = 0;
    std::vector<std::vector<float>> placed;
};

TEST_F(CarPreviewTest, SuccessiveCallsTakeACarFromItsBankRequestToThrownAway) {
    const uint32_t n = 5, r = ts::address(n);
    mem.put_u16(0x80197CB0 + 2 * n, 7);   // the car's bank directory
    car_tables(1, 5, 3, 1.5f, 1.25f);

    step(n, 1, 4, 6, 1, -2, 0);
    EXPECT_EQ(fakes.sequence(), std::vector<uint32_t>{bank_assign}) << "the first call only requests the bank";
    EXPECT_EQ(fakes.at(bank_assign).last().a(0), n);
    EXPECT_EQ(fakes.at(bank_assign).last().a(1), 5u);
    EXPECT_EQ(fakes.at(bank_assign).last().a(2), r + cp::bank_loaded);
    EXPECT_EQ(mem.u8(r + cp::bank_requested), 1u);
    step(n, 1, 4, 6, 1, -2, 0);
    EXPECT_EQ(fakes.sequence().size(), 1u) << "waiting for the bank";

    mem.put_u8(r + cp::bank_loaded, 1);   // the loader thread's flag
    step(n, 1, 4, 6, 1, -2, 0);
    EXPECT_EQ(fakes.sequence(), (std::vector<uint32_t>{bank_assign, parts_attach, preview_build, paint_build,
                                                      transform_set, texture_set, wheels_place}));
    EXPECT_EQ(fakes.at(parts_attach).last().a(2), 7u);
    const RecordedCall& build = fakes.at(preview_build).last();
    EXPECT_EQ(build.gpr(reg::s1), n);
    EXPECT_EQ(build.stack[1] & 0xFFFF, 1u) << "scale row at the caller's sp+6";
    EXPECT_EQ(build.stack[2] & 0xFFFF, 2u) << "first set: root mask 2 at sp+0xA";
    const RecordedCall& paint = fakes.at(paint_build).last();
    EXPECT_EQ(std::vector<uint32_t>({paint.a(0), paint.a(1), paint.a(2), paint.a(3), paint.a(4), paint.a(5), paint.a(6)}),
              (std::vector<uint32_t>{n, 5, 4, 6, 1, 0xFFFFFFFE, 0}));
    EXPECT_EQ(fakes.at(transform_set).last().a(0), 400 + n);
    EXPECT_EQ(fakes.at(transform_set).last().a(1), position);
    EXPECT_EQ(placed.back(), floats_at(mem, orientation));
    EXPECT_EQ(fakes.at(texture_set).last().a(0), 1000 + n);
    EXPECT_EQ(fakes.at(texture_set).last().a(1), 0x80F7F003u);
    EXPECT_EQ(fakes.at(texture_set).last().a(2), 0xFFFFFFFFu);
    EXPECT_EQ(fakes.at(wheels_place).last().a(0), n);
    EXPECT_EQ(fakes.at(wheels_place).last().gpr(reg::s3), 1u);
    EXPECT_EQ(mem.bytes(r, 5), (std::vector<uint8_t>{1, 0, 1, 1, 1}));

    // Nothing changed: placed again, nothing else.
    const size_t before = fakes.sequence().size();
    step(n, 1, 4, 6, 1, -2, 0);
    EXPECT_EQ(std::vector<uint32_t>(fakes.sequence().begin() + long(before), fakes.sequence().end()),
              std::vector<uint32_t>{transform_set});

    // A new colour, rim and wheel size are followed; each is acted on once.
    car_tables(1, 5, 4, 1.5f, 1.75f);
    step(n, 1, 9, 6, 1, -2, 0);
    step(n, 1, 9, 6, 1, -2, 0);
    EXPECT_EQ(calls(paint_build), 2u);
    EXPECT_EQ(fakes.at(paint_build).last().a(2), 9u);
    EXPECT_EQ(calls(texture_set), 2u);
    EXPECT_EQ(fakes.at(texture_set).last().a(1), 0x80F7F004u);
    EXPECT_EQ(calls(wheels_place), 2u);
    EXPECT_EQ(mem.s32(r + cp::rim), 4);
    EXPECT_EQ(mem.f32(r + cp::rear_scale), 1.75f);
    // A colour of 128 or more is repainted on every call.
    step(n, 1, 200, 6, 1, -2, 0);
    step(n, 1, 200, 6, 1, -2, 0);
    EXPECT_EQ(calls(paint_build), 4u);

    // Hidden, then thrown away with its bank and its texture buffers; a third call does nothing.
    const uint32_t pool_entry = ts::pool_entry_address(2);
    mem.put_u8(pool_entry + ts::pool_in_use, 1);
    mem.put_u32(r + ts::pool_entry, pool_entry);
    mem.put_u32(r + ts::decal_buffers + 4 * 23, 0x80F00000);
    step(n, 1, 200, 6, 1, -2, 1);
    EXPECT_EQ(mem.u8(r + cp::hidden), 1u);
    EXPECT_EQ(fakes.at(views_hide).last().a(0), 400 + n);
    EXPECT_EQ(fakes.at(views_hide).last().a(1), 0u);
    EXPECT_EQ(fakes.at(views_hide).last().a(2), 2u);
    EXPECT_EQ(calls(bank_release), 0u);
    step(n, 1, 200, 6, 1, -2, 1);
    EXPECT_EQ(fakes.at(bank_release).last().a(0), n);
    EXPECT_EQ(fakes.at(remove_ex).last().a(0), 400 + n);
    EXPECT_EQ(fakes.at(remove_ex).last().a(1), 1u);
    EXPECT_EQ(mem.bytes(r, 5), (std::vector<uint8_t>{0, 1, 0, 0, 0}));
    EXPECT_EQ(mem.u8(pool_entry + ts::pool_in_use), 0u);
    EXPECT_EQ(mem.u32(r + ts::pool_entry), 0u);
    EXPECT_EQ(mem.words(r + ts::decal_buffers, 24), std::vector<uint32_t>(24, 0));
    EXPECT_EQ(mem.bytes(r + cp::painted, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0}));
    EXPECT_EQ(mem.s32(r + cp::rim), -1);
    EXPECT_EQ(mem.f32(r + cp::front_scale), -1.0f);
    const size_t thrown = fakes.sequence().size();
    step(n, 1, 200, 6, 1, -2, 1);
    EXPECT_EQ(fakes.sequence().size(), thrown);

    // Shown again later: requested afresh.
    step(n, 1, 4, 6, 1, -2, 0);
    EXPECT_EQ(calls(bank_assign), 2u);
}

TEST_F(CarPreviewTest, PlacementStretchesShrinksCarTwentyAndRunsTheAlternatePart) {
    const uint32_t n = 121 + 20, r = ts::address(n);   // car id 20 of the second set
    mem.record(r).u8(cp::bank_requested, 1).u8(cp::bank_loaded, 1).u8(cp::parts_attached, 1).u8(cp::built, 1);
    FakeRoutine& callback = fakes.at(0x80F40000);
    mem.put_u32(cp::alternate_parts + cp::alternate_part_size * n + cp::alternate_callback, 0x80F40000);
    step(n, 0, 1, 1, 0, 0, 0);
    EXPECT_EQ(fakes.at(views_show).last().a(2), 1u) << "second set: root mask 1";
    ASSERT_EQ(placed.size(), 1u);
    std::vector<float> expected(9, 0.0f);
    expected[0] = expected[4] = expected[8] = 2 * 0.85f;
    EXPECT_EQ(placed[0], expected);
    EXPECT_EQ(callback.last().a(0), cp::alternate_parts + cp::alternate_part_size * n);
    EXPECT_EQ(callback.last().a(1), 1u);

    // The height stretch scales the second column before the shrink.
    mem.put_u8(cp::height_stretch, 2);
    mem.put_f32(cp::height_factors + 8, 1.5f);
    step(n, 0, 1, 1, 0, 0, 0);
    expected[4] = 2 * 1.5f * 0.85f;
    EXPECT_EQ(placed[0], expected);
}

TEST_F(CarPreviewTest, HidingTheSingleViewCarSwapsInTheNearestShownSecondSetCar) {
    mem.put_u16(cp::slot_count, 1);
    mem.put_u16(cp::single_view_preview, 5);
    for (uint32_t c : {121u + 2, 121u + 4, 121u + 8}) mem.put_u8(ts::address(c) + cp::hidden, 0);
    for (uint32_t n : {5u, 6u}) mem.put_u8(ts::address(n) + cp::hidden, 0);

    step(6, 0, 4, 6, 1, 2, 1);   // not the single-view car
    EXPECT_EQ(calls(view_car_swap), 0u);
    step(5, 0, 4, 6, 1, 2, 1);   // tries 127, 125, 128, 124, 129, 123, ...: 125 is shown
    ASSERT_EQ(calls(view_car_swap), 1u);
    const RecordedCall& swap = fakes.at(view_car_swap).last();
    EXPECT_EQ(swap.gpr(reg::s3), 125u);
    EXPECT_EQ(std::vector<uint32_t>({swap.gpr(reg::s4), swap.gpr(reg::s5), swap.gpr(reg::s6), swap.gpr(reg::s7)}),
              (std::vector<uint32_t>{4, 6, 1, 2}));

    // None of the twenty candidates shown: nothing happens.
    for (uint32_t c = 121; c < 143; ++c) mem.put_u8(ts::address(c) + cp::hidden, 1);
    mem.put_u8(ts::address(5) + cp::hidden, 0);
    step(5, 0, 4, 6, 1, 2, 1);
    EXPECT_EQ(calls(view_car_swap), 1u);

    // A car whose bank never arrived is only hidden, and stays.
    mem.put_u16(cp::slot_count, 2);
    mem.put_u8(ts::address(7) + cp::hidden, 0);
    step(7, 0, 4, 6, 1, 2, 1);
    step(7, 0, 4, 6, 1, 2, 1);
    EXPECT_EQ(calls(bank_release) + calls(remove_ex), 0u);
    EXPECT_EQ(mem.u8(ts::address(7) + cp::hidden), 1u);
}

// The real bank assignment and release with the loader's queues faked: the request goes to the
// loader, its arrival lets the car be built, and throwing the car away frees its bank entry.
TEST_F(CarPreviewTest, TheBankEntryIsTakenForTheCarAndFreedWithIt) {
    namespace be = gamecode::car_bank_entry;
    namespace ml = gamecode::model_loading;
    fakes.restore();
    for (uint32_t r : {parts_attach, preview_build, wheels_place, paint_build, views_hide, views_show, texture_set,
                       transform_set, remove_ex}) {
        fakes.at(r);
    }
    FakeRoutine& requests = fakes.at(0x80006FD0).returns(0);   // osSendMesg: the loader's queue
    fakes.at(0x800066A0).returns(0);                            // osRecvMesg: the loader is idle
    mem.put_u16(ml::player_count, 1);
    for (uint32_t i = 0; i < be::count; ++i) {
        mem.record(be::address(i)).u8(be::slot, uint8_t(10 + i)).u16(be::car, 0xFFFF).u32(be::palette, 0x80F80000 + 0x200 * i);
        mem.put_u8(ml::slot_address(10 + i) + ml::slot::bank, uint8_t(20 + i));
    }
    const uint32_t n = 3, r = ts::address(n);

    step(n, 0, 1, 2, 0, 0, 0);
    ASSERT_EQ(requests.count(), 1u);
    EXPECT_EQ(requests.last().a(0), ml::model_load_queue);
    EXPECT_EQ(mem.s16(be::address(0) + be::car), 3);
    EXPECT_EQ(mem.u8(ml::model_load_request), 10u) << "entry 0's bank slot is reloaded";
    EXPECT_EQ(mem.u32(ml::model_load_request + 8), r + cp::bank_loaded);
    EXPECT_EQ(mem.s16(0x80197CB0 + 2 * n), 20) << "the car's bank directory";
    EXPECT_EQ(mem.u8(r + cp::bank_requested), 1u);

    // The loader sets both flags once the bank is in.
    mem.put_u8(be::address(0) + be::loaded, 1);
    mem.put_u8(r + cp::bank_loaded, 1);
    step(n, 0, 1, 2, 0, 0, 0);
    EXPECT_EQ(fakes.at(parts_attach).last().a(2), 20u);
    EXPECT_EQ(fakes.at(preview_build).count(), 1u);
    EXPECT_EQ(requests.count(), 1u);

    step(n, 0, 1, 2, 0, 0, 1);
    step(n, 0, 1, 2, 0, 0, 1);
    EXPECT_EQ(mem.s16(be::address(0) + be::car), -1) << "the bank entry is free again";
    EXPECT_EQ(mem.u8(be::address(0) + be::loaded), 0u);
    EXPECT_EQ(fakes.at(remove_ex).count(), 1u);
}

// --- Car icon ------------------------------------------------------------------------------------

class CarIconTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        boot_layout::write_arena(mem);
        write_math_constants(mem);
        mem.put_text(cp::icon_name_format, "ICON%d");
        mem.put_u8(cp::bank_count, 6);
        mem.put_u32(cp::transform_counter, 77);
        for (uint32_t k = 0; k < 21; ++k) mem.put_u8(cp::view_record0 + k * 4, uint8_t(k + 1));
        mem.put_floats(cp::camera0, {1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9});
        texels = mem.alloc(cp::icon_width * cp::icon_height * 2);
        texture = mem.alloc(32);
        mem.put_u32(texture + 0x18, texels);
        for (uint32_t r : {0x80086A60u, 0x80087CE4u, 0x80086700u, 0x8005CE68u, 0x8008582Cu, 0x8005A2D8u, 0x80058D1Cu,
                           0x80058ED4u, 0x80089564u, 0x8007D9DCu, 0x8007F268u, 0x8008366Cu}) {
            fakes.at(r);
        }
        // The bank load adds a bank; each part takes a transform from the pool.
        fakes.at(0x80086A60).does([this](uint8_t*, GameContext*) { mem.put_u8(cp::bank_count, 7); });
        fakes.at(0x80085ED8).does([this](uint8_t*, GameContext* ctx) {
            mem.put_u32(cp::transform_counter, mem.u32(cp::transform_counter) + 1);
            ctx->gpr[reg::v0] = 300 + next_instance++;
        });
        fakes.at(0x800601F8).does([this](uint8_t*, GameContext* ctx) {
            names.push_back(mem.text(uint32_t(ctx->gpr[reg::a0])));
            ozarur::set_gpr32(*ctx, reg::v0, texture);
        });
        // The scheduler draws the frame: pixel (x, y) of the overriding framebuffer is x + 1000 y.
        fakes.at(0x80088C64).does([this](uint8_t*, GameContext*) {
            frame = mem.u32(0x800D4060 + 128 * uint32_t(mem.s8(0x8002302C)) + 0x7C);
            for (uint32_t y = 0; y < 20; ++y) {
                for (uint32_t x = 0; x < 320; ++x) mem.put_u16(frame + 640 * y + 2 * x, uint16_t(x + 1000 * y));
            }
        });
    }
    void render(uint32_t player) { call(car_icon_render_80089C98).args(player, 0x105, 2, 3, 4, 5).run(); }

    uint32_t texels = 0, texture = 0, frame = 0, next_instance = 0;
    std::vector<std::string> names;
};

TEST_F(CarIconTest, CopiesTheFramesCornerAndGivesBackWhatItBorrowed) {
    mem.put_u32(cp::arena_low, 0x80200010 - 0x200);   // after the 512-byte buffer: 0x80200010
    mem.put_u32(0x800D4060 + 0x7C, 0x80380000);       // display record 0's framebuffer
    const std::vector<uint8_t> view = mem.bytes(cp::view_record0, cp::view_record_size);
    const std::vector<uint8_t> camera = mem.bytes(cp::camera0, 64);
    const uint32_t low = mem.u32(cp::arena_low), high = mem.u32(arena_high);

    render(0);
    EXPECT_EQ(names, std::vector<std::string>{"ICON1"});
    EXPECT_EQ(frame, 0x80200040u);
    for (uint32_t y = 0; y < 20; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            ASSERT_EQ(mem.u16(texels + 64 * y + 2 * x), x + 1000 * y) << x << ',' << y;
        }
    }
    EXPECT_EQ(mem.u32(0x800D4060 + 0x7C), 0x80380000u) << "framebuffer put back";
    EXPECT_EQ(mem.u8(cp::bank_count), 6u);
    EXPECT_EQ(mem.u32(cp::transform_counter), 77u);
    EXPECT_EQ(mem.bytes(cp::view_record0, cp::view_record_size), view);
    EXPECT_EQ(mem.bytes(cp::camera0, 64), camera);
    EXPECT_EQ(mem.u32(cp::arena_low), low);
    EXPECT_EQ(mem.u32(arena_high), high);
    EXPECT_EQ(fakes.at(0x80086A60).last().a(0), 29u + 5);   // the car id's bank, a1 = 1
    EXPECT_EQ(fakes.at(0x8008366C).last().a(0), 29u + 5);
    EXPECT_EQ(fakes.at(0x8007D9DC).last().a(0), 1u);
    EXPECT_EQ(fakes.at(0x8007F268).last().a(0), 300u) << "car slot 0's root removed";
    EXPECT_EQ(fakes.at(0x8008582C).last().a(6), 1u) << "painted into the shared palette";
    EXPECT_EQ(fakes.at(0x80086700).last().a(2), 6u) << "the new bank's directory";
}

TEST_F(CarIconTest, TooLittleRoomAboveTheArenaLeavesTheIconAsItWas) {
    mem.put_u32(cp::arena_low, 0x80200000);
    mem.put_u32(arena_high, 0x80200000 + 0x200 + 640 * 20 - 1);   // one byte short after the buffer
    mem.put_u16(texels, 0xBEEF);
    render(2);
    EXPECT_EQ(names, std::vector<std::string>{"ICON3"});
    EXPECT_EQ(fakes.at(0x80088C64).count(), 0u);
    EXPECT_EQ(fakes.at(0x8007D9DC).count(), 0u);
    EXPECT_EQ(mem.u16(texels), 0xBEEFu);
    EXPECT_EQ(mem.u32(cp::transform_counter), 77u);
    EXPECT_EQ(mem.u8(cp::bank_count), 6u);
}

TEST_F(CarIconTest, TheModelIsBuiltInCarSlotZeroAndShownInViewZero) {
    mem.put_u32(cp::arena_low, 0x80200000);
    render(0);
    const FakeRoutine& add = fakes.at(0x80085ED8);
    ASSERT_EQ(add.count(), 20u);
    EXPECT_EQ(add.call(0).gpr(reg::s1), 0x6018u);
    EXPECT_EQ(add.call(0).gpr(reg::s4), 0xFFFFFFFFu);
    EXPECT_EQ(add.call(10).gpr(reg::s1), 0x6000u) << "part 31";
    for (uint32_t k = 1; k < 20; ++k) {
        EXPECT_EQ(add.call(k).gpr(reg::s4), 300u) << k;
        EXPECT_EQ(add.call(k).gpr(reg::s3), 1u) << k;
    }
    EXPECT_EQ(mem.s32(cm::address(0) + 0x04), 310);
    EXPECT_EQ(mem.s32(cm::address(0) + 0x10), 319);
    EXPECT_EQ(fakes.at(0x8005CE68).last().gpr(reg::t0), 33u);
    EXPECT_EQ(fakes.at(0x8005CE68).last().gpr(reg::s5), 34u);
    EXPECT_EQ(fakes.at(0x80058ED4).count(), 11u);
    EXPECT_EQ(fakes.at(0x80058D1C).count(), 4u);
}

} // namespace
