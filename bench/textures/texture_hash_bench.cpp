// The texture content hash (version 5) of a 32 x 32 RGBA16 tile and of a 32 x 32 CI8 tile with
// its palette, each beside XXH3 over the same bytes (the texels the tile covers, then the
// palette entries it uses) in one call. Targets: at least 0.5x the reference's throughput for
// RGBA16, 0.1x for CI8, whose used-entry scan reads every texel byte once more.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <xxhash.h>

#include "vessik/catalog/texture_hash.hpp"

namespace {

using vessik::catalog::Tile;

struct Fixture {
    uint8_t tmem[4096];
    Fixture() {
        uint32_t x = 12345;
        for (uint8_t& b : tmem) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            b = uint8_t(x);
        }
    }
};

Tile tile(uint8_t format, uint8_t size, uint16_t line) {
    Tile t;
    t.format = format;
    t.size = size;
    t.line = line;
    return t;
}

void BM_TextureHashRGBA16(benchmark::State& state) {
    Fixture f;
    Tile t = tile(0, 2, 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vessik::catalog::texture_hash(f.tmem, t, 32, 32, 0, 5));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048);
}
BENCHMARK(BM_TextureHashRGBA16);

void BM_TextureHashRGBA16Reference(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(XXH3_64bits(f.tmem, 2048 + 12));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048);
}
BENCHMARK(BM_TextureHashRGBA16Reference);

// CI8 texels take every value, so the whole 2048-byte palette is hashed.
void BM_TextureHashCI8Palette(benchmark::State& state) {
    Fixture f;
    Tile t = tile(2, 1, 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vessik::catalog::texture_hash(f.tmem, t, 32, 32, 0x8000, 5));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (1024 + 2048));
}
BENCHMARK(BM_TextureHashCI8Palette);

void BM_TextureHashCI8PaletteReference(benchmark::State& state) {
    Fixture f;
    std::vector<uint8_t> bytes(f.tmem, f.tmem + 1024);
    bytes.insert(bytes.end(), f.tmem + 2048, f.tmem + 4096);
    for (auto _ : state) {
        benchmark::DoNotOptimize(XXH3_64bits(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (1024 + 2048));
}
BENCHMARK(BM_TextureHashCI8PaletteReference);

} // namespace

BENCHMARK_MAIN();
