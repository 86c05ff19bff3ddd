// Screen-change memory, the screen timer and the game's start.
#include "gamecode/main_d/screen_memory.hpp"
#include "main_d/flow_test.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/records.hpp"

namespace gamecode::main_d::testing {
namespace {

using namespace gamecode::main_d::screen_memory;

class ScreenMemoryTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        ozarur::create_mesg_queue(rdram, token_queue, token_queue_array, 1);
    }
    int32_t tokens() { return mem.s32(token_queue + ozarur::mesg_queue_record::valid); }
};

TEST_F(ScreenMemoryTest, TheTokenIsTakenAndPutBackOnlyWhenThere) {
    EXPECT_EQ(run(token_wait_8009FAC4, 0u).v0(), 0u);  // taken by a pending load: nothing sent
    ozarur::drain_host_messages(rdram);
    EXPECT_EQ(tokens(), 0);
    ozarur::post_host_message(token_queue, 0, false, false);
    EXPECT_EQ(run(token_wait_8009FAC4, 1u).v0(), 1u);
    ozarur::drain_host_messages(rdram);
    EXPECT_EQ(tokens(), 1);
}

TEST_F(ScreenMemoryTest, AResetForgetsTheBanksInsideTheFreedHeap) {
    ozarur::post_host_message(token_queue, 0, false, false);
    for (uint32_t vram : {routine::model_instance_step, routine::instance_pool_reset}) fakes.at(vram);
    mem.put_u32(low_heap_mark, 0x80200000);
    mem.put_u32(low_heap_race_mark, 0x80300000);
    mem.put_u32(low_heap_free, 0x80380000);
    mem.put_u32(top_heap_current, 0x80900000);
    const uint32_t kept_below = 0x801FFFF0, freed_start = 0x80300000, freed_top = 0x80A9FFF0, kept_top = 0x80AA0000;
    mem.put_words(model_bank_slots + 4, {kept_below});
    mem.put_words(model_bank_slots + 16, {freed_start});
    mem.put_words(model_bank_slots + 28, {freed_top});
    mem.put_words(model_bank_slots + 40, {kept_top});
    mem.put_u32(0x80119018 + 0x1FC, 7);
    mem.put_u8(bank_load_counter, 9);
    mem.put_bytes(race_load_state, std::vector<uint8_t>(48, 1));

    run(screen_memory_reset_8009FB40, 0u);  // without the rewind: the race mark stands
    EXPECT_EQ(mem.u32(low_heap_free), 0x80300000u);
    EXPECT_EQ(mem.u32(top_heap_current), 0x80AA0000u);
    EXPECT_EQ(mem.u32(top_heap_last), 0x80AA0000u);
    EXPECT_EQ(mem.u32(model_bank_slots + 4), kept_below);
    EXPECT_EQ(mem.u32(model_bank_slots + 16), 0u);
    EXPECT_EQ(mem.u32(model_bank_slots + 28), 0u);
    EXPECT_EQ(mem.u32(model_bank_slots + 40), kept_top);
    EXPECT_EQ(mem.u32(0x80119018 + 0x1FC), 0u);
    // A race was loading: its banks come back from load number 4.
    EXPECT_EQ(mem.u8(bank_load_counter), 4);
    EXPECT_EQ(mem.bytes(race_load_state, 8), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(mem.u8(race_load_state + 46), 0);
    ozarur::drain_host_messages(rdram);
    EXPECT_EQ(tokens(), 1);

    run(screen_memory_reset_8009FB40, 1u);
    EXPECT_EQ(mem.u32(low_heap_free), 0x80200000u);
    EXPECT_EQ(mem.u8(bank_load_counter), 0);
    EXPECT_EQ(mem.bytes(race_load_state, 8), (std::vector<uint8_t>{0, 1, 1, 1, 0, 0, 0, 0}));
}

TEST_F(ScreenMemoryTest, TheFrontEndReturnStartsA30SecondTimerWhateverTheRaceLeft) {
    for (uint32_t vram : {routine::race_events_update, routine::screen_memory_reset, routine::model_bank_load}) {
        fakes.at(vram);
    }
    mem.put_u8(demo_race, 1);
    mem.put_u16(player_count, 3);
    mem.put_f32(timer_game_time, 42.0f);
    run(front_end_return_8009FD68);
    EXPECT_EQ(mem.u32(next_screen), 15u);
    EXPECT_EQ(mem.u8(demo_race), 0);
    EXPECT_EQ(mem.s16(current_screen), -1);
    EXPECT_EQ(mem.u16(player_count), 1);
    EXPECT_EQ(mem.f32(race_time_float), 30.0f);
    EXPECT_EQ(mem.f32(race_time_accum), 42.0f);
    std::vector<uint32_t> banks;
    for (const RecordedCall& c : fakes.at(routine::model_bank_load).calls()) banks.push_back(c.a(0));
    EXPECT_EQ(banks, (std::vector<uint32_t>{0, 18, 19, 1, 2}));
    EXPECT_EQ(fakes.at(routine::screen_memory_reset).last().a(0), 1u);

    mem.put_u8(demo_return, 1);
    run(front_end_return_8009FD68);
    EXPECT_EQ(mem.u32(next_screen), 14u);
    EXPECT_EQ(mem.u8(demo_return), 0);
    EXPECT_EQ(mem.u8(demo_full_track), 1);
}

TEST_F(ScreenMemoryTest, TheGameStartInitialisesInOrder) {
    for (uint32_t vram : {routine::frame_time_reset, routine::model_instance_step, routine::game_defaults_init,
                          routine::low_heap_rewind, routine::players_update, routine::port_active_set,
                          routine::player_buffers_select, routine::instance_pool_reset, routine::front_end_return,
                          routine::id_table_fill_a, routine::id_table_fill_b}) {
        fakes.at(vram);
    }
    mem.put_u32(game_state, 6);
    mem.put_u8(id_counter, 9);
    run(game_state_init_800A057C);
    EXPECT_EQ(fakes.sequence(),
              (std::vector<uint32_t>{routine::frame_time_reset, routine::model_instance_step, routine::game_defaults_init,
                                     routine::low_heap_rewind, routine::players_update, routine::port_active_set,
                                     routine::player_buffers_select, routine::instance_pool_reset,
                                     routine::front_end_return, routine::id_table_fill_a, routine::id_table_fill_b}));
    EXPECT_EQ(mem.u32(game_state), 0u);
    EXPECT_EQ(mem.u8(id_counter), 0);
    EXPECT_EQ(mem.s16(0x800E7C18), -1);
}

TEST_F(ScreenMemoryTest, RecordValuePickPassesTheChosenValue) {
    FakeRoutine& update = fakes.at(routine::record_list_update);
    struct Case {
        int32_t choice, count;
        uint32_t value;
    } cases[] = {{0, 3, 11}, {1, 3, 22}, {5, 3, 33}, {2, 1, 11}, {-1, 3, 11}};
    uint32_t record = mem.alloc(0x40);
    for (const Case& c : cases) {
        CallResult r = run(record_value_pick_800A0604, record, c.choice, c.count, 11u, 22u, 33u);
        EXPECT_EQ(r.v0(), 1u);
        EXPECT_EQ(update.last().a(0), record);
        EXPECT_EQ(update.last().a(1), c.value) << c.choice << " " << c.count;
        EXPECT_EQ(mem.s32(record + 0x2C), c.choice);
    }
}

TEST_F(ScreenMemoryTest, SmallRoutinesOfTheScreenChange) {
    mem.put_f32(timer_game_time, 12.5f);
    call(screen_timer_start_8009FA14).freg(12, 4.0f).run();
    EXPECT_EQ(mem.f32(race_time_float), 4.0f);
    EXPECT_EQ(mem.f32(race_time_accum), 12.5f);

    FakeRoutine& select = fakes.at(routine::buffer_half_select);
    fakes.at(routine::entry_table_scan);
    mem.put_u16(view_count, 2);
    run(player_buffers_select_8009FE58);
    ASSERT_EQ(select.count(), 2u);
    EXPECT_EQ(select.call(1).a(0), 2u);

    FakeRoutine& release = fakes.at(routine::object_chain_release);
    fakes.at(routine::menu_screen_step);
    FakeRoutine& build = fakes.at(routine::object_list_build);
    run(pending_object_close_800A068C);
    EXPECT_EQ(release.count(), 0u);
    mem.put_u32(pending_object, 0x80F00040);
    mem.put_u8(demo_full_track, 1);
    run(pending_object_close_800A068C);
    EXPECT_EQ(release.last().a(0), 0x80F00040u);
    EXPECT_EQ(mem.u32(pending_object), 0u);
    EXPECT_EQ(build.count(), 1u);
}

} // namespace
} // namespace gamecode::main_d::testing
