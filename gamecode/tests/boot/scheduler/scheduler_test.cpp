// The game's task scheduler against a stand-in console: queues as host deques, and a record of
// every task started, buffer swapped and message sent.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "boot/boot_test_support.hpp"
#include "gamecode/boot/scheduler.hpp"
#include "zarnik/sections.hpp"

using namespace boot_test;
using namespace gamecode::scheduler;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t sched = 0x80300000;
constexpr uint32_t client_queue_a = 0x80301000;
constexpr uint32_t client_queue_b = 0x80301100;
constexpr uint32_t reply_queue = 0x80301200;

struct StopLoop {};

struct Console {
    std::map<uint32_t, std::deque<uint32_t>> queues;
    std::vector<uint32_t> started;    // task records handed to the RSP
    std::vector<uint32_t> swaps;
    std::vector<std::pair<uint32_t, uint32_t>> sends;  // (queue, message), sends and jams alike
    uint32_t current_fb = 0x80200000, next_fb = 0x80200000;
    uint64_t time = 1000;
    uint32_t yielded = 0;              // what the task-yielded routine answers
    std::vector<uint32_t> send_flags;
};
Console* console = nullptr;

uint32_t arg(GameContext* ctx, int n) { return uint32_t(ctx->gpr[ozarur::reg::a0 + n]); }
void result(GameContext* ctx, uint32_t v) { ozarur::set_gpr32(*ctx, ozarur::reg::v0, v); }

void fake_recv(uint8_t* m, GameContext* ctx) {
    auto& q = console->queues[arg(ctx, 0)];
    if (q.empty()) {
        if (arg(ctx, 2) == 1) throw StopLoop{};
        return result(ctx, 0xFFFFFFFF);
    }
    if (arg(ctx, 1) != 0) game_word(m, arg(ctx, 1)) = q.front();
    q.pop_front();
    result(ctx, 0);
}
void fake_send(uint8_t*, GameContext* ctx) {
    console->sends.push_back({arg(ctx, 0), arg(ctx, 1)});
    console->send_flags.push_back(arg(ctx, 2));
    result(ctx, 0);
}
void fake_jam(uint8_t*, GameContext* ctx) {
    console->sends.push_back({arg(ctx, 0), arg(ctx, 1) | 0x40000000u});
    result(ctx, 0);
}
void fake_task_start(uint8_t*, GameContext* ctx) { console->started.push_back(arg(ctx, 0) - task::rsp_task); }
void fake_swap(uint8_t*, GameContext* ctx) { console->swaps.push_back(arg(ctx, 0)); }
void fake_current_fb(uint8_t*, GameContext* ctx) { result(ctx, console->current_fb); }
void fake_next_fb(uint8_t*, GameContext* ctx) { result(ctx, console->next_fb); }
void fake_time(uint8_t*, GameContext* ctx) {
    ozarur::set_gpr32(*ctx, ozarur::reg::v0, uint32_t(console->time >> 32));
    ozarur::set_gpr32(*ctx, ozarur::reg::v1, uint32_t(console->time));
}
void fake_yielded(uint8_t*, GameContext* ctx) { result(ctx, console->yielded); }
void fake_nothing(uint8_t*, GameContext*) {}

class Scheduler : public ::testing::Test {
protected:
    void SetUp() override {
        console = &state;
        const std::pair<uint32_t, GameFunction*> routines[] = {
            {0x800066A0, fake_recv}, {0x80006FD0, fake_send}, {0x80006E30, fake_jam},
            {0x800074FC, fake_task_start}, {0x80006F80, fake_swap}, {0x800071A0, fake_current_fb},
            {0x800071E0, fake_next_fb}, {0x80006DA0, fake_time}, {0x80007120, fake_yielded},
            {0x80007220, fake_nothing}, {0x8000736C, fake_nothing}, {0x800075F0, fake_nothing},
            {0x80007540, fake_nothing}, {0x80006D00, fake_nothing}};
        for (auto [address, routine] : routines) zarnik::register_function_at_vram(address, routine);
        for (uint32_t i = 0; i < 0x284; i += 4) game_word(rdram(), sched + i) = 0;
        game_word(rdram(), 0x80023094) = 1;
        game_word(rdram(), globals::deferred_framebuffer) = 0;
        game_word(rdram(), globals::last_swap) = 0;
        game_word(rdram(), globals::swap_done) = 0;
        game_half(rdram(), globals::graphics_pending) = 10;
        ozarur::game_dword(rdram(), globals::time_base, 400);
    }
    void TearDown() override { console = nullptr; }

    // A task record: type 1 graphics or 2 audio, flags, its frame buffer and reply message.
    uint32_t make_task(int i, uint32_t type, uint32_t flags, uint32_t framebuffer = 0) {
        uint32_t t = 0x80310000 + 0x100 * uint32_t(i);
        for (uint32_t o = 0; o < 0x58; o += 4) game_word(rdram(), t + o) = 0;
        game_word(rdram(), t + task::flags) = flags;
        game_word(rdram(), t + task::framebuffer) = framebuffer;
        game_word(rdram(), t + task::rsp_task) = type;
        game_word(rdram(), t + task::reply_queue) = reply_queue;
        game_word(rdram(), t + task::reply_message) = 0x1000 + uint32_t(i);
        return t;
    }
    void submit(uint32_t t) { state.queues[sched + record::command_queue].push_back(t); }
    void run(GameFunction* handler) {
        GameContext ctx = fresh_context();
        call(handler, ctx, {sched});
    }
    // Runs the scheduler thread over the given interrupt messages until its queue is empty.
    void run_thread(std::initializer_list<uint32_t> messages) {
        for (uint32_t m : messages) state.queues[sched + record::interrupt_queue].push_back(m);
        GameContext ctx = fresh_context();
        EXPECT_THROW(call(scheduler_thread_800009EC, ctx, {sched}), StopLoop);
    }
    uint32_t word(uint32_t offset) { return game_word(rdram(), sched + offset); }
    std::vector<uint32_t> replies() {
        std::vector<uint32_t> r;
        for (auto [q, m] : state.sends)
            if (q == reply_queue) r.push_back(m);
        return r;
    }

    Console state;
};

} // namespace

TEST_F(Scheduler, AudioTaskIsDueAtOnceAndGoesFirst) {
    uint32_t g = make_task(0, task::type_graphics, 3);
    uint32_t a = make_task(1, task::type_audio, 2);
    submit(g);
    submit(a);
    run_thread({message_new_tasks});
    EXPECT_EQ(state.started, (std::vector<uint32_t>{a}));
    EXPECT_EQ(word(record::rsp_task), a);
    EXPECT_EQ(word(record::rdp_task), 0u);
    EXPECT_EQ(word(record::audio_due), 0u);

    // The audio task ends; the kind-3 task then takes both processors at once.
    run_thread({message_rsp_done});
    EXPECT_EQ(replies(), (std::vector<uint32_t>{0x1001}));
    EXPECT_EQ(state.started, (std::vector<uint32_t>{a, g}));
    EXPECT_EQ(word(record::rsp_task), g);
    EXPECT_EQ(word(record::rdp_task), g);

    // Both parts must end before the reply goes out.
    run_thread({message_rsp_done});
    EXPECT_EQ(replies().size(), 1u);
    run_thread({message_rdp_done});
    EXPECT_EQ(replies(), (std::vector<uint32_t>{0x1001, 0x1000}));
    EXPECT_EQ(game_half(rdram(), globals::graphics_pending), 9u);
    EXPECT_EQ(game_word(rdram(), globals::stamp_rdp_end), 600u);
}

TEST_F(Scheduler, GraphicsHeadWithPassFlagTakesRspBeforeAudio) {
    uint32_t g = make_task(0, task::type_graphics, 0x17);
    uint32_t a = make_task(1, task::type_audio, 2);
    submit(g);
    submit(a);
    run_thread({message_new_tasks});
    EXPECT_EQ(state.started, (std::vector<uint32_t>{g}));
    EXPECT_EQ(word(record::audio_due), 1u);
    EXPECT_EQ(word(record::audio_head), a);
    EXPECT_EQ(word(record::graphics_head), g);

    // Without the flag the due audio task goes first.
    game_word(rdram(), g + task::flags) = 0x07;
    game_word(rdram(), sched + record::rsp_task) = 0;
    run_thread({message_retrace});
    EXPECT_EQ(state.started, (std::vector<uint32_t>{g, a}));
    EXPECT_EQ(word(record::audio_head), 0u);
    EXPECT_EQ(word(record::audio_due), 0u);
}

TEST_F(Scheduler, KindThreeWaitsForBothAndOtherKindsBlockTheList) {
    uint32_t busy = make_task(5, task::type_graphics, 2);
    game_word(rdram(), sched + record::rdp_task) = busy;
    uint32_t g = make_task(0, task::type_graphics, 3);
    submit(g);
    run_thread({message_new_tasks});
    EXPECT_TRUE(state.started.empty());

    game_word(rdram(), sched + record::rdp_task) = 0;
    game_word(rdram(), sched + record::graphics_head) = 0;
    game_word(rdram(), sched + record::graphics_tail) = 0;
    uint32_t blocker = make_task(1, task::type_graphics, 4);
    uint32_t behind = make_task(2, task::type_graphics, 3);
    submit(blocker);
    submit(behind);
    run_thread({message_new_tasks, message_retrace, message_retrace});
    EXPECT_TRUE(state.started.empty());
    EXPECT_EQ(word(record::graphics_head), blocker);
}

TEST_F(Scheduler, DeferredSwapAtMostOncePerTwoRetraces) {
    game_word(rdram(), sched + record::frame_count) = 5;
    game_word(rdram(), globals::last_swap) = 4;
    uint32_t g = make_task(0, task::type_graphics, 0x63, 0x80280000);
    submit(g);
    run_thread({message_new_tasks});
    ASSERT_EQ(state.started, (std::vector<uint32_t>{g}));
    run_thread({message_rsp_done, message_rdp_done});
    EXPECT_TRUE(state.swaps.empty());
    EXPECT_EQ(game_word(rdram(), globals::deferred_framebuffer), 0x80280000u);
    EXPECT_EQ(game_word(rdram(), globals::swap_done), 1u);

    // While the swap waits, no graphics task starts.
    uint32_t next = make_task(1, task::type_graphics, 3);
    submit(next);
    run_thread({message_new_tasks});
    EXPECT_EQ(state.started.size(), 1u);

    run_thread({message_retrace});
    EXPECT_EQ(state.swaps, (std::vector<uint32_t>{0x80280000}));
    EXPECT_EQ(game_word(rdram(), globals::last_swap), 6u);
    EXPECT_EQ(game_word(rdram(), globals::deferred_framebuffer), 0u);
    EXPECT_EQ(state.started, (std::vector<uint32_t>{g, next}));
}

TEST_F(Scheduler, ClientsHearRetracesAndNotices) {
    GameContext ctx = fresh_context();
    call(masked_list_insert, ctx, {sched, 0x80302000, client_queue_a});
    call(masked_list_insert, ctx, {sched, 0x80302008, client_queue_b});
    EXPECT_EQ(call(scheduler_command_queue_800009D4, ctx, {sched}), sched + 0x78);
    game_word(rdram(), 0x80000300) = 1;
    ozarur::game_float(rdram(), globals::running_time) = 1.0f;
    ozarur::game_float(rdram(), globals::retrace_time) = 0.25f;
    ozarur::game_float(rdram(), globals::retrace_time + 4) = 0.5f;
    game_word(rdram(), globals::notice_mode) = 0x80303000;
    game_word(rdram(), globals::notice_values) = 0x11;
    game_word(rdram(), globals::notice_values + 4) = 0x22;

    run_thread({665, message_retrace, 671, message_notice});
    EXPECT_EQ(word(record::frame_count), 1u);
    EXPECT_EQ(ozarur::game_float(rdram(), globals::running_time), 1.25f);
    // Newest client first; retrace sends the record, the notice jams the second record.
    std::vector<std::pair<uint32_t, uint32_t>> expected = {{client_queue_b, sched},
                                                           {client_queue_a, sched},
                                                           {client_queue_b, (sched + 0x20) | 0x40000000u},
                                                           {client_queue_a, (sched + 0x20) | 0x40000000u}};
    EXPECT_EQ(state.sends, expected);
    EXPECT_EQ(state.send_flags, (std::vector<uint32_t>{0, 0}));  // retraces never wait for a full queue
    EXPECT_EQ(game_word(rdram(), 0x80303030), 0x11u);
    EXPECT_EQ(game_word(rdram(), 0x80303044), 0x11u);
    EXPECT_EQ(game_word(rdram(), 0x8030302C), 0x22u);
    EXPECT_EQ(game_word(rdram(), 0x80303040), 0x22u);
    EXPECT_EQ(game_word(rdram(), globals::notice_copies + 4), 0x22u);
}

TEST_F(Scheduler, DueAudioMakesTheRunningGraphicsTaskYield) {
    uint32_t g = make_task(0, task::type_graphics, 3);
    submit(g);
    run_thread({message_new_tasks});
    ASSERT_EQ(word(record::rsp_task), g);
    uint32_t a = make_task(1, task::type_audio, 2);
    submit(a);
    run_thread({message_retrace});
    EXPECT_EQ(game_word(rdram(), g + task::state) & 0x10, 0x10u);
    EXPECT_EQ(state.started, (std::vector<uint32_t>{g}));

    // The runtime's tasks never report a yield: g simply ends its RSP part and audio follows.
    run_thread({message_rsp_done});
    EXPECT_EQ(state.started, (std::vector<uint32_t>{g, a}));

    // A task that did yield goes back to the head of the graphics list and resumes there.
    game_word(rdram(), sched + record::rsp_task) = 0;
    game_word(rdram(), sched + record::rdp_task) = 0;
    uint32_t y = make_task(2, task::type_graphics, 3);
    submit(y);
    run_thread({message_new_tasks});
    game_word(rdram(), y + task::state) |= 0x10;
    state.yielded = 1;
    game_word(rdram(), sched + record::rdp_task) = make_task(3, task::type_graphics, 2);
    run_thread({message_rsp_done});
    EXPECT_EQ(game_word(rdram(), y + task::state) & 0x20, 0u);  // cleared again as it restarts
    EXPECT_EQ(state.started.back(), y);
    EXPECT_EQ(word(record::rsp_task), y);
    EXPECT_EQ(word(record::graphics_head), 0u);
}
