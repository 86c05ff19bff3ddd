// HUD objects: the slot table's allocation and field writers, descriptors created, re-applied,
// hidden and removed with their chains, images and palettes found by name, and object lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gamecode/main_a/hud_objects.hpp"
#include "gamecode/main_a/image_banks.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/hud_fixtures.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace os = gamecode::object_slot;
namespace od = gamecode::object_desc;
namespace ib = gamecode::image_banks;

namespace {

class HudObjectsTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        reset_object_pool(mem);
    }
    uint32_t slot(uint32_t i) const { return os::address(i); }
    uint32_t slot_of(uint32_t desc) const { return slot(mem.u16(desc + od::slot_index)); }
    int32_t alloc(uint32_t handle = 0, int16_t w = 10, int16_t h = 20) {
        return run(object_slot_alloc_800541F8, handle, 0u, 0u, 5, 6, w, h).v0_s32();
    }
    uint32_t create(uint32_t name, int16_t x = 0, int16_t y = 0) { return run(object_create_b_80060418, name, x, y).v0(); }
    std::vector<int16_t> source(uint32_t s) const {
        return {mem.s16(s + os::src_top), mem.s16(s + os::src_left), mem.s16(s + os::src_bottom), mem.s16(s + os::src_right)};
    }
};

TEST_F(HudObjectsTest, SlotsAreHandedOutLowestFreeFirstUpTo400) {
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(alloc(0x0402, 10, 20), i);
    }
    const uint32_t s = slot(2);
    EXPECT_EQ(mem.u16(s + os::image_handle), 0x0402u);
    EXPECT_EQ(mem.s16(s + os::x), 5);
    EXPECT_EQ(mem.s16(s + os::y), 6);
    EXPECT_EQ(mem.s16(s + os::width), 10);
    EXPECT_EQ(mem.u8(s + os::alpha), 255u);
    EXPECT_EQ(source(s), (std::vector<int16_t>{0, 0, 19, 9}));

    run(object_slot_free_80054188, 3);
    run(object_slot_free_80054188, 5);    // at the count: ignored
    run(object_slot_free_80054188, -1);
    EXPECT_EQ(mem.u8(slot(3) + os::slot_state), os::state_free);
    EXPECT_EQ(mem.u8(slot(5) + os::slot_state), 0u);
    EXPECT_EQ(alloc(), 3);
    EXPECT_EQ(mem.s32(os::slot_count), 5);
    EXPECT_EQ(mem.s32(os::slot_peak), 5);

    mem.put_u32(os::slot_count, 399);
    EXPECT_EQ(alloc(), 399);
    EXPECT_EQ(alloc(), -1);
    EXPECT_EQ(mem.s32(os::slot_count), 400);
}

TEST_F(HudObjectsTest, SlotWritersKeepWhatTheirArgumentsSayToKeep) {
    alloc(0, 32, 16);
    const uint32_t s = slot(0);
    call(object_slot_source_set_80054348).args(0u, 3, 9, 4, 12).run();
    EXPECT_EQ(source(s), (std::vector<int16_t>{3, 4, 9, 12}));
    call(object_slot_source_set_80054348).args(0u, -1, -1, -1, -1).run();
    EXPECT_EQ(source(s), (std::vector<int16_t>{0, 0, 15, 31})) << "the whole image";

    CallResult r = call(object_slot_state_set_800542E8).args(0u, 1, 100, 0x1234u).caller_word(12, 0).run();
    EXPECT_EQ(r.stack_word(12), 0x1234u);
    EXPECT_EQ(mem.u8(s + os::slot_state), os::state_hidden);
    run(object_slot_state_set_800542E8, 0u, 0, -1, 0xFFFFu);
    EXPECT_EQ(mem.u8(s + os::slot_state), os::state_drawn);
    EXPECT_EQ(mem.u8(s + os::alpha), 100u);
    EXPECT_EQ(mem.u16(s + os::depth), 0x1234u);
    mem.put_u8(s + os::slot_state, os::state_free);
    run(object_slot_state_set_800542E8, 0u, 0, 7, 0u);
    EXPECT_EQ(mem.u8(s + os::slot_state), os::state_free) << "a free slot is left alone";
    EXPECT_EQ(mem.u8(s + os::alpha), 100u);

    run(object_slot_callback_set_800540F8, 0u, 9);
    run(object_slot_mode_set_80054140, 0u, 1);
    EXPECT_EQ(mem.u8(s + os::slot_flags), 0x84u);
    run(object_slot_callback_set_800540F8, 0u, 0);
    EXPECT_EQ(mem.u8(s + os::slot_flags), 0x04u);

    call(object_slot_fill_800541B8).args(7u, 0x0C05u, 0x80F00100u, 0x80F00200u, 11, 12, 13, 14).run();
    EXPECT_EQ(mem.u16(slot(7) + os::image_handle), 0x0C05u);
    EXPECT_EQ(mem.u32(slot(7) + os::image_ptr), 0x80F00100u);
    EXPECT_EQ(mem.u32(slot(7) + os::color_ptr), 0x80F00200u);
    EXPECT_EQ((std::vector<int16_t>{mem.s16(slot(7) + os::x), mem.s16(slot(7) + os::y), mem.s16(slot(7) + os::width),
                                    mem.s16(slot(7) + os::height)}),
              (std::vector<int16_t>{11, 12, 13, 14}));
}

TEST_F(HudObjectsTest, ImagesAndPalettesAreFoundByNameInABankRange) {
    std::vector<ImageSpec> bank2;
    for (int i = 0; i < 10; ++i) {
        bank2.push_back({std::string("IMG") + char('A' + i), 8, 8});
    }
    write_image_bank(mem, 0, {{"ZERO", 4, 4}});
    write_image_bank(mem, 2, bank2);
    mem.put_u8(ib::bank_count, 5);
    const uint32_t handle = mem.alloc(4);
    const uint32_t name = mem.new_text("IMGH");   // record 7 of bank 2
    CallResult r = run(object_spawn_800601F8, name, handle, -1, 100);
    EXPECT_EQ(mem.u16(handle), 0x0807u);
    EXPECT_EQ(r.v0(), mem.u32(ib::image_bank_table + 16) + 7 * 32);
    EXPECT_EQ(run(object_spawn_800601F8, name, handle, 0x103, 0x1FF).v0(), 0u) << "banks 3 and up (low bytes)";
    EXPECT_EQ(mem.u16(handle), 0u);
    EXPECT_EQ(run(object_spawn_800601F8, name, handle, 3, 1).v0(), 0u);

    write_palette_bank(mem, 1, {{"BLUE"}, {"RED"}, {"GREEN"}});
    CallResult p = run(packed_object_setup_800612F0, mem.new_text("RED"), handle, 0, -1);
    EXPECT_EQ(mem.u16(handle), 0x0402u);
    EXPECT_EQ(p.v0(), mem.u32(ib::record_bank_table + 8) + 2 * 24);

    // Names longer than the buffers are cut (35 and 27 characters), never copied past them: the
    // caller's words above the routine's frame stay as they were.
    const uint32_t long_name = mem.new_text(std::string(80, 'Q'));
    for (GameFunction* routine : {object_spawn_800601F8, packed_object_setup_800612F0}) {
        CallResult cut = call(routine).args(long_name, handle, 0, -1).caller_word(0, 0x600DF00D).caller_word(4, 0x600DF00D).run();
        EXPECT_EQ(cut.v0(), 0u);
        EXPECT_EQ(cut.stack_word(0), 0x600DF00Du);
        EXPECT_EQ(cut.stack_word(4), 0x600DF00Du);
    }
}

TEST_F(HudObjectsTest, CreatedObjectsCopyTheirDescriptorIntoTheirSlot) {
    write_image_bank(mem, 0, {{"BAR", 32, 16}});
    const uint32_t d = create(mem.new_text("BAR"), 40, 50);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(d, od::address(0));
    EXPECT_EQ(mem.s32(od::count), 1);
    const uint32_t s = slot_of(d);
    EXPECT_EQ(mem.u32(s + os::image_ptr), mem.u32(ib::image_bank_table));
    EXPECT_EQ(mem.s16(s + os::width), 32);
    EXPECT_EQ(mem.s16(s + os::height), 16);
    EXPECT_EQ(mem.s16(s + os::x), 40);
    EXPECT_EQ(mem.s16(s + os::y), 50);
    EXPECT_EQ(source(s), (std::vector<int16_t>{0, 0, 15, 31})) << "rows 0-15, columns 0-31";
    EXPECT_EQ(mem.u32(d + od::update_arg), 0xFFFFFFFFu);
    EXPECT_EQ(mem.u32(d + od::update_memo), 0xFFFFFFFFu);
    EXPECT_EQ(mem.s16(d + od::reserved_24), -1);

    // Hidden twice: applied once, the second call returns 1 and touches nothing.
    EXPECT_EQ(run(object_variant_set_80060DA8, d, 1).v0(), 1u);
    EXPECT_EQ(mem.u8(s + os::slot_state), os::state_hidden);
    mem.put_u16(s + os::x, 99);
    EXPECT_EQ(run(object_variant_set_80060DA8, d, 1).v0(), 1u);
    EXPECT_EQ(mem.s16(s + os::x), 99);
    EXPECT_EQ(run(object_variant_set_80060DA8, d, 0x100).v0(), 0u) << "a different full value, low byte 0";
    EXPECT_EQ(mem.s16(s + os::x), 40);

    // A rectangle and a callback element.
    const uint32_t box = create(0, 1, 2);
    EXPECT_EQ(mem.u32(slot_of(box) + os::color_ptr), od::default_fill_color);
    const uint32_t callback = create(od::callback_element);
    EXPECT_EQ(mem.u32(slot_of(callback) + os::image_ptr), 0u);
    EXPECT_EQ(mem.s16(slot_of(callback) + os::width), 0);
    EXPECT_EQ(mem.u8(slot_of(callback) + os::slot_flags), os::flag_callback);

    // A name no bank holds: no image and 0 x 0, not a record read at address 0.
    const uint32_t missing = create(mem.new_text("NOPE"));
    EXPECT_EQ(mem.u32(slot_of(missing) + os::image_ptr), 0u);
    EXPECT_EQ(mem.u16(slot_of(missing) + os::image_handle), 0u);
    EXPECT_EQ(mem.s16(slot_of(missing) + os::width), 0);
    EXPECT_EQ(mem.s16(slot_of(missing) + os::height), 0);
}

TEST_F(HudObjectsTest, RemovingAChainFreesItsSlotsAndReturnsItsDescriptors) {
    uint32_t before = create(0);
    uint32_t a = create(0), b = create(0), c = create(0);
    mem.put_u32(a + od::next_desc, b);
    mem.put_u32(b + od::next_desc, c);
    run(object_find_8005FED8, a);
    EXPECT_EQ(mem.s32(od::count), 1);
    for (uint32_t d : {a, b, c}) {
        EXPECT_EQ(mem.u8(slot_of(d) + os::slot_state), os::state_free);
    }
    EXPECT_EQ(mem.u8(slot_of(before) + os::slot_state), os::state_drawn);
    // The next three handed out are these, the last removed first.
    EXPECT_EQ(create(0), c);
    EXPECT_EQ(create(0), b);
    EXPECT_EQ(create(0), a);
    run(object_find_8005FED8, 0u);
    EXPECT_EQ(mem.s32(od::count), 4);

    // A chain that runs into a descriptor no longer active stops there: the active part of the
    // list keeps every active descriptor.
    mem.put_u32(a + od::next_desc, 0);
    run(object_find_8005FED8, a);   // a is free again
    mem.put_u32(b + od::next_desc, a);
    mem.put_u32(a + od::next_desc, c);
    run(object_find_8005FED8, b);
    EXPECT_EQ(mem.s32(od::count), 2);
    std::vector<uint32_t> active = mem.words(od::list, 2);
    std::sort(active.begin(), active.end());
    EXPECT_EQ(active, (std::vector<uint32_t>{before, c}));
    EXPECT_EQ(mem.u8(slot_of(c) + os::slot_state), os::state_drawn);
}

TEST_F(HudObjectsTest, AFullSlotTableGivesTheDescriptorBack) {
    mem.put_u32(os::slot_count, 400);   // every slot taken by other code
    EXPECT_EQ(create(0), 0u);
    EXPECT_EQ(mem.s32(od::count), 0);
    EXPECT_EQ(mem.u16(od::address(0) + od::slot_index), 0u) << "no slot index stored";
    mem.put_u32(od::count, 400);
    EXPECT_EQ(create(0), 0u) << "pool exhausted";
}

TEST_F(HudObjectsTest, ObjectListsBuildTheirChain) {
    write_image_bank(mem, 0, {{"PIC", 24, 12}});
    const uint32_t pic = mem.new_text("PIC");
    FakeRoutine& update = fakes.at(0x80F10000).returns(1);
    const uint32_t draw = 0x80F20000;
    const uint32_t list = write_object_list(mem, {
                                                     {.name = pic, .x = 10, .y = 20},
                                                     {.name = pic, .x = 1, .y = 2, .width = 0, .height = 5},
                                                     {.name = 0, .x = 3, .y = 4, .width = 30, .height = 8, .alpha = 0x1280},
                                                     {.name = od::callback_element, .callback = draw, .parameter = 77},
                                                     {.name = pic, .depth = 0x10009, .callback = 0x80F10000, .parameter = 5},
                                                 });
    const uint32_t head = run(object_list_create_800604FC, 100, -50, list, 5).v0();
    std::vector<uint32_t> chain;
    for (uint32_t d = head; d != 0; d = mem.u32(d + od::next_desc)) {
        chain.push_back(d);
    }
    ASSERT_EQ(chain.size(), 5u);
    EXPECT_EQ(mem.s16(slot_of(chain[0]) + os::x), 110);
    EXPECT_EQ(mem.s16(slot_of(chain[0]) + os::y), -30);
    EXPECT_EQ(mem.s16(slot_of(chain[0]) + os::width), 24) << "width -1 keeps the image's";
    EXPECT_EQ(mem.s16(slot_of(chain[1]) + os::width), 0);
    EXPECT_EQ(mem.s16(slot_of(chain[1]) + os::height), 5);
    EXPECT_EQ(mem.u8(slot_of(chain[2]) + os::alpha), 0x80u);
    EXPECT_EQ(mem.u16(list + 4), 10u) << "the entries themselves are not moved";

    const uint32_t cb = slot_of(chain[3]);
    EXPECT_EQ(mem.u32(cb + os::image_ptr), draw);
    EXPECT_EQ(mem.u32(cb + os::color_ptr), chain[3]);
    EXPECT_EQ(mem.u8(cb + os::slot_flags), os::flag_callback);
    EXPECT_EQ(mem.u32(chain[3] + od::update_fn), 0u) << "the update pass never calls a draw routine";
    EXPECT_EQ(mem.u32(chain[3] + od::update_arg), 77u);

    ASSERT_EQ(update.count(), 1u);
    EXPECT_EQ(update.last().a(0), chain[4]);
    EXPECT_EQ(mem.u32(chain[4] + od::update_fn), 0x80F10000u);
    EXPECT_EQ(mem.u16(slot_of(chain[4]) + os::depth), 9u);
    EXPECT_EQ(run(object_list_create_800604FC, 0, 0, list, 0).v0(), 0u);
}

TEST_F(HudObjectsTest, AListEndsWhereACallbackRejectsOrThePoolRunsOut) {
    int calls = 0;
    fakes.at(0x80F10000).does([&](uint8_t*, GameContext* c) { ozarur::set_gpr32(*c, ozarur::reg::v0, ++calls < 2); });
    const uint32_t list = write_object_list(mem, {{.x = 1}, {.x = 2, .callback = 0x80F10000}, {.x = 3, .callback = 0x80F10000}, {.x = 4}});
    const uint32_t head = run(object_list_create_800604FC, 0, 0, list, 4).v0();
    ASSERT_NE(head, 0u);
    const uint32_t second = mem.u32(head + od::next_desc);
    EXPECT_EQ(mem.u32(second + od::next_desc), 0u);
    EXPECT_EQ(mem.s32(od::count), 2) << "the rejected third is removed, the fourth never made";

    // 398 descriptors active: a four-entry list stops after two, its chain intact.
    mem.put_u32(od::count, 398);
    mem.put_u32(os::slot_count, 0);
    const uint32_t plain = write_object_list(mem, {{.x = 1}, {.x = 2}, {.x = 3}, {.x = 4}});
    const uint32_t partial = run(object_list_create_800604FC, 0, 0, plain, 4).v0();
    ASSERT_NE(partial, 0u);
    const uint32_t next = mem.u32(partial + od::next_desc);
    ASSERT_NE(next, 0u);
    EXPECT_EQ(mem.u32(next + od::next_desc), 0u);
    EXPECT_EQ(mem.s16(slot_of(next) + os::x), 2);
    EXPECT_EQ(mem.s32(od::count), 400);
}

} // namespace
