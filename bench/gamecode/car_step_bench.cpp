// One race frame's physics of eight cars: `car_step` of each (inputs, wreck tests, drivetrain,
// wheel and body-point contacts, car contacts, forces and integration) on a floor of 64 squares,
// against a plain host implementation of the same wheel and body probes (eight per car) over
// host arrays in the same run (target: at most 5x the reference). The `frame_share` counter is
// the time of the eight steps as a fraction of a 1/60 s frame (shown with an "s" suffix, being an
// inverted rate).
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/car_step.hpp"
#include "gamecode/testing/collision_fixtures.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/game_sections.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "gamecode/testing/race_constants.hpp"
#include "gamecode/testing/race_fixtures.hpp"
#include "race_core_reference.hpp"

namespace {

using gamecode::testing::GameMemory;
namespace gt = gamecode::testing;
namespace cr = gamecode::car_record;

constexpr uint32_t cars = 8;
constexpr int squares = 8;         // a side
constexpr float square = 50.0f;    // units, from -200 to 200

struct CarStepFixture {
    GameMemory mem{gt::game_memory()};
    ozarur::GameContext ctx{};
    race_reference::HostCollision host;
    std::vector<float> probe_points;  // the eight wheel and body points of every car

    CarStepFixture() {
        gt::clear_game_memory(mem.rdram());
        gt::register_game_sections();
        gt::write_math_constants(mem);
        gt::write_race_constants(mem);
        gt::CollisionSpec spec;
        std::vector<uint16_t> all;
        for (int j = 0; j < squares; ++j) {
            for (int i = 0; i < squares; ++i) {
                all.push_back(gt::add_floor(spec, 0, -200 + square * float(i), -200 + square * float(i + 1),
                                                   -200 + square * float(j), -200 + square * float(j + 1), 0x0032));
            }
        }
        spec.nodes.push_back(gt::one_cell(all));
        gt::write_collision(mem, spec);
        host = race_reference::HostCollision::copy_of(mem);

        ozarur::reset_context(ctx);
        ozarur::set_gpr32(ctx, ozarur::reg::sp, gt::bench_memory::stack_top);
        const uint32_t torque_curve = gt::new_flat_torque_curve(mem);
        for (uint32_t i = 0; i < cars; ++i) {
            gt::write_driving_car(mem, i, {-150 + 40 * float(i), 2, (i & 1) ? 60.0f : -60.0f}, torque_curve);
        }
        for (int f = 0; f < 240; ++f) {  // settled on the floor
            frame();
        }
        for (uint32_t i = 0; i < cars; ++i) {
            for (uint32_t field : {cr::wheel_point_world, cr::body_point_world}) {
                for (float v : mem.floats(cr::address(i) + field, 12)) {
                    probe_points.push_back(v);
                }
            }
        }
    }

    void frame() {
        for (uint32_t i = 0; i < cars; ++i) {
            ozarur::set_gpr32(ctx, ozarur::reg::a0, cr::address(i));
            car_step_80071D78(mem.rdram(), &ctx);
        }
    }
};

CarStepFixture& fixture() {
    static CarStepFixture f;
    return f;
}

void frame_counters(benchmark::State& state) {
    state.counters["frame_share"] =
        benchmark::Counter(double(state.iterations()) * (1.0 / 60.0), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(int64_t(state.iterations()) * cars);
}

void BM_CarStep(benchmark::State& state) {
    CarStepFixture& f = fixture();
    for (auto _ : state) {
        f.frame();
    }
    benchmark::DoNotOptimize(f.mem.f32(cr::address(0) + cr::position + 4));
    frame_counters(state);
}
BENCHMARK(BM_CarStep)->Unit(benchmark::kMicrosecond);

void BM_CarStepReference(benchmark::State& state) {
    CarStepFixture& f = fixture();
    std::array<float, 3> surface{};
    std::array<float, 9> frame{};
    int32_t found = 0;
    for (auto _ : state) {
        for (uint32_t p = 0; p < cars * 8; ++p) {
            const float* point = &f.probe_points[3 * p];
            benchmark::DoNotOptimize(point);
            found += f.host.ground_probe(point, surface.data(), frame.data()) >= 0;
        }
        benchmark::DoNotOptimize(surface);
    }
    benchmark::DoNotOptimize(found);
    frame_counters(state);
}
BENCHMARK(BM_CarStepReference)->Unit(benchmark::kMicrosecond);

} // namespace
