// One race frame of the shared synthetic race (two players' cars, six computer cars three a
// frame, two path movers, car sounds on): `race_frame_step` against the same `car_control_step`
// calls alone, the players' cars every frame and three computer cars in turn, in the same run
// (target: at most 1.5x the reference). The `frame_share` counter is a frame's time as a fraction
// of the console's 1/60 s frame (target: at most 0.05, shown with an "s" suffix, being an
// inverted rate). Every ten seconds of race the race starts again from the same records, outside
// the timing, so that both measure the same stretch of driving.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <vector>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/race_frame.hpp"
#include "gamecode/main_b/wrecks.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/game_sections.hpp"
#include "gamecode/testing/synthetic_race.hpp"

namespace {

namespace gt = gamecode::testing;
namespace sr = gamecode::testing::synthetic_race;
namespace rf = gamecode::race_frame;

constexpr int race_frames = 600;
constexpr uint32_t snapshot_size = gt::bench_memory::end - ozarur::game_memory_base_address;

struct RaceFrameFixture {
    gt::GameMemory mem{gt::game_memory()};
    ozarur::GameContext ctx{};
    std::vector<uint8_t> start;   // game memory as the race starts
    int frames = 0;

    RaceFrameFixture() {
        gt::clear_game_memory(mem.rdram());
        gt::register_game_sections();
        gt::write_synthetic_race(mem);
        start.assign(mem.rdram(), mem.rdram() + snapshot_size);
    }

    // Back to the start every ten seconds of race, the timing paused.
    void restart_when_due(benchmark::State& state) {
        if (frames % race_frames != 0) {
            return;
        }
        state.PauseTiming();
        std::memcpy(mem.rdram(), start.data(), snapshot_size);
        ozarur::reset_context(ctx);
        ozarur::set_gpr32(ctx, ozarur::reg::sp, gt::bench_memory::stack_top);
        state.ResumeTiming();
    }
};

RaceFrameFixture& fixture() {
    static RaceFrameFixture f;
    return f;
}

void frame_counters(benchmark::State& state) {
    state.counters["frame_share"] =
        benchmark::Counter(double(state.iterations()) * (1.0 / 60.0), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RaceFrameStep(benchmark::State& state) {
    RaceFrameFixture& f = fixture();
    f.frames = 0;
    for (auto _ : state) {
        f.restart_when_due(state);
        gt::synthetic_race_frame(f.mem, f.ctx);
        ++f.frames;
    }
    benchmark::DoNotOptimize(f.mem.f32(gamecode::car_record::address(0) + gamecode::car_record::position));
    frame_counters(state);
}
BENCHMARK(BM_RaceFrameStep)->Unit(benchmark::kMicrosecond);

// The car steps alone: the clocks moved on as the frame moves them, then car_control_step for the
// players' cars and for this frame's three computer cars, taken in turn.
void BM_RaceFrameStepReference(benchmark::State& state) {
    RaceFrameFixture& f = fixture();
    f.frames = 0;
    for (auto _ : state) {
        f.restart_when_due(state);
        uint8_t* rdram = f.mem.rdram();
        ozarur::game_float(rdram, gamecode::wrecks::timer_game_time) += sr::frame_time;
        const float clock = ozarur::game_float(rdram, rf::physics_dt_scale) + sr::frame_time;
        ozarur::game_float(rdram, rf::physics_dt_scale) = clock;
        const uint32_t clock_bits = std::bit_cast<uint32_t>(clock);
        auto step = [&](uint32_t car) {
            ozarur::set_gpr32(f.ctx, ozarur::reg::a0, car);
            ozarur::set_gpr32(f.ctx, ozarur::reg::a1, clock_bits);
            car_control_step_80075880(rdram, &f.ctx);
        };
        for (uint32_t i = 0; i < sr::players; ++i) {
            step(i);
        }
        for (uint32_t k = 0; k < 3; ++k) {
            step(sr::players + (3 * uint32_t(f.frames) + k) % sr::computer_cars);
        }
        ++f.frames;
    }
    benchmark::DoNotOptimize(f.mem.f32(gamecode::car_record::address(0) + gamecode::car_record::position));
    frame_counters(state);
}
BENCHMARK(BM_RaceFrameStepReference)->Unit(benchmark::kMicrosecond);

} // namespace
