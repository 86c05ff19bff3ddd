// A 320 x 240 16-bit framebuffer (153600 bytes) turned from game memory's word order into the
// console's byte order, as every upload and write-back does; the reference copies the same
// bytes with memcpy. Target: at most 1.5x the reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "prism/framebuffers/word_order.hpp"

namespace {

constexpr size_t kBytes = 320 * 240 * 2;

std::vector<uint8_t> frameBytes() {
    std::vector<uint8_t> bytes(kBytes);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i * 131 + 7);
    return bytes;
}

void BM_SwapWordOrder(benchmark::State& state) {
    const std::vector<uint8_t> source = frameBytes();
    std::vector<uint8_t> destination(kBytes);
    for (auto _ : state) {
        Prism::swapWordOrder(destination.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_SwapWordOrder)->Unit(benchmark::kMicrosecond);

void BM_SwapWordOrderReference(benchmark::State& state) {
    const std::vector<uint8_t> source = frameBytes();
    std::vector<uint8_t> destination(kBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_SwapWordOrderReference)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
