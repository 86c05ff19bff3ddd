// The object pool: set-up, the update loop releasing objects whose callback answers 0, cell
// selection in a grid (from the left or the right), a source change and a chain moved.
#include <gtest/gtest.h>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_c/frame_services.hpp"
#include "gamecode/testing/game_code_test.hpp"

using namespace gamecode;
using namespace gamecode::testing;
namespace reg = ozarur::reg;
namespace op = gamecode::object_pool;

namespace {

constexpr uint32_t object_create = 0x80060104, object_spawn = routine_address::object_spawn, object_derive = 0x80060340;
constexpr uint32_t object_release = 0x8005FED8;

class ObjectLoopTest : public GameCodeTest {
protected:
    uint32_t object(uint32_t k) { return op::objects + op::size * k; }
};

TEST_F(ObjectLoopTest, UpdateRunsCallbacksAndRevisitsAPlaceAfterARelease) {
    run(object_pool_init_80081008);
    EXPECT_EQ(mem.u32(op::active_list + 4 * 399), object(399));
    EXPECT_EQ(mem.u32(op::active_count), 0u);

    // Five active: 0 and 1 answer 0 (released), 2 has no callback, 3 has source -1, 4 answers 1.
    mem.put_u32(op::active_count, 5);
    const uint32_t keep = 0x80F70000, drop = 0x80F70010;
    for (uint32_t k : {0u, 1u}) mem.put_u32(object(k) + op::callback, drop);
    mem.record(object(3)).u32(op::source, 0xFFFFFFFF).u32(op::callback, keep);
    mem.put_u32(object(4) + op::callback, keep);
    FakeRoutine& kept = fakes.at(keep).returns(1);
    FakeRoutine& dropped = fakes.at(drop).returns(0);
    // The release swaps the object with the last active one, as the engine layer does.
    fakes.at(object_release).does([](uint8_t* rdram, GameContext* c) {
        uint32_t o = uint32_t(c->gpr[reg::a0]);
        uint32_t& n = ozarur::game_word(rdram, op::active_count);
        for (uint32_t k = 0; k < n; ++k) {
            if (ozarur::game_word(rdram, op::active_list + 4 * k) == o) {
                std::swap(ozarur::game_word(rdram, op::active_list + 4 * k), ozarur::game_word(rdram, op::active_list + 4 * (n - 1)));
                --n;
                return;
            }
        }
    });
    run(objects_update_80080F48);
    EXPECT_EQ(dropped.count(), 2u);
    EXPECT_EQ(kept.count(), 1u) << "object 4, once, wherever it moved";
    EXPECT_EQ(kept.last().a(0), object(4));
    EXPECT_EQ(mem.u32(op::active_count), 3u);
}

TEST_F(ObjectLoopTest, CellsOfAGridFromTheLeftOrTheRight) {
    FakeRoutine& push = fakes.at(object_create);
    struct Case {
        uint16_t image_width;
        uint8_t from_right;
        uint32_t cell, w, h;
        uint16_t rows[2], columns[2];
    };
    const Case cases[] = {
        {64, 0, 5, 16, 8, {8, 15}, {16, 31}},
        {64, 1, 5, 16, 8, {8, 15}, {32, 47}},
        {50, 1, 0, 16, 4, {0, 3}, {34, 49}},
        {10, 0, 3, 16, 4, {12, 15}, {0, 15}},   // narrower than a cell: one a row
    };
    for (const Case& c : cases) {
        uint32_t image = mem.alloc(32);
        mem.put_u16(image + 0x10, c.image_width);
        mem.record(object(7)).u32(op::image, image).u8(op::from_right, c.from_right);
        run(object_cell_select_80080DBC, object(7), c.cell, c.w, c.h);
        EXPECT_EQ(mem.u16(object(7) + op::first_row), c.rows[0]) << c.image_width << " " << c.cell;
        EXPECT_EQ(mem.u16(object(7) + op::last_row), c.rows[1]);
        EXPECT_EQ(mem.u16(object(7) + op::first_column), c.columns[0]) << c.image_width << " " << int(c.from_right);
        EXPECT_EQ(mem.u16(object(7) + op::last_column), c.columns[1]);
        EXPECT_EQ(push.last().a(0), object(7));
    }
    run(object_cell_select_80080DBC, 0u, 1u, 16u, 8u);
    EXPECT_EQ(push.count(), 4u) << "no object, nothing";

    // Without an image the source is made first; still none: nothing selected.
    FakeRoutine& spawn = fakes.at(object_spawn).returns(0);
    mem.record(object(8)).u32(op::source, 0x1234).u32(op::image, 0).u16(op::first_row, 77);
    mem.put_u8(op::model_bank_count, 3);
    run(object_cell_select_80080DBC, object(8), 1u, 16u, 8u);
    EXPECT_EQ(spawn.last().a(0), 0x1234u);
    EXPECT_EQ(spawn.last().a(1), object(8) + 0x0C);
    EXPECT_EQ(spawn.last().a(3), 2u);
    EXPECT_EQ(spawn.last().a(4), 1u);
    EXPECT_EQ(mem.u16(object(8) + op::first_row), 77u);
}

TEST_F(ObjectLoopTest, SourceChangesAndChainMovesReachTheWidgets) {
    FakeRoutine& push = fakes.at(object_create);
    FakeRoutine& spawn = fakes.at(object_spawn).returns(0x80F71000);
    FakeRoutine& derive = fakes.at(object_derive);
    mem.put_u8(op::model_bank_count, 0);
    run(object_source_set_80080D40, object(1), 0x55u, 1u);
    EXPECT_EQ(mem.u32(object(1) + op::source), 0x55u);
    EXPECT_EQ(mem.u32(object(1) + op::image), 0x80F71000u);
    EXPECT_EQ(spawn.last().a(3), 0xFFFFFFFFu) << "no banks: bank -1";
    run(object_source_set_80080D40, object(1), 0x66u, 0u);
    EXPECT_EQ(derive.last().a(0), object(1));
    EXPECT_EQ(push.count(), 2u);

    mem.record(object(1)).u16(op::x, 10).u16(op::y, 0xFFFF).u32(op::next, object(2));
    mem.record(object(2)).u16(op::x, 0x7FFF).u16(op::y, 5);
    run(object_chain_move_80080CB0, object(1), 3u, 0xFFFEu);
    EXPECT_EQ(mem.s16(object(1) + op::x), 13);
    EXPECT_EQ(mem.s16(object(1) + op::y), -3);
    EXPECT_EQ(mem.s16(object(2) + op::x), -32766) << "16-bit";
    EXPECT_EQ(mem.s16(object(2) + op::y), 3);
    EXPECT_EQ(push.count(), 4u);
}

} // namespace
