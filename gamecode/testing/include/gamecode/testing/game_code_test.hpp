#pragma once
// GoogleTest fixtures for the translated code's tests (header only; the test executable links
// GoogleTest and ozarur_testing).
//
// GameCodeTest gives each test cleared game memory, every routine of the three sections
// registered at its address, a context whose sp stands at the bench's stack, a fixture writer
// with its heap (`mem`), fakes that are undone when the test ends (`fakes`), and calls whose
// convention breaches fail the test (`call`, `run`). GameCodeThreadTest adds real game threads
// (`threads`), whose entries may be host bodies or translated routines.
#include <gtest/gtest.h>

#include <string>

#include "gamecode/testing/fake_routines.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/game_sections.hpp"
#include "gamecode/testing/routine_call.hpp"
#include "ozarur/testing/game_thread_harness.hpp"
#include "zarnik/sections.hpp"

namespace gamecode::testing {

class GameCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        clear_game_memory(rdram);
        mem.heap().reset();
        register_game_sections();
        ozarur::reset_context(ctx);
        ozarur::set_gpr32(ctx, ozarur::reg::sp, bench_memory::stack_top);
    }
    void TearDown() override { fakes.restore(); }

    // A call of a routine with `ctx`; add arguments and registers, then `.run()`.
    GameCall call(GameFunction* routine) {
        return GameCall(rdram, ctx, routine).report_to([](const std::string& problem) { ADD_FAILURE() << problem; });
    }
    // The same for whatever the lookup holds at a game address (a fake, say).
    GameCall call(uint32_t vram) { return call(zarnik::find_function_by_vram(vram)); }
    // A call with o32 arguments only.
    template <class... A>
    CallResult run(GameFunction* routine, A... args) {
        return call(routine).args(args...).run();
    }

    uint8_t* rdram = game_memory();
    GameMemory mem{rdram};
    GameContext ctx{};
    RoutineFakes fakes;
};

// Records, stacks and entry keys of the test's game threads, in the bench's own band.
inline ozarur::testing::GameThreadLayout game_thread_layout() {
    ozarur::testing::GameThreadLayout layout;
    layout.threads = bench_memory::game_threads;
    layout.queues = bench_memory::game_threads + 0x1000;
    layout.queue_arrays = bench_memory::game_threads + 0x2000;
    layout.scratch = bench_memory::game_threads + 0x3000;
    layout.stacks = bench_memory::game_threads + 0x4000;
    layout.cleared_size = 0x2'0000;
    layout.fake_entries = bench_memory::fake_entries;
    return layout;
}

class GameCodeThreadTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        threads.start(run_translated_entry);
    }
    void TearDown() override {
        threads.finish();
        GameCodeTest::TearDown();
    }

    // A context for calls made from game thread i's host body, its sp below the thread's stack top.
    GameContext thread_context(int i, uint32_t reserve = 0x400) {
        GameContext c;
        ozarur::reset_context(c);
        ozarur::set_gpr32(c, ozarur::reg::sp, threads.stack_top(i) - reserve);
        return c;
    }

    ozarur::testing::GameThreads threads{rdram, game_thread_layout()};
};

} // namespace gamecode::testing
