// The fixture writer, the boot layouts, fakes, the state digest and game threads as the
// translated code's tests use them.
#include <gtest/gtest.h>

#include <xxhash.h>

#include "gamecode/game_calls.hpp"
#include "gamecode/testing/boot_layouts.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/state_hash.hpp"
#include "ozarur/threads.hpp"

using namespace gamecode::testing;
namespace reg = ozarur::reg;

namespace {

class FixturesTest : public GameCodeTest {};

TEST_F(FixturesTest, ValuesLandAsTheGameReadsThem) {
    // Big-endian bytes at their game addresses, whatever the host keeps.
    mem.put_u32(0x80200000, 0x11223344);
    mem.put_u16(0x80200006, 0xAABB);
    mem.put_u8(0x80200009, 0xCC);
    mem.put_f32(0x8020000C, 1.0f);
    mem.put_f64(0x80200010, -2.0);
    mem.put_text(0x80200018, "QX9");
    EXPECT_EQ(mem.bytes(0x80200000, 0x1C),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0, 0, 0xAA, 0xBB, 0, 0xCC, 0, 0, 0x3F, 0x80, 0, 0, 0xC0,
                                    0, 0, 0, 0, 0, 0, 0, 'Q', 'X', '9', 0}));
    EXPECT_EQ(mem.s16(0x80200006), int16_t(0xAABB));
    EXPECT_EQ(mem.text(0x80200018), "QX9");

    mem.row(0x80300000, 0x20, 2).u32(0x00, 7).f32(0x04, 0.5f).u16(0x08, 3).text(0x0C, "ab");
    EXPECT_EQ(mem.u32(0x80300040), 7u);
    EXPECT_EQ(mem.f32(0x80300044), 0.5f);
    EXPECT_EQ(mem.u16(0x80300048), 3u);
    EXPECT_EQ(mem.text(0x8030004C), "ab");
}

TEST_F(FixturesTest, TheHeapHandsOutAlignedZeroedBlocksUntilItIsFull) {
    uint32_t text = mem.new_text("abc");
    uint32_t words = mem.new_words({1, 2, 3});
    uint32_t wide = mem.alloc(64, 64);
    EXPECT_EQ(text, bench_memory::fixture_heap);
    EXPECT_EQ(words, text + 8);
    EXPECT_EQ(wide % 64, 0u);
    EXPECT_EQ(mem.words(words, 3), (std::vector<uint32_t>{1, 2, 3}));
    mem.put_u32(wide, 5);
    mem.heap().reset();
    mem.alloc(0, 64);
    EXPECT_EQ(mem.u32(mem.alloc(4)), 0u) << "a block comes zeroed";

    FixtureHeap small(0x80F00000, 0x80F00010);
    EXPECT_EQ(small.alloc(12), 0x80F00000u);
    EXPECT_THROW(small.alloc(8), std::length_error);
    EXPECT_EQ(small.alloc(4, 4), 0x80F0000Cu) << "a failed request takes nothing";
    EXPECT_THROW(small.alloc(4, 3), std::invalid_argument);
}

TEST_F(FixturesTest, BootLayouts) {
    boot_layout::write_arena(mem);
    EXPECT_EQ(mem.u32(0x8010C438), 0x80420000u);
    EXPECT_EQ(mem.u32(0x8010C44C), 0x80420000u);
    EXPECT_EQ(mem.u32(0x8010C444), 0x80420000u);
    EXPECT_EQ(mem.u32(0x8010C454), 0x80AA0000u);
    EXPECT_EQ(mem.u32(0x8010C470), 0x80AA0000u);

    // Row 3, car 57 of the nine-row byte table of tyre settings, and of a one-row float table.
    EXPECT_EQ(boot_layout::car_table_entry(0x80205210, 1, 3, 57), 0x80205210u + 121 * 3 + 57);
    EXPECT_EQ(boot_layout::car_table_entry(0x80200820, 4, 0, 22), 0x80200820u + 88);
    // Each widened table ends where the next begins.
    for (size_t i = 0; i + 1 < std::size(boot_layout::widened_car_tables); ++i) {
        const auto& t = boot_layout::widened_car_tables[i];
        uint32_t end = t.widened + t.element_size * 121 * t.rows;
        EXPECT_LE(end, boot_layout::widened_car_tables[i + 1].widened) << i;
        EXPECT_GE(end + 8, boot_layout::widened_car_tables[i + 1].widened) << i;
    }

    boot_layout::put_game_file(mem, 49, 0x00AF0000, 0x1234);
    EXPECT_EQ(mem.u32(0x80218000 + 4 * 49), 0x00AF0000u);
    EXPECT_EQ(mem.u32(0x80218400 + 4 * 49), 0x1234u);
    EXPECT_THROW(boot_layout::put_game_file(mem, 256, 0, 0), std::out_of_range);
}

// Calls two game routines through the lookup, the second with a stack argument.
void caller(uint8_t* rdram, ozarur::GameContext* ctx) {
    gamecode::set_args(ctx, 1, 2);
    gamecode::call_by_address(rdram, ctx, 0x80061A88);
    uint32_t first = uint32_t(ctx->gpr[reg::v0]);
    gamecode::GameStackFrame frame(ctx, 0x20);
    frame.set_stack_arg(rdram, 4, 0x55);
    gamecode::set_args(ctx, first, 0, 0, 0);
    ctx->fpr[12].fl = 0.25f;
    gamecode::call_by_address(rdram, ctx, 0x80054700);
    gamecode::call_by_address(rdram, ctx, 0x80061A88);
    ozarur::set_gpr32(*ctx, reg::v0, uint32_t(ctx->fpr[0].fl * 100));
}

TEST_F(FixturesTest, FakesRecordCallsAndAnswer) {
    FakeRoutine& play = fakes.at(0x80061A88).returns(41);
    FakeRoutine& tan = fakes.at(0x80054700).returns_float(0.5f).does([](uint8_t*, ozarur::GameContext* c) {
        ozarur::set_gpr32(*c, reg::t0, 3);
    });
    EXPECT_EQ(&fakes.at(0x80061A88), &play);
    CallResult r = call(caller).run();
    EXPECT_EQ(r.v0(), 50u);
    ASSERT_EQ(play.count(), 2u);
    EXPECT_EQ(play.call(0).a(0), 1u);
    EXPECT_EQ(play.call(0).a(1), 2u);
    EXPECT_EQ(play.call(1).a(0), 41u);
    ASSERT_EQ(tan.count(), 1u);
    EXPECT_EQ(tan.last().a(4), 0x55u);
    EXPECT_EQ(tan.last().f12(), 0.25f);
    EXPECT_EQ(tan.last().sp(), play.call(1).sp());
    EXPECT_EQ(fakes.sequence(), (std::vector<uint32_t>{0x80061A88, 0x80054700, 0x80061A88}));
}

TEST_F(FixturesTest, RestoringFakesPutsBackWhatWasThere) {
    GameFunction* original = zarnik::try_find_function_by_vram(0x80061A88);
    ASSERT_NE(original, nullptr) << "every main-segment routine is registered";
    {
        RoutineFakes scoped;
        scoped.at(0x80061A88);
        scoped.at(0x80F00000);  // an address where nothing was
        EXPECT_NE(zarnik::try_find_function_by_vram(0x80061A88), original);
    }
    EXPECT_EQ(zarnik::try_find_function_by_vram(0x80061A88), original);
    EXPECT_EQ(zarnik::try_find_function_by_vram(0x80F00000), nullptr);
}

TEST_F(FixturesTest, StateHashIsXxh3OfTheRangesInGameByteOrder) {
    mem.put_words(0x80300000, {0x01020304, 0x05060708});
    mem.put_text(0x80310000, "race");
    uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 'a', 'c'};
    uint64_t digest = state_hash(rdram, {{0x80300000, 8}, {0x80310001, 2}});
    EXPECT_EQ(digest, XXH3_64bits(bytes, sizeof bytes));

    mem.put_u8(0x80310003, 'E');
    EXPECT_EQ(state_hash(rdram, {{0x80300000, 8}, {0x80310001, 2}}), digest) << "a byte outside the ranges";
    mem.put_u8(0x80310002, 'C');
    EXPECT_NE(state_hash(rdram, {{0x80300000, 8}, {0x80310001, 2}}), digest);
    // Longer than one chunk of the reader.
    EXPECT_EQ(state_hash(rdram, {{0x80400000, 10000}}), XXH3_64bits(std::vector<uint8_t>(10000).data(), 10000));
}

class GameThreadsTest : public GameCodeThreadTest {};

TEST_F(GameThreadsTest, ThreadsRunHostBodiesAndTranslatedEntries) {
    // A thread whose entry is a game routine (faked here) starts through the lookup with its
    // argument and stack; the host-bodied one calls game code and ends the scenario.
    FakeRoutine& entry = fakes.at(0x80077FE0).does([this](uint8_t*, ozarur::GameContext* c) {
        threads.log("entry " + std::to_string(uint32_t(c->gpr[reg::a0])));
        threads.park();
    });
    FakeRoutine& play = fakes.at(0x80061A88);
    threads.create(1, 10, [this](uint32_t argument) {
        threads.log("body " + std::to_string(argument));
        ozarur::GameContext c;
        ozarur::reset_context(c);
        ozarur::set_gpr32(c, reg::sp, threads.stack_top(1) - 0x100);
        gamecode::set_args(&c, 3);
        gamecode::call_by_address(rdram, &c, 0x80061A88);
        ozarur::create_thread(rdram, threads.thread_record(2), 2, 0x80077FE0, 8, threads.stack_top(2), 20);
        threads.adopt(threads.thread_record(2));
        ozarur::start_thread(rdram, threads.thread_record(2));
        threads.log("never");
    }, 5);
    ozarur::start_thread(rdram, threads.thread_record(1));
    threads.finish();
    EXPECT_EQ(threads.log_lines, (std::vector<std::string>{"body 5", "entry 8"}));
    ASSERT_EQ(entry.count(), 1u);
    EXPECT_EQ(entry.last().sp(), threads.stack_top(2) - 16) << "a new thread starts below a home area";
    ASSERT_EQ(play.count(), 1u);
    EXPECT_EQ(play.last().a(0), 3u);
}

} // namespace
