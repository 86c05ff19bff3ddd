// The race core's hottest queries through their natives, each against the same computation in a
// plain host implementation over host arrays in the same run (target: at most 2x the host
// form): `ground_probe` over a synthetic quadtree of 2048 tilted triangles, and
// `wheel_tyre_model` over a table of wheel states.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "gamecode/main_b/collision_queries.hpp"
#include "gamecode/main_b/track_collision.hpp"
#include "gamecode/main_b/tyre_model.hpp"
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
namespace tc = gamecode::track_collision;

constexpr int probes = 100'000;
constexpr uint32_t points = 4096;  // probe points cycled through

// --- A rolling terrain of 32 x 32 squares of 16 units, two triangles each -----------------------

float terrain(float x, float z) { return 8.0f * std::sin(x / 40.0f) * std::cos(z / 50.0f); }

using V3 = std::array<double, 3>;
V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 unit(V3 a) {
    double l = std::sqrt(dot(a, a));
    return {a[0] / l, a[1] / l, a[2] / l};
}

// A triangle a -> b -> c (counter-clockwise seen from above) in its own frame: axis x along a ->
// b, the normal, axis z = x cross normal.
uint16_t add_triangle(gt::CollisionSpec& spec, V3 a, V3 b, V3 c) {
    V3 normal = unit(cross(sub(c, a), sub(b, a)));
    V3 x = unit(sub(b, a));
    V3 z = cross(x, normal);
    auto local = [&](V3 p) {
        V3 d = sub(p, a);
        return gt::Vector3{float(dot(x, d)), float(dot(normal, d)), float(dot(z, d))};
    };
    uint16_t first = uint16_t(spec.vertices.size());
    spec.vertices.push_back({float(a[0]), float(a[1]), float(a[2])});
    spec.vertices.push_back(local(b));
    spec.vertices.push_back(local(c));
    gt::Matrix3 frame{};
    for (int i = 0; i < 3; ++i) {
        frame[i] = float(x[i]);
        frame[3 + i] = float(normal[i]);
        frame[6 + i] = float(z[i]);
    }
    spec.polygons.push_back({.flags = 0x0011, .frame = frame, .vertices = {first, uint16_t(first + 1), uint16_t(first + 2)}});
    return uint16_t(spec.polygons.size() - 1);
}

constexpr int grid = 32;
constexpr float step = 16.0f;

// Nodes down to 64 units, whose quadrants of 32 hold the triangles of their 2 x 2 squares.
int16_t add_node(gt::CollisionSpec& spec, const std::vector<std::array<uint16_t, 2>>& squares, int x0, int z0, int size) {
    int16_t index = int16_t(spec.nodes.size());
    spec.nodes.push_back({.x_min = int16_t(x0), .x_max = int16_t(x0 + size), .z_min = int16_t(z0), .z_max = int16_t(z0 + size)});
    int half = size / 2;
    for (uint32_t q = 0; q < 4; ++q) {
        int qx = x0 + ((q & 1) ? half : 0);
        int qz = z0 + ((q & 2) ? 0 : half);
        if (size > 64) {
            int16_t child = add_node(spec, squares, qx, qz, half);
            spec.nodes[size_t(index)].quadrants[q].child = child;
            continue;
        }
        std::vector<uint16_t> list;
        for (int sz = qz / int(step); sz < (qz + half) / int(step); ++sz) {
            for (int sx = qx / int(step); sx < (qx + half) / int(step); ++sx) {
                for (uint16_t p : squares[size_t(sz * grid + sx)]) {
                    list.push_back(p);
                }
            }
        }
        spec.nodes[size_t(index)].quadrants[q].polygons = list;
    }
    return index;
}

struct ProbeFixture {
    GameMemory mem{gt::game_memory()};
    uint32_t inputs, surface, frame;
    std::vector<float> host_points;
    race_reference::HostCollision host;

    ProbeFixture() {
        gt::clear_game_memory(mem.rdram());
        gt::register_game_sections();
        gt::write_math_constants(mem);
        gt::write_race_constants(mem);
        gt::CollisionSpec spec;
        std::vector<std::array<uint16_t, 2>> squares;
        for (int j = 0; j < grid; ++j) {
            for (int i = 0; i < grid; ++i) {
                auto corner = [&](int di, int dj) {
                    float x = float(i + di) * step, z = float(j + dj) * step;
                    return V3{x, terrain(x, z), z};
                };
                squares.push_back({add_triangle(spec, corner(0, 0), corner(1, 0), corner(1, 1)),
                                   add_triangle(spec, corner(0, 0), corner(1, 1), corner(0, 1))});
            }
        }
        add_node(spec, squares, 0, 0, int(grid * step));
        gt::write_collision(mem, spec);
        host = race_reference::HostCollision::copy_of(mem);

        inputs = mem.alloc(12 * points);
        surface = mem.alloc(12);
        frame = mem.alloc(36);
        uint32_t seed = 12345;
        auto random = [&] {
            seed = seed * 1103515245u + 12345u;
            return float((seed >> 8) & 0xFFFF) / 65536.0f;
        };
        for (uint32_t i = 0; i < points; ++i) {
            float x = 1 + random() * 510, z = 1 + random() * 510;
            float y = terrain(x, z) - 5 + 15 * random();
            for (float v : {x, y, z}) {
                host_points.push_back(v);
            }
            mem.put_floats(inputs + 12 * i, {x, y, z});
        }
    }
};

ProbeFixture& probe_fixture() {
    static ProbeFixture f;
    return f;
}

void BM_GroundProbe(benchmark::State& state) {
    ProbeFixture& f = probe_fixture();
    ozarur::GameContext ctx{};
    ozarur::reset_context(ctx);
    ozarur::set_gpr32(ctx, ozarur::reg::sp, gt::bench_memory::stack_top);
    uint32_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < probes; ++i) {
            ozarur::set_gpr32(ctx, ozarur::reg::a0, f.inputs + 12 * (uint32_t(i) & (points - 1)));
            ozarur::set_gpr32(ctx, ozarur::reg::a1, f.surface);
            ozarur::set_gpr32(ctx, ozarur::reg::a2, f.frame);
            ground_probe_8006CF00(f.mem.rdram(), &ctx);
            found += ctx.gpr[ozarur::reg::v0] != 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found) / double(state.iterations() * probes);
    state.SetItemsProcessed(int64_t(state.iterations()) * probes);
}
BENCHMARK(BM_GroundProbe)->Unit(benchmark::kMillisecond);

void BM_GroundProbeReference(benchmark::State& state) {
    ProbeFixture& f = probe_fixture();
    std::array<float, 3> surface{};
    std::array<float, 9> frame{};
    uint32_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < probes; ++i) {
            const float* p = &f.host_points[3 * (uint32_t(i) & (points - 1))];
            benchmark::DoNotOptimize(p);
            found += f.host.ground_probe(p, surface.data(), frame.data()) >= 0;
        }
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(surface);
    }
    state.counters["found"] = double(found) / double(state.iterations() * probes);
    state.SetItemsProcessed(int64_t(state.iterations()) * probes);
}
BENCHMARK(BM_GroundProbeReference)->Unit(benchmark::kMillisecond);

// --- The tyre model over a table of wheel states ------------------------------------------------

constexpr int tyre_calls = 1'000'000;
constexpr uint32_t tyre_inputs = 1024;

// One input: contact point velocity, load, torque and the spin and deflection the wheel starts
// with (every branch of the model is reached).
struct TyreInput {
    float u[3], load, torque, spin, deflection;
};

struct TyreFixture {
    GameMemory mem{gt::game_memory()};
    gt::Car car;
    uint32_t wheel, inputs, lateral, longitudinal;
    std::vector<TyreInput> table;
    race_reference::HostTyreCar host_car{};
    race_reference::HostWheel host_wheel{};

    TyreFixture() : car{} {
        gt::clear_game_memory(mem.rdram());
        gt::register_game_sections();
        gt::write_math_constants(mem);
        gt::write_race_constants(mem);
        car = gt::write_car(mem, 0);
        namespace cr = gamecode::car_record;
        namespace wr = gamecode::wheel_record;
        mem.record(car.record).f32(cr::wheel_coupling, 1.0f).f32(cr::steer_angle, 0.2f).f32(cr::speed, 30.0f);
        wheel = car.record + wr::offset_in_car(0);
        inputs = mem.alloc(12 * tyre_inputs);
        lateral = mem.alloc(4);
        longitudinal = mem.alloc(4);
        uint32_t seed = 99;
        auto random = [&] {
            seed = seed * 1103515245u + 12345u;
            return float((seed >> 8) & 0xFFFF) / 65536.0f;
        };
        for (uint32_t i = 0; i < tyre_inputs; ++i) {
            TyreInput in{{(random() - 0.5f) * 20, 0, random() * 120 - 10}, random() < 0.1f ? 0.0f : random() * 2500,
                         (random() - 0.5f) * 6000, 0, (random() - 0.5f) * 0.2f};
            in.spin = in.u[2] / 1.1f + (random() - 0.5f) * 8;
            table.push_back(in);
            mem.put_floats(inputs + 12 * i, {in.u[0], in.u[1], in.u[2]});
        }
        auto f = [&](uint32_t a) { return mem.f32(a); };
        host_car = {f(car.record + cr::step_time), 1.0f, 0.2f, 30.0f, f(gamecode::tyre_model::slip_scale_forward),
                    f(gamecode::tyre_model::slip_scale_backward)};
        host_wheel = {f(wheel + wr::radius),      f(wheel + wr::lateral_stiffness), f(wheel + wr::lateral_damping),
                      f(wheel + wr::friction),    f(wheel + wr::spin_gain),         f(wheel + wr::curve_a),
                      f(wheel + wr::cornering_stiffness), f(wheel + wr::curve_b),   f(wheel + wr::curve_c),
                      0, 0, 0, 0};
    }
};

TyreFixture& tyre_fixture() {
    static TyreFixture f;
    return f;
}

void BM_WheelTyreModel(benchmark::State& state) {
    TyreFixture& f = tyre_fixture();
    namespace wr = gamecode::wheel_record;
    ozarur::GameContext ctx{};
    ozarur::reset_context(ctx);
    const uint32_t sp = gt::bench_memory::stack_top - 32;
    ozarur::set_gpr32(ctx, ozarur::reg::sp, sp);
    f.mem.put_u32(sp + 16, f.wheel);
    f.mem.put_u32(sp + 20, f.lateral);
    f.mem.put_u32(sp + 24, f.longitudinal);
    float sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (int i = 0; i < tyre_calls; ++i) {
            const uint32_t n = uint32_t(i) & (tyre_inputs - 1);
            const TyreInput& in = f.table[n];
            f.mem.put_f32(f.wheel + wr::spin_rate, in.spin);
            f.mem.put_f32(f.wheel + wr::lateral_deflection, in.deflection);
            ozarur::set_gpr32(ctx, ozarur::reg::a0, f.car.record);
            ozarur::set_gpr32(ctx, ozarur::reg::a1, f.inputs + 12 * n);
            ozarur::set_gpr32(ctx, ozarur::reg::a2, std::bit_cast<uint32_t>(in.load));
            ozarur::set_gpr32(ctx, ozarur::reg::a3, std::bit_cast<uint32_t>(in.torque));
            wheel_tyre_model_8006A2FC(f.mem.rdram(), &ctx);
            sum += f.mem.f32(f.lateral) + f.mem.f32(f.longitudinal);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["checksum"] = double(sum);  // one pass's sum: equal to the reference's
    state.SetItemsProcessed(int64_t(state.iterations()) * tyre_calls);
}
BENCHMARK(BM_WheelTyreModel)->Unit(benchmark::kMillisecond);

void BM_WheelTyreModelReference(benchmark::State& state) {
    TyreFixture& f = tyre_fixture();
    race_reference::HostWheel wheel = f.host_wheel;
    float sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (int i = 0; i < tyre_calls; ++i) {
            const TyreInput& in = f.table[uint32_t(i) & (tyre_inputs - 1)];
            benchmark::DoNotOptimize(&in);
            wheel.spin = in.spin;
            wheel.deflection = in.deflection;
            float lateral, longitudinal;
            race_reference::host_tyre_model(f.host_car, wheel, in.u, in.load, in.torque, lateral, longitudinal);
            sum += lateral + longitudinal;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["checksum"] = double(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * tyre_calls);
}
BENCHMARK(BM_WheelTyreModelReference)->Unit(benchmark::kMillisecond);

} // namespace
