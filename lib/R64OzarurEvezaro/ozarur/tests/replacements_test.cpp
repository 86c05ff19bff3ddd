#include "ozarur/replacements.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "ozarur/testing/game_thread_harness.hpp"
#include "ozarur/callbacks.hpp"
#include "ozarur/clock.hpp"
#include "ozarur/records.hpp"
#include "ozarur/threads.hpp"

namespace ozarur {
namespace {

GameContext context_with(std::initializer_list<uint32_t> args) {
    GameContext ctx;
    reset_context(ctx);
    int r = reg::a0;
    for (uint32_t v : args) {
        set_gpr32(ctx, r++, v);
    }
    return ctx;
}
uint64_t result64(const GameContext& ctx) { return (uint64_t(uint32_t(ctx.gpr[reg::v0])) << 32) | uint32_t(ctx.gpr[reg::v1]); }

TEST(ReplacementTableTest, EveryRoutineOnceByAddress) {
    std::set<uint32_t> addresses;
    for (const ReplacedRoutine& r : replaced_system_routines()) {
        EXPECT_TRUE(addresses.insert(r.vram).second) << r.name;
        EXPECT_NE(r.function, nullptr);
        EXPECT_EQ(r.vram & 3, 0u) << r.name;
        EXPECT_NE(std::string(r.name).find("_"), std::string::npos);
    }
    EXPECT_EQ(addresses.size(), 53u);  // with the runtime library's four cartridge routines: 57
    EXPECT_TRUE(addresses.count(0x80005E80));
}

TEST(LongArithmeticTest, Table) {
    struct Case {
        GameFunction* function;
        uint64_t a, b, expected;
    };
    const uint64_t min = uint64_t(std::numeric_limits<int64_t>::min());
    for (const Case& c : {
             Case{ll_div_zarnik, uint64_t(-7), 2, uint64_t(-3)},
             Case{ll_div_zarnik, 7, uint64_t(-2), uint64_t(-3)},
             Case{ll_div_zarnik, min, uint64_t(-1), min},  // would trap on the host
             Case{ll_div_zarnik, 5, 0, 0},
             Case{ull_div_zarnik, 0xFFFF'FFFF'FFFF'FFFEull, 2, 0x7FFF'FFFF'FFFF'FFFFull},
             Case{ull_div_zarnik, 9, 0, 0},
             Case{ull_rem_zarnik, 7, 2, 1},
             Case{ull_rem_zarnik, 7, 0, 7},
             Case{ll_mul_zarnik, 0x1'0000'0001ull, 0x1'0000'0001ull, 0x2'0000'0001ull},
             Case{ll_lshift_zarnik, 3, 65, 6},
             Case{ll_lshift_zarnik, 1, 63, 0x8000'0000'0000'0000ull},
         }) {
        GameContext ctx = context_with({uint32_t(c.a >> 32), uint32_t(c.a), uint32_t(c.b >> 32), uint32_t(c.b)});
        if (c.function == ll_lshift_zarnik) {
            set_gpr32(ctx, reg::a2, uint32_t(c.b));
        }
        c.function(nullptr, &ctx);
        EXPECT_EQ(result64(ctx), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(ctx.gpr[reg::v1], int64_t(int32_t(uint32_t(c.expected))));  // sign-extended
    }
}

TEST(LongArithmeticTest, ConversionsToFloatingPoint) {
    GameContext ctx = context_with({0x1, 0x0000'0001});
    ull_to_double_zarnik(nullptr, &ctx);
    EXPECT_EQ(ctx.fpr[0].d, 4294967297.0);

    // 16777219 lies between 16777218 and 16777220: nearest (even) is 16777220 even while the
    // game's rounding mode is toward zero.
    ctx = context_with({0, 16777219});
    std::fesetround(FE_TOWARDZERO);
    ull_to_float_zarnik(nullptr, &ctx);
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(ctx.fpr[0].fl, 16777220.0f);
}

TEST(ReplacementsTest, MemoryAndTimeRoutines) {
    GameContext ctx = context_with({0xA400'0000u});
    osVirtualToPhysical_zarnik(nullptr, &ctx);
    EXPECT_EQ(ctx.gpr[reg::v0], 0x0400'0000);
    ctx = context_with({0x0400'0000u});
    osVirtualToPhysical_zarnik(nullptr, &ctx);
    EXPECT_EQ(ctx.gpr[reg::v0], 0x0400'0000);
    ctx = context_with({0x8000'1234u});
    osVirtualToPhysical_zarnik(nullptr, &ctx);
    EXPECT_EQ(ctx.gpr[reg::v0], 0x1234);

    reset_clock_for_tests();
    enable_turbo_time();
    set_virtual_time_us(100'000'000);  // 100 s: the count passes 32 bits
    ctx = context_with({});
    osGetTime_zarnik(nullptr, &ctx);
    EXPECT_EQ(result64(ctx), ns_to_count(100'000'000'000ull));
    osGetCount_zarnik(nullptr, &ctx);
    EXPECT_EQ(uint32_t(ctx.gpr[reg::v0]), uint32_t(ns_to_count(100'000'000'000ull)));
    reset_clock_for_tests();

    ctx = context_with({});
    ctx.gpr[reg::v0] = 77;
    zero_stub_8000F720(nullptr, &ctx);
    EXPECT_EQ(ctx.gpr[reg::v0], 0);
    pak_query_stub(nullptr, &ctx);
    EXPECT_EQ(ctx.gpr[reg::v0], 1);
    ctx.gpr[reg::v0] = 77;
    osSetIntMask_zarnik(nullptr, &ctx);
    EXPECT_EQ(ctx.gpr[reg::v0], 77);  // v0 is not written
}

size_t g_frames = 0;
int16_t* g_samples = nullptr;
size_t g_count = 0;
uint32_t g_rate = 0;

TEST(AudioInterfaceTest, LengthBuffersAndRate) {
    uint8_t* rdram = testing::test_rdram();
    set_callbacks({}, {}, {}, {}, {}, {}, {});
    init_audio_interface();
    GameContext ctx = context_with({});
    osAiGetLength_zarnik(rdram, &ctx);
    EXPECT_EQ(ctx.gpr[reg::v0], 0);  // 100 - 800 clamps to 0

    set_callbacks({}, {},
                  AudioCallbacks{[](int16_t* s, size_t n) { g_samples = s, g_count = n; }, [] { return g_frames; },
                                 [](uint32_t r) { g_rate = r; }},
                  {}, {}, {}, {});
    init_audio_interface();
    EXPECT_EQ(g_rate, 48000u);
    for (auto [frames, length] : {std::pair{200u, 0}, std::pair{1000u, 3200}}) {
        g_frames = frames;
        osAiGetLength_zarnik(rdram, &ctx);
        EXPECT_EQ(ctx.gpr[reg::v0], length);
    }
    ctx = context_with({32000});
    osAiSetFrequency_zarnik(rdram, &ctx);
    EXPECT_EQ(g_rate, 32000u);
    EXPECT_EQ(ctx.gpr[reg::v0], 32000);

    ctx = context_with({0x8014'0000u, 1});
    osAiSetNextBuffer_zarnik(rdram, &ctx);
    EXPECT_EQ(g_samples, nullptr);  // a one-byte buffer holds no sample
    ctx = context_with({0x8014'0000u, 0x400});
    osAiSetNextBuffer_zarnik(rdram, &ctx);
    EXPECT_EQ(g_samples, reinterpret_cast<int16_t*>(game_pointer(rdram, 0x8014'0000u)));
    EXPECT_EQ(g_count, 0x200u);
    EXPECT_EQ(ctx.gpr[reg::v0], 0);
    set_callbacks({}, {}, {}, {}, {}, {}, {});
    init_audio_interface();
}

class ThreadReplacementsTest : public testing::GameThreadTest {};

TEST_F(ThreadReplacementsTest, StartStopAndPriorityNatives) {
    create(1, 10, [this](uint32_t) {
        GameContext ctx = context_with({0});
        osGetThreadPri_zarnik(rdram, &ctx);
        EXPECT_EQ(ctx.gpr[reg::v0], 10);

        create(2, 20, [this](uint32_t) {
            log("T2 runs");
            GameContext own = context_with({0});
            stop_thread_hook(rdram, &own);  // stops itself: never released again
            log("T2 unreachable");
        });
        create(3, 5, [this](uint32_t) { log("T3 unreachable"); });
        GameContext start = context_with({thread_record(2)});
        start_thread_if_stopped(rdram, &start);
        log("M back");
        start_thread_if_stopped(rdram, &start);  // already started: nothing
        GameContext stop_other = context_with({thread_record(3)});
        stop_thread_hook(rdram, &stop_other);  // another thread: ignored
        EXPECT_EQ(game_half(rdram, thread_record(3) + thread_record::state), 0u);
        log("M done");
        park();
    });
    start_thread(rdram, thread_record(1));
    finish();
    EXPECT_EQ(log_lines, (std::vector<std::string>{"T2 runs", "M back", "M done"}));
}

TEST_F(ThreadReplacementsTest, CreateThreadReadsTheStackArguments) {
    GameContext ctx = context_with({thread_record(4), 42, 0x8000'2000u, 0x1234});
    set_gpr32(ctx, reg::sp, 0x8014'1000u);
    game_word(rdram, 0x8014'1010u) = 0x8015'8000u;  // stack top
    game_word(rdram, 0x8014'1014u) = 7;             // priority
    osCreateThread_zarnik(rdram, &ctx);
    adopt(thread_record(4));
    EXPECT_EQ(game_word(rdram, thread_record(4) + thread_record::id), 42u);
    EXPECT_EQ(game_word(rdram, thread_record(4) + thread_record::priority), 7u);
    EXPECT_EQ(game_word(rdram, thread_record(4) + thread_record::start_stack), 0x8015'7FF0u);
    destroy_thread(rdram, thread_record(4));
    create(5, 1, [this](uint32_t) { park(); });
    start_thread(rdram, thread_record(5));
    finish();
}

} // namespace
} // namespace ozarur
