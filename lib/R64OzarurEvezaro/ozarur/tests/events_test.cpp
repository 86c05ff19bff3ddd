#include "ozarur/events.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "ozarur/testing/game_thread_harness.hpp"
#include "ozarur/clock.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/renderer.hpp"
#include "ozarur/rsp.hpp"
#include "ozarur/runtime_state.hpp"
#include "ozarur/runtime_threads.hpp"
#include "ozarur/threads.hpp"
#include "ozarur/timers.hpp"

#include <thread>

namespace ozarur {
namespace {

constexpr GameAddress mode_record = 0x8016'0000u;

TEST(ViRegistersTest, RegistersFollowTheModeRecordAndState) {
    uint8_t* rdram = testing::test_rdram();
    for (uint32_t i = 0; i < 20; i++) {
        game_word(rdram, mode_record + i * 4) = 0x100 + i;
    }
    ViState state;
    state.mode = &game_word(rdram, mode_record);
    state.control = 0x3216;
    state.origin = 0x8020'0000u;
    ViRegisters r = compute_vi_registers(state);
    EXPECT_EQ(r, (ViRegisters{0x3216, 0x0020'0000u + 0x10A, 0x102, 0x10E, 0, 0x103, 0x104, 0x105, 0x106, 0x107, 0x10C,
                              0x10D, 0x108, 0x10B}));
    state.features = vi_feature_black;
    EXPECT_EQ(compute_vi_registers(state).h_start, 0u);

    // No mode yet reads as the built-in 320-pixel mode.
    ViState empty;
    EXPECT_EQ(compute_vi_registers(empty).width, 0x140u);
    EXPECT_EQ(compute_vi_registers(empty).origin, 0x280u);
}

TEST(ViRegistersTest, SpecialFeaturesInHardwareOrder) {
    uint32_t control = apply_vi_special_features(0x0300, 0x40, 0x311E);
    EXPECT_EQ(control, 0x10000u);
    EXPECT_EQ(apply_vi_special_features(control, 0x80, 0x311E), 0x0100u);
    EXPECT_EQ(apply_vi_special_features(0, 0x01 | 0x04 | 0x10, 0), 0x1Cu);
    EXPECT_EQ(apply_vi_special_features(0x1C, 0x02 | 0x08 | 0x20, 0), 0u);
    EXPECT_EQ(virtual_to_physical(0xA400'0000u), 0x0400'0000u);
    EXPECT_EQ(virtual_to_physical(0x0400'0000u), 0x0400'0000u);
}

TEST(ViRegistersTest, RetraceEveryCountInterruptsAndNeverStopping) {
    struct Case {
        int32_t count;
        std::vector<bool> posts;
    };
    for (const Case& c : {Case{1, {true, true, true, true}}, Case{2, {true, false, true, false}},
                          Case{3, {true, false, false, true}}, Case{0, {true, true, true, true}},
                          Case{-5, {true, true, true, true}}}) {
        RetraceCounter counter;
        std::vector<bool> posts;
        for (int i = 0; i < 4; i++) {
            posts.push_back(counter.step(c.count));
        }
        EXPECT_EQ(posts, c.posts) << c.count;
    }
}

// A renderer context that records what the Gfx Thread asks of it.
struct Seen {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<uint32_t> placeholders;
    std::vector<ViRegisters> screens;
    std::vector<bool> messages_pending_while_drawing;
    std::vector<std::pair<int32_t, int32_t>> configs;  // (old msaa, new msaa)
    bool accept_config = false;
    bool stopped = false;
    bool ready = true;

    template <class F>
    bool wait_until(F done) {
        std::unique_lock l(lock);
        return changed.wait_for(l, testing::failure_guard, done);
    }
};
Seen* g_seen = nullptr;

template <class F>
auto record(F f) {
    std::lock_guard l(g_seen->lock);
    auto result = f();
    g_seen->changed.notify_all();
    return result;
}

class FakeContext final : public renderer::RendererContext {
public:
    bool is_ready() const override { return g_seen->ready; }
    uint32_t startup_error() const override { return 2; }
    uint32_t active_graphics_api() const override { return 2; }
    bool apply_config(const renderer::GraphicsConfig& o, const renderer::GraphicsConfig& n) override {
        return record([&] {
            g_seen->configs.emplace_back(o.msaa_option, n.msaa_option);
            return g_seen->accept_config;
        });
    }
    void switch_present_mode() override {}
    void process_graphics_task(const OSTask&) override {
        record([&] { g_seen->messages_pending_while_drawing.push_back(host_messages_pending()); return 0; });
    }
    void present_placeholder_frame(uint32_t fb) override { record([&] { g_seen->placeholders.push_back(fb); return 0; }); }
    void present_vi_frame() override { record([&] { g_seen->screens.push_back(*get_vi_registers()); return 0; }); }
    void stop_renderer() override { record([&] { g_seen->stopped = true; return 0; }); }
    void service() override {}
    uint32_t presentation_flags() const override { return 0; }
    float resolution_scale() const override { return 1; }
};

void fake_factory(std::unique_ptr<renderer::RendererContext>& out, uint8_t*, WindowHandle, bool) {
    out = std::make_unique<FakeContext>();
}

int g_ucode_runs = 0;
int test_ucode(uint8_t*, uint32_t) {
    g_ucode_runs++;
    return 1;
}
RspUcodeFunction* test_microcode(const OSTask*) { return test_ucode; }

constexpr GameAddress queue = 0x8016'1000u;
constexpr GameAddress task = 0x8016'2000u;

class EventThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = testing::test_rdram();
        g_seen = &seen;
        reset_runtime_state_for_tests();
        reset_clock_for_tests();
        renderer::set_graphics_config(renderer::GraphicsConfig{});
        reset_events_for_tests();
        reset_host_messages_for_tests();
        set_callbacks(RuntimeRspCallbacks{rsp::init_rsp_tables, rsp::run_rsp_task}, RendererCallbacks{fake_factory},
                      {}, {}, {}, {}, {});
        set_rsp_callbacks(RspCallbacks{test_microcode});
        create_mesg_queue(rdram, queue, queue + 0x100, 8);
    }
    void TearDown() override {
        request_exit();
        signal_stop_semaphore();
        join_event_threads();
        join_thread_cleanup();
        EXPECT_TRUE(seen.stopped);
        reset_runtime_state_for_tests();
        reset_clock_for_tests();
        reset_events_for_tests();
        reset_host_messages_for_tests();
        set_callbacks({}, {}, {}, {}, {}, {}, {});
        set_rsp_callbacks({});
    }
    void write_task(uint32_t type) {
        std::memset(game_pointer(rdram, task), 0, sizeof(OSTask));
        game_word(rdram, task) = type;
    }
    // Delivers host messages into `queue` as a game thread would, and returns its contents.
    std::vector<uint32_t> receive(int count) {
        for (int i = 0; i < count; i++) {
            EXPECT_TRUE(deliver_host_message_timed(rdram, 20000));
        }
        std::vector<uint32_t> out;
        while (mesg_queue_recv(rdram, queue, queue + 0x80, false)) {
            out.push_back(game_word(rdram, queue + 0x80));
        }
        return out;
    }
    uint8_t* rdram = nullptr;
    Seen seen;
};

TEST_F(EventThreadsTest, LauncherFramesAlternateBeforeAGameRuns) {
    init_events(rdram, no_window);
    ASSERT_TRUE(seen.wait_until([&] { return seen.placeholders.size() >= 3 && !seen.screens.empty(); }));
    std::lock_guard l(seen.lock);
    EXPECT_EQ(seen.placeholders[0], placeholder_framebuffer_a);
    EXPECT_EQ(seen.placeholders[1], placeholder_framebuffer_b);
    EXPECT_EQ(seen.placeholders[2], placeholder_framebuffer_a);
    EXPECT_EQ(seen.screens[0], ViRegisters{});
}

TEST_F(EventThreadsTest, TasksPostRspDoneAndRdpDone) {
    set_event_message(uint32_t(HwEvent::sp), queue, 0x44);
    set_event_message(uint32_t(HwEvent::dp), queue, 0x99);
    set_event_message(7, queue, 0x77);  // not an event with a message: ignored
    init_events(rdram, no_window);

    write_task(task_type_graphics);
    submit_rsp_task(rdram, task);
    ASSERT_TRUE(seen.wait_until([&] { return !seen.messages_pending_while_drawing.empty(); }));
    {
        std::lock_guard l(seen.lock);
        // RSP-done was already on its way while the frame was drawn.
        EXPECT_EQ(seen.messages_pending_while_drawing, std::vector<bool>{true});
    }
    EXPECT_EQ(receive(2), (std::vector<uint32_t>{0x44, 0x99}));

    write_task(task_type_audio);
    submit_rsp_task(rdram, task);
    EXPECT_EQ(receive(1), (std::vector<uint32_t>{0x44}));
    EXPECT_EQ(g_ucode_runs, 1);
}

TEST_F(EventThreadsTest, VIDrivenClockSkipsDrawingButNotItsMessages) {
    enable_turbo_time();
    set_event_message(uint32_t(HwEvent::sp), queue, 1);
    set_event_message(uint32_t(HwEvent::dp), queue, 2);
    init_events(rdram, no_window);
    write_task(task_type_graphics);
    submit_rsp_task(rdram, task);
    // The task ends as it is submitted: nothing is left for the idle loop to wait out.
    EXPECT_TRUE(host_messages_pending());
    EXPECT_EQ(receive(2), (std::vector<uint32_t>{1, 2}));
    std::lock_guard l(seen.lock);
    EXPECT_TRUE(seen.messages_pending_while_drawing.empty());
    EXPECT_TRUE(seen.screens.empty());
}

TEST_F(EventThreadsTest, WithAGameRunningRetracesFollowTheirCount) {
    set_start_request("vessik.test", "");
    vi_set_event(queue, 0x66, 2);
    set_event_message(uint32_t(HwEvent::ai), queue, 0xA1);
    vi_swap_buffer(0x8020'0000u);
    init_events(rdram, no_window);
    // One retrace every second interrupt, starting with the first; the audio message every time.
    EXPECT_EQ(receive(6), (std::vector<uint32_t>{0x66, 0xA1, 0xA1, 0x66, 0xA1, 0xA1}));
    EXPECT_EQ(vi_current_framebuffer(), 0x8020'0000u);
    ASSERT_TRUE(seen.wait_until([&] { return seen.screens.size() >= 2; }));
    std::lock_guard l(seen.lock);
    EXPECT_TRUE(seen.placeholders.empty());  // the game's own frames from the start
    EXPECT_EQ(seen.screens[1].origin, 0x0020'0000u + 0x280);
}

// The interrupt the real clock was pacing when the VI-driven clock took over would land wherever
// the game happened to be: from the switch on, interrupts come from the idle loop's steps alone.
// (The retrace message changes after the switch, so the real clock's own retraces before it, one
// or more, stay apart.)
TEST_F(EventThreadsTest, AfterTheSwitchToTheVIDrivenClockOnlyStepsBringRetraces) {
    set_start_request("vessik.test", "");
    vi_set_event(queue, 0x66, 1);
    init_events(rdram, no_window);
    EXPECT_EQ(receive(1), (std::vector<uint32_t>{0x66}));  // the real clock's: its next is on its way
    set_vi_step_limit(std::chrono::seconds(60));
    enable_turbo_time();
    vi_set_event(queue, 0x77, 1);
    release_vi_thread();
    settle_vi_step();
    drain_host_messages(rdram);
    std::vector<uint32_t> after = receive(0);
    after.erase(after.begin(), std::find(after.begin(), after.end(), 0x77u));
    EXPECT_EQ(after, (std::vector<uint32_t>{0x77}));
    request_exit();
    release_vi_thread();  // the VI Thread sees the exit after one more step, not after its limit
}

TEST_F(EventThreadsTest, RefusedConfigurationIsOfferedAgainAgainstTheOldCopy) {
    init_events(rdram, no_window);
    renderer::GraphicsConfig config;
    config.msaa_option = 2;
    renderer::set_graphics_config(config);
    renderer::set_graphics_config(config);
    ASSERT_TRUE(seen.wait_until([&] { return seen.configs.size() >= 2; }));
    {
        std::lock_guard l(seen.lock);
        seen.accept_config = true;
    }
    config.msaa_option = 4;
    renderer::set_graphics_config(config);
    ASSERT_TRUE(seen.wait_until([&] { return seen.configs.size() >= 3; }));
    config.msaa_option = 8;
    renderer::set_graphics_config(config);
    ASSERT_TRUE(seen.wait_until([&] { return seen.configs.size() >= 4; }));
    std::lock_guard l(seen.lock);
    EXPECT_EQ(seen.configs, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 2}, {0, 4}, {4, 8}}));
    EXPECT_EQ(renderer::get_graphics_config().msaa_option, 8);
}

uint32_t g_frequency = 0;

TEST_F(EventThreadsTest, RuntimeThreadsStartInOrderAndStop) {
    AudioCallbacks audio;
    audio.set_frequency = [](uint32_t rate) { g_frequency = rate; };
    set_callbacks(RuntimeRspCallbacks{rsp::init_rsp_tables, rsp::run_rsp_task}, RendererCallbacks{fake_factory},
                  audio, {}, {}, {}, {});
    std::thread game_start([&] {
        start_runtime_threads(rdram, no_window);
        EXPECT_TRUE(is_game_thread());
    });
    game_start.join();
    EXPECT_EQ(g_frequency, 48000u);
    // A timer works once they run.
    set_timer(rdram, queue + 0x200, 46'875, 0, queue, 0x7E);
    EXPECT_EQ(receive(1), std::vector<uint32_t>{0x7E});
    stop_timer_thread();
}

TEST(GraphicsApiNameTest, TableOrTheHostsNames) {
    set_callbacks({}, {}, {}, {}, {}, {}, {});
    EXPECT_EQ(renderer::graphics_api_display_name(2), "Vulkan");
    EXPECT_EQ(renderer::graphics_api_display_name(7), "[Unknown graphics API]");
    set_callbacks({}, RendererCallbacks{nullptr, [](std::string& out, uint32_t api) { out = "api" + std::to_string(api); }},
                  {}, {}, {}, {}, {});
    EXPECT_EQ(renderer::graphics_api_display_name(7), "api7");
    set_callbacks({}, {}, {}, {}, {}, {}, {});
}

TEST(RendererStartDeathTest, FailedStartEndsWithItsMessage) {
    EXPECT_EXIT(
        {
            Seen seen;
            seen.ready = false;
            g_seen = &seen;
            set_callbacks({}, RendererCallbacks{fake_factory}, {}, {}, {}, {}, {});
            init_events(testing::test_rdram(), no_window);
        },
        ::testing::ExitedWithCode(1),
        "An error has been encountered on startup: Vulkan is not supported on this platform\\. Please select a "
        "different graphics API\\.");
    EXPECT_EXIT(
        {
            set_callbacks({}, {}, {}, {}, {}, {}, {});
            init_events(testing::test_rdram(), no_window);
        },
        ::testing::ExitedWithCode(1), "The mandatory render callback `create_render_context` was not registered");
}

} // namespace
} // namespace ozarur
