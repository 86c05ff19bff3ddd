// The game's DEFLATE decoder against zlib's inflate on the same 1 MiB stream, in one run.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "boot/boot_test_support.hpp"
#include "gamecode/testing/deflate_fixtures.hpp"
#include "gamecode/boot/loaders.hpp"

namespace {

// Half text, half machine code: the mix of the game's own packed segments.
const std::vector<uint8_t>& original() {
    static std::vector<uint8_t> data = [] {
        std::vector<uint8_t> out;
        static const char* words[] = {"the ", "car ", "takes ", "corner ", "at ", "full ", "speed ", "lap\n"};
        std::mt19937 rng(5);
        while (out.size() < 512 * 1024) {
            const char* w = words[rng() % 8];
            out.insert(out.end(), w, w + std::strlen(w));
        }
        out.resize(512 * 1024);
        std::ifstream file("/proc/self/exe", std::ios::binary);
        std::vector<uint8_t> binary(512 * 1024);
        file.read(reinterpret_cast<char*>(binary.data()), std::streamsize(binary.size()));
        out.insert(out.end(), binary.begin(), binary.end());
        return out;
    }();
    return data;
}

const std::vector<uint8_t>& stream() {
    static std::vector<uint8_t> packed = gamecode::testing::raw_deflate(original(), 6);
    return packed;
}

void BM_GameDeflateDecoder(benchmark::State& state) {
    boot_test::FakeCartridge cart;
    cart.image.assign(0x1000, 0);
    cart.image.insert(cart.image.end(), stream().begin(), stream().end());
    cart.image.resize(cart.image.size() + 8192);
    boot_test::seed_deflate_tables();
    ozarur::GameContext ctx = boot_test::fresh_context();
    for (auto _ : state) {
        uint32_t length = boot_test::call(deflate_load_800059D4, ctx, {0x1000, 0x80400000, 0});
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original().size()));
}
BENCHMARK(BM_GameDeflateDecoder)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
    std::vector<uint8_t> out(original().size());
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef*>(stream().data());
        z.avail_in = uInt(stream().size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original().size()));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

} // namespace
