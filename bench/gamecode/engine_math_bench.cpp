// The engine layer's hottest arithmetic through its natives: one million calls of
// vector_products and of float_atan per iteration, each against the same arithmetic in a plain
// host loop over host arrays (target: at most 4x the host loop).
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "gamecode/main_a/vector_arithmetic.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/math_constants.hpp"

namespace {

using gamecode::testing::GameMemory;
namespace k = gamecode::vector_arithmetic;

constexpr int calls = 1'000'000;
constexpr uint32_t vectors = 1024;   // inputs cycled through

struct Fixture {
    GameMemory mem{gamecode::testing::game_memory()};
    uint32_t matrix, inputs, output;
    std::array<float, 9> host_matrix{};
    std::vector<float> host_inputs;

    Fixture() {
        gamecode::testing::clear_game_memory(mem.rdram());
        gamecode::testing::write_math_constants(mem);
        matrix = mem.alloc(36);
        inputs = mem.alloc(12 * vectors);
        output = mem.alloc(12);
        for (uint32_t i = 0; i < 9; ++i) {
            host_matrix[i] = 0.25f * float(i) - 1.0f;
            mem.put_f32(matrix + 4 * i, host_matrix[i]);
        }
        for (uint32_t i = 0; i < 3 * vectors; ++i) {
            float v = std::sin(float(i)) * 40.0f;
            host_inputs.push_back(v);
            mem.put_f32(inputs + 4 * i, v);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_VectorProducts(benchmark::State& state) {
    Fixture& f = fixture();
    ozarur::GameContext ctx{};
    ozarur::reset_context(ctx);
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) {
            ozarur::set_gpr32(ctx, ozarur::reg::a0, f.inputs + 12 * (uint32_t(i) & (vectors - 1)));
            ozarur::set_gpr32(ctx, ozarur::reg::a1, f.output);
            ozarur::set_gpr32(ctx, ozarur::reg::a2, f.matrix);
            vector_products_80054454(f.mem.rdram(), &ctx);
        }
        benchmark::DoNotOptimize(f.mem.f32(f.output));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * calls);
}
BENCHMARK(BM_VectorProducts)->Unit(benchmark::kMillisecond);

void BM_VectorProductsReference(benchmark::State& state) {
    Fixture& f = fixture();
    std::array<float, 3> out{};
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) {
            const float* v = &f.host_inputs[3 * (uint32_t(i) & (vectors - 1))];
            const float* m = f.host_matrix.data();
            benchmark::DoNotOptimize(v);
            for (int row = 0; row < 3; ++row) {
                out[row] = (m[3 * row] * v[0] + m[3 * row + 1] * v[1]) + m[3 * row + 2] * v[2];
            }
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * calls);
}
BENCHMARK(BM_VectorProductsReference)->Unit(benchmark::kMillisecond);

void BM_FloatAtan(benchmark::State& state) {
    Fixture& f = fixture();
    ozarur::GameContext ctx{};
    ozarur::reset_context(ctx);
    float sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) {
            ctx.fpr[12].fl = f.host_inputs[uint32_t(i) & (vectors - 1)];
            float_atan_80054A08(f.mem.rdram(), &ctx);
            sum += ctx.fpr[0].fl;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * calls);
}
BENCHMARK(BM_FloatAtan)->Unit(benchmark::kMillisecond);

// The routine's arithmetic with its constants in host variables.
struct HostAtan {
    float c, u[4], d[4], lower, upper, half_pi, quarter_pi;

    float kernel(float x) const {
        float z = x * x;
        float numerator = c + z * (u[3] + z * (u[2] + z * (u[1] + z * u[0])));
        float denominator = c + z * (d[3] + z * (d[2] + z * (d[1] + z * (d[0] + z))));
        return (numerator / denominator) * x;
    }
    float nonnegative(float x) const {
        if (x < lower) return kernel(x);
        if (x > upper) return half_pi - kernel(1.0f / x);
        return quarter_pi + kernel((x - 1.0f) / (x + 1.0f));
    }
    float atan(float x) const {
        if (x > 0.0f) return nonnegative(x);
        return std::bit_cast<float>(std::bit_cast<uint32_t>(nonnegative(std::bit_cast<float>(std::bit_cast<uint32_t>(x) ^ 0x80000000u))) ^ 0x80000000u);
    }
};

void BM_FloatAtanReference(benchmark::State& state) {
    Fixture& f = fixture();
    auto at = [&](uint32_t address) { return f.mem.f32(address); };
    HostAtan host{at(k::atan_c),
                  {at(k::atan_u), at(k::atan_u + 4), at(k::atan_u + 8), at(k::atan_u + 12)},
                  {at(k::atan_d), at(k::atan_d + 4), at(k::atan_d + 8), at(k::atan_d + 12)},
                  at(k::atan_lower), at(k::atan_upper), at(k::atan_half_pi), at(k::atan_quarter_pi)};
    float sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) {
            float x = f.host_inputs[uint32_t(i) & (vectors - 1)];
            benchmark::DoNotOptimize(x);
            sum += host.atan(x);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * calls);
}
BENCHMARK(BM_FloatAtanReference)->Unit(benchmark::kMillisecond);

} // namespace
