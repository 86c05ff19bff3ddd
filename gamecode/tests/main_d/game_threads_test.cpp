// The frame scheduler, the graphics task and the game loop's pass.
#include "gamecode/main_d/game_threads.hpp"
#include "main_d/flow_test.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/records.hpp"
#include "ozarur/threads.hpp"

namespace gamecode::main_d::testing {
namespace {

constexpr uint32_t record0 = gfx_task_records, record1 = gfx_task_records + gfx_task_record_size;

class GraphicsTaskTest : public FlowTest {};

TEST_F(GraphicsTaskTest, ClosesTheListFillsTheRecordAndSendsIt) {
    ozarur::create_mesg_queue(rdram, manager_task_queue, 0x80F10000, 4);
    ozarur::create_mesg_queue(rdram, manager_event_queue, 0x80F10100, 4);
    mem.put_u16(manager_thread + ozarur::thread_record::state, 1);  // running: not restarted
    const uint32_t area = 0x80290000, overlay = 0x80AE0000;
    mem.put_u32(frame_area, area);
    mem.put_u32(display_list_ptr, area + display_list_offset + 0x30);
    mem.put_u32(display_list_end, area + 0x18000);
    mem.put_u32(overlay_list_ptr, overlay + 0x40);
    mem.put_u32(frame_start_time + 4, 1000);
    mem.put_u32(frames_pending, 1);
    mem.put_u32(record1 + 0x58, area);
    mem.put_u32(record1 + 0x7C, 0x8014B4C0);
    mem.put_u16(screen_offset_x, 5);

    run(graphics_task_submit_800B4214, record1);
    ozarur::drain_host_messages(rdram);  // sent from outside a game thread

    EXPECT_EQ(mem.u32(0x800D3F30), area + display_list_offset + 0x30);
    EXPECT_EQ(mem.u32(0x800D3F24), area + 0x18000);
    EXPECT_EQ(mem.u32(0x800D4000), overlay + 0x40);
    const uint32_t end = area + display_list_offset + 0x30;
    EXPECT_EQ(list_words(mem, end, end + 24), (Words{{0xDE000000, overlay}, {0xE9000000, 0}, {0xDF000000, 0}}));
    EXPECT_EQ(list_words(mem, overlay + 0x40, overlay + 0x48), (Words{{0xDF000000, 0}}));
    EXPECT_EQ(mem.words(record1, 24), (std::vector<uint32_t>{
                                          0, 0, 99, 0x8014B4C0, 1, 2, 0x80018800, 0xD0, 0x800196F0, 0, 0x8001C940,
                                          0x800, 0x800401E0, 0x400, 0x800411E0, 0x800491E0, area + display_list_offset,
                                          0x48, 0x800405E0, 0xC00, scheduler_queue, record1 + 0x5C, area, 0}));
    EXPECT_EQ(mem.u16(gfx_tasks_in_flight), 1);
    EXPECT_EQ(mem.u32(manager_task_queue + ozarur::mesg_queue_record::valid), 1u);
    EXPECT_EQ(mem.u32(0x80F10000), record1);
    // The pipeline flag is clear: the manager is told of new tasks at once.
    EXPECT_EQ(mem.u32(manager_event_queue + ozarur::mesg_queue_record::valid), 1u);
    EXPECT_EQ(mem.u32(0x80F10100 + 4 * mem.u32(manager_event_queue + ozarur::mesg_queue_record::first)), 670u);
    EXPECT_EQ(mem.u16(screen_offset_x), 0);
}

class GameLoopTest : public FlowTest {};

TEST_F(GameLoopTest, APassRunsTheStateStepOrTheMenuObjectsInOrder) {
    mem.put_u32(television, 0);
    mem.put_u8(pal_flag, 7);
    mem.put_f32(0x8010C16C, 3.0f);
    EXPECT_EQ(run(frame_timing_reset_800AF30C).f0(), 0.0f);
    EXPECT_EQ(mem.u8(pal_flag), 1);
    EXPECT_EQ(mem.f32(0x8010C16C), 0.0f);

    for (uint32_t vram : {routine::frame_sync, routine::game_flow_step, routine::game_state_step,
                          routine::controller_pak_manager, routine::entry_table_scan, routine::active_objects_step,
                          routine::hud_draw}) {
        fakes.at(vram);
    }
    mem.put_f32(frame_time, 0.25f);
    mem.put_f32(timer_game_time, 1.0f);
    mem.put_u32(frame_counter, 9);
    call(game_loop_pass).run();
    EXPECT_EQ(fakes.sequence(), (std::vector<uint32_t>{routine::frame_sync, routine::game_flow_step, routine::game_state_step}));
    EXPECT_EQ(mem.f32(timer_game_time), 1.25f);
    EXPECT_EQ(mem.u32(frame_counter), 10u);

    // With a panel up the clock and the counter stand still; the menu objects run instead.
    FakeRoutine& callback = fakes.at(0x80123450);
    uint32_t a = mem.alloc(0x40), b = mem.alloc(0x40), c = mem.alloc(0x40);
    mem.record(a).u32(0x28, 0x80123450).u32(0x3C, b);
    mem.record(b).u32(0x28, 0);
    mem.record(c).u32(0x28, 0x80123450);
    mem.put_u32(0x800BF00C, a);
    mem.put_u32(0x80125AB8, c);
    mem.put_u8(menu_mode, 1);
    call(game_loop_pass).run();
    EXPECT_EQ(mem.f32(timer_game_time), 1.25f);
    EXPECT_EQ(mem.u32(frame_counter), 10u);
    ASSERT_EQ(callback.count(), 2u);
    EXPECT_EQ(callback.call(0).a(0), a);
    EXPECT_EQ(callback.call(1).a(0), c);
    std::vector<uint32_t> tail(fakes.sequence().end() - 4, fakes.sequence().end());
    EXPECT_EQ(tail, (std::vector<uint32_t>{routine::controller_pak_manager, routine::entry_table_scan,
                                           routine::active_objects_step, routine::hud_draw}));
}

// The scheduler on a game thread of its own with the game loop faked as thread 7, and a driver
// thread that plays the boot scheduler's part: retraces, task completions.
class SchedulerTest : public GameCodeThreadTest {
protected:
    static constexpr uint32_t retrace_message = 0x80F20000, task_done_message = 0x80F20010;
    static constexpr uint32_t frame_done_message = 0x80F20020;

    void SetUp() override {
        GameCodeThreadTest::SetUp();
        vessik::race::reset_game_natives();
        mem.put_u16(retrace_message, message_retrace);
        mem.put_u16(task_done_message, message_task_done);
        mem.put_u16(frame_done_message, message_frame_done);
        mem.put_u32(no_audio, 1);
        mem.put_u32(frame_pipeline_flag, 1);
        mem.put_u32(television, 1);
        mem.put_f32(seconds_per_retrace, 0.016f);
        mem.put_f32(seconds_per_retrace + 4, 0.02f);
        for (uint32_t i = 0; i < 31; ++i) {
            mem.put_u32(video_mode_table + 80 * i + 0x2C, 0x100 + i);
            mem.put_u32(video_mode_table + 80 * i + 0x30, 0x200 + i);
        }
        ozarur::create_mesg_queue(rdram, scheduler_queue, 0x80022EE0, 60);
        ozarur::create_mesg_queue(rdram, frame_start_queue, 0x80022EA8, 8);
        threads.make_queue(0, 8);  // the game loop's "compute" messages
        threads.make_queue(1, 1);  // never sent: the faked threads wait on it
        for (uint32_t entry : {routine::file_loader_thread, routine::music_thread, routine::controller_thread}) {
            fakes.at(entry).does([this](uint8_t* r, GameContext*) { ozarur::recv_message(r, threads.queue_record(1), 0, 1); });
        }
        frame_begin = &fakes.at(routine::frame_display_begin);
        submit = &fakes.at(routine::graphics_task_submit);
        overlay_open = &fakes.at(routine::overlay_list_open);
        overlay_close = &fakes.at(routine::overlay_list_close);
        // Thread 7: a frame per "compute" message, with the game's frame handshake.
        fakes.at(routine::game_loop).does([this](uint8_t* r, GameContext*) {
            for (;;) {
                ozarur::game_byte(r, frame_done_pending) = 1;
                ozarur::send_message(r, scheduler_queue, frame_done_message, 1);
                ozarur::game_byte(r, game_busy) = 0;
                ozarur::recv_message(r, frame_start_queue, 0, 1);
                while (ozarur::recv_message(r, frame_start_queue, 0, 0) == 0) {
                }
                ozarur::game_byte(r, game_busy) = 1;
                ozarur::game_byte(r, frame_start_pending) = 0;
                loop_frames += 1;
                ozarur::recv_message(r, threads.queue_record(0), 0, 1);
            }
        });
        ozarur::create_thread(rdram, game_loop_thread, 7, routine::game_loop, 0, 0x80FE0000, 6);
        for (uint32_t record : {game_loop_thread, loader_thread, music_thread, controller_thread, rumble_thread}) {
            threads.adopt(record);
        }
    }
    void TearDown() override {
        threads.finish();
        vessik::race::reset_game_natives();
        GameCodeThreadTest::TearDown();
    }

    // Runs the scheduler on thread 1; `driver` runs on thread 2 once the scheduler loops.
    void run_scheduler(std::function<void()> driver) {
        threads.create(2, 4, [this, driver](uint32_t) {
            driver();
            threads.park();
        });
        threads.create(1, 5, [this](uint32_t) {
            ozarur::start_thread(rdram, threads.thread_record(2));
            GameContext c;
            ozarur::reset_context(c);
            ozarur::set_gpr32(c, reg::sp, threads.stack_top(1) - 0x100);
            main_thread_scheduler_800B4EB0(rdram, &c);
        });
        ozarur::start_thread(rdram, threads.thread_record(1));
        threads.finish();
    }

    void retrace() {
        mem.put_u32(retrace_count, mem.u32(retrace_count) + 1);
        ozarur::send_message(rdram, scheduler_queue, retrace_message, 1);
    }
    void compute() { ozarur::send_message(rdram, threads.queue_record(0), 0, 1); }
    void task_done() { ozarur::send_message(rdram, scheduler_queue, task_done_message, 1); }

    FakeRoutine *frame_begin = nullptr, *submit = nullptr, *overlay_open = nullptr, *overlay_close = nullptr;
    int loop_frames = 0;
};

TEST_F(SchedulerTest, StartUpCreatesThreadsQueuesRecordsAndThePreambleState) {
    mem.put_u32(no_audio, 0);
    FakeRoutine& audio = fakes.at(routine::audio_start);
    run_scheduler([] {});

    EXPECT_EQ(audio.count(), 1u);
    struct Thread {
        uint32_t record;
        int32_t id, priority;
        uint32_t stack_top;
        uint16_t state;
    } expected[] = {
        {loader_thread, 8, 3, 0x800D0940, 1}, {music_thread, 9, 4, 0x800D0F88, 1},
        {controller_thread, 5, 10, 0x800D18F0, 1}, {rumble_thread, 2, 8, 0x800D1DF0, 0},
    };
    for (const Thread& t : expected) {
        EXPECT_EQ(mem.s32(t.record + ozarur::thread_record::id), t.id);
        EXPECT_EQ(mem.s32(t.record + ozarur::thread_record::priority), t.priority) << t.id;
        EXPECT_EQ(mem.u32(t.record + ozarur::thread_record::start_stack), t.stack_top - 16) << t.id;
        EXPECT_EQ(mem.u16(t.record + ozarur::thread_record::state), t.state) << t.id;
    }
    EXPECT_EQ(fakes.at(routine::controller_thread).count(), 1u);  // above the scheduler: runs at once
    EXPECT_EQ(mem.s32(token_queue + ozarur::mesg_queue_record::valid), 1);
    EXPECT_EQ(mem.s32(token_queue + ozarur::mesg_queue_record::capacity), 1);
    // The task records, with the frame areas the program moves above 8 MB.
    EXPECT_EQ(mem.u32(record0 + 0x58), 0x80250000u);
    EXPECT_EQ(mem.u32(record1 + 0x58), 0x80290000u);
    EXPECT_EQ(mem.u32(record0 + 0x7C), 0x80125CC0u);
    EXPECT_EQ(mem.u32(record1 + 0x7C), 0x8014B4C0u);
    EXPECT_EQ(mem.u16(record0 + 0x5C), 2);
    EXPECT_EQ(mem.u16(record1 + 0x5C), 2);
    EXPECT_EQ(mem.u32(display_list_ptr), 0x8002C7E0u);
    EXPECT_EQ(mem.u32(display_list_end), 0x80030660u);
    EXPECT_EQ(mem.u16(frame_start_msg), message_frame_start);
    EXPECT_EQ(mem.words(0x80023328, 9), (std::vector<uint32_t>{0, 0, 1, 1, 3, 0, 0, 0, 0}));
    EXPECT_EQ(mem.u16(border_x), 12);
    EXPECT_EQ(mem.u16(border_y), 10);
    EXPECT_EQ(mem.u32(pal_vstart), 0x002C0259u);
    EXPECT_EQ(mem.u32(pal_yscale), 856u);
    EXPECT_EQ(mem.u32(low_heap_free), low_heap_base);
    // The first overlay list is opened before the loop runs and closed at its first frame done.
    EXPECT_EQ(overlay_open->count(), 1u);
    EXPECT_EQ(overlay_close->count(), 1u);
    EXPECT_EQ(frame_begin->count(), 0u);
}

// Kept from the game: until the game loop's first frame done, whatever reaches the scheduler
// is dropped, retraces and finished tasks alike; the frames count their retraces from there.
TEST_F(SchedulerTest, StartUpDropsEverythingBeforeTheFirstFrameDone) {
    mem.put_u32(no_game_loop, 1);  // the loop is started here, after the early messages
    run_scheduler([&] {
        retrace();
        retrace();
        task_done();
        EXPECT_EQ(mem.u32(frames_started), 0u);
        EXPECT_EQ(mem.u32(frames_pending), 0u);
        EXPECT_EQ(overlay_close->count(), 0u);
        ozarur::start_thread(rdram, game_loop_thread);  // its first frame done
        EXPECT_EQ(overlay_close->count(), 1u);
        EXPECT_EQ(mem.u32(retraces_at_frame), 2u);
        retrace();
    });
    EXPECT_EQ(mem.u32(frames_started), 1u);
    EXPECT_EQ(mem.u32(retraces_per_frame), 1u);
    EXPECT_EQ(mem.u32(frames_pending), 0u);  // the early task done took no frame away
    EXPECT_EQ(mem.u32(framebuffer_index), 0u);
    EXPECT_EQ(submit->count(), 0u);
}

class SchedulerTelevisionTest : public SchedulerTest,
                                public ::testing::WithParamInterface<std::tuple<uint32_t, uint32_t, float>> {};

TEST_P(SchedulerTelevisionTest, TheStandardChoosesTheModeAndTheSecondsPerRetrace) {
    auto [tv, mode_index, seconds] = GetParam();
    mem.put_u32(television, tv);
    run_scheduler([this] {
        retrace();
        retrace();  // while the loop computes: no frame start
        compute();
        retrace();
    });
    uint32_t mode = video_mode_table + 80 * mode_index;
    EXPECT_EQ(mem.u32(video_mode_ptr), mode);
    EXPECT_EQ(mem.u32(saved_yscale), 0x100 + mode_index);
    EXPECT_EQ(mem.u32(saved_vstart), 0x200 + mode_index);
    EXPECT_EQ(mem.u32(frames_started), 2u);
    EXPECT_EQ(mem.u32(retraces_per_frame), 2u);
    EXPECT_EQ(mem.f32(frame_time), 2.0f * seconds);
    EXPECT_EQ(mem.u32(retraces_since_frame), 1u);
}

INSTANTIATE_TEST_SUITE_P(Standards, SchedulerTelevisionTest,
                         ::testing::Values(std::tuple{1u, 2u, 0.016f}, std::tuple{0u, 16u, 0.02f},
                                           std::tuple{2u, 30u, 0.016f}));

TEST_F(SchedulerTest, FramesStartOnlyAtRetracesWhileTheLoopWaitsAndTasksAreFew) {
    std::vector<std::string> steps;
    auto note = [&](const char* what) {
        steps.push_back(std::string(what) + " started=" + std::to_string(mem.u32(frames_started)) +
                        " pending=" + std::to_string(mem.u32(frames_pending)) +
                        " buffer=" + std::to_string(mem.u8(gfx_buffer_index)) +
                        " fb=" + std::to_string(mem.u32(framebuffer_index)));
    };
    run_scheduler([&] {
        retrace();
        note("retrace");
        retrace();
        note("busy retrace");
        compute();
        note("frame done");
        retrace();
        note("retrace");
        compute();
        note("frame done");
        retrace();
        note("two tasks pending");
        task_done();
        note("task done");
        retrace();
        note("retrace");
        mem.put_u8(framebuffer_hold, 1);
        compute();
        note("held frame done");
        task_done();
        note("held task done");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "retrace started=1 pending=0 buffer=0 fb=0",
                         "busy retrace started=1 pending=0 buffer=0 fb=0",
                         "frame done started=1 pending=1 buffer=1 fb=0",
                         "retrace started=2 pending=1 buffer=1 fb=0",
                         "frame done started=2 pending=2 buffer=0 fb=0",
                         "two tasks pending started=2 pending=2 buffer=0 fb=0",
                         "task done started=2 pending=1 buffer=0 fb=1",
                         "retrace started=3 pending=1 buffer=0 fb=1",
                         "held frame done started=3 pending=1 buffer=0 fb=1",
                         "held task done started=3 pending=1 buffer=0 fb=1",
                     }));
    ASSERT_EQ(frame_begin->count(), 3u);
    EXPECT_EQ(frame_begin->call(0).a(0), record0);
    EXPECT_EQ(frame_begin->call(1).a(0), record1);
    EXPECT_EQ(frame_begin->call(2).a(0), record0);
    ASSERT_EQ(submit->count(), 3u);
    EXPECT_EQ(submit->call(1).a(0), record1);
    EXPECT_EQ(submit->call(2).a(0), record0);
    // The third frame covers the retraces since the second started, two of them.
    EXPECT_EQ(mem.u32(retraces_per_frame), 2u);
    EXPECT_EQ(mem.f32(frame_time), 2.0f * 0.016f);
    EXPECT_EQ(loop_frames, 3);
}

} // namespace
} // namespace gamecode::main_d::testing
