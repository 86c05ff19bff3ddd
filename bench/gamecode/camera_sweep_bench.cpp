// The camera collision sweep of a 12-unit move through a leaf of 100 polygons (a 10 x 10 floor of
// tiles 3 units under the camera, so every pass tests all of them), through the native against
// the same point-in-polygon and push tests on host arrays in the same run (target: at most 3x).
#include <benchmark/benchmark.h>

#include "gamecode/main_c/race_cameras.hpp"
#include "gamecode/testing/collision_fixtures.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/game_sections.hpp"
#include "gamecode/testing/math_constants.hpp"
#include "race_core_reference.hpp"

namespace {

using gamecode::testing::GameMemory;
namespace gt = gamecode::testing;

constexpr int sweeps = 10'000;
constexpr float from[3] = {-6.0f, 3.0f, 0.5f}, to[3] = {6.0f, 3.0f, 0.5f}, anchor[3] = {0.0f, 2.0f, 8.0f};
constexpr int32_t budget = 3;   // 5 + 5 + 2

struct SweepFixture {
    GameMemory mem{gt::game_memory()};
    uint32_t wanted, current, anchor_point, orientation, root;
    race_reference::HostCollision host;

    SweepFixture() {
        gt::clear_game_memory(mem.rdram());
        gt::register_game_sections();
        gt::write_math_constants(mem);
        gt::CollisionSpec spec;
        std::vector<uint16_t> tiles;
        for (int j = 0; j < 10; ++j) {
            for (int i = 0; i < 10; ++i) {
                const float x = -20.0f + 4.0f * float(i), z = -20.0f + 4.0f * float(j);
                tiles.push_back(gt::add_floor(spec, 0.0f, x, x + 4.0f, z, z + 4.0f));
            }
        }
        spec.nodes = {gt::one_cell(tiles)};
        const gt::CollisionTables tables = gt::write_collision(mem, spec);
        root = tables.nodes;
        host = race_reference::HostCollision::copy_of(mem);
        wanted = mem.alloc(12);
        current = mem.alloc(12);
        anchor_point = mem.new_floats({anchor[0], anchor[1], anchor[2]});
        orientation = mem.alloc(36);
    }
};

SweepFixture& sweep_fixture() {
    static SweepFixture f;
    return f;
}

void BM_CameraCollisionSweep(benchmark::State& state) {
    SweepFixture& f = sweep_fixture();
    ozarur::GameContext ctx{};
    ozarur::reset_context(ctx);
    const uint32_t sp = gt::bench_memory::stack_top - 32;
    f.mem.put_u32(sp + 16, f.orientation);
    f.mem.put_u32(sp + 20, uint32_t(budget));
    float end = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < sweeps; ++i) {
            f.mem.put_floats(f.wanted, {to[0], to[1], to[2]});
            f.mem.put_floats(f.current, {from[0], from[1], from[2]});
            ozarur::set_gpr32(ctx, ozarur::reg::sp, sp);
            ozarur::set_gpr32(ctx, ozarur::reg::a0, f.root);
            ozarur::set_gpr32(ctx, ozarur::reg::a1, f.wanted);
            ozarur::set_gpr32(ctx, ozarur::reg::a2, f.current);
            ozarur::set_gpr32(ctx, ozarur::reg::a3, f.anchor_point);
            camera_collision_sweep_8008BDC0(f.mem.rdram(), &ctx);
            end += f.mem.f32(f.current);
        }
        benchmark::DoNotOptimize(end);
    }
    state.counters["end_x"] = double(end) / double(state.iterations() * sweeps);
    state.SetItemsProcessed(int64_t(state.iterations()) * sweeps);
}
BENCHMARK(BM_CameraCollisionSweep)->Unit(benchmark::kMillisecond);

void BM_CameraCollisionSweepReference(benchmark::State& state) {
    SweepFixture& f = sweep_fixture();
    float end = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < sweeps; ++i) {
            float w[3] = {to[0], to[1], to[2]}, c[3] = {from[0], from[1], from[2]};
            benchmark::DoNotOptimize(w);
            f.host.camera_sweep(0, w, c, anchor, budget);
            end += c[0];
        }
        benchmark::DoNotOptimize(end);
    }
    state.counters["end_x"] = double(end) / double(state.iterations() * sweeps);
    state.SetItemsProcessed(int64_t(state.iterations()) * sweeps);
}
BENCHMARK(BM_CameraCollisionSweepReference)->Unit(benchmark::kMillisecond);

} // namespace
