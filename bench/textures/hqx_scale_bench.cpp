// The built-in scaler on a 64 x 64 texture padded by 8 texels (80 x 80, as the upscale worker
// feeds it), beside a nearest-neighbour enlargement by the same factor. Target: at least 0.01x
// the reference's throughput.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "vessik/upscale/hqx.hpp"
#include "vessik/upscale/scale_edges.hpp"

namespace {

using vessik::upscale::Image;

// Blobs of a few colours with hard edges, so the scaler finds edges of every kind.
Image padded_texture() {
    Image image{64, 64, std::vector<uint8_t>(64 * 64 * 4)};
    for (uint32_t y = 0; y < 64; y++) {
        for (uint32_t x = 0; x < 64; x++) {
            uint32_t v = ((x * x + y * 3 * y) / 97 + (x ^ y) / 16) % 4;
            uint8_t* p = &image.rgba[(y * 64 + x) * 4];
            p[0] = uint8_t(40 + v * 60), p[1] = uint8_t(200 - v * 45), p[2] = uint8_t(v * 80), p[3] = v == 3 ? 0 : 255;
        }
    }
    return vessik::upscale::pad_image(image, 8, vessik::upscale::kEdgeWrap, vessik::upscale::kEdgeWrap);
}

Image nearest(const Image& src, uint32_t f) {
    Image out{src.width * f, src.height * f, std::vector<uint8_t>(size_t(src.width) * src.height * f * f * 4)};
    uint8_t* dst = out.rgba.data();
    for (uint32_t y = 0; y < out.height; y++) {
        const uint8_t* row = &src.rgba[size_t(y / f) * src.width * 4];
        for (uint32_t x = 0; x < out.width; x++, dst += 4) {
            std::copy_n(row + (x / f) * 4, 4, dst);
        }
    }
    return out;
}

void run(benchmark::State& state, Image (*scale)(const Image&, uint32_t)) {
    const Image src = padded_texture();
    const uint32_t factor = uint32_t(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scale(src, factor));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * src.width * src.height);
}

void BM_HqxScale(benchmark::State& state) { run(state, vessik::upscale::hqx_scale); }
BENCHMARK(BM_HqxScale)->Arg(2)->Arg(4);

void BM_HqxScaleReference(benchmark::State& state) { run(state, nearest); }
BENCHMARK(BM_HqxScaleReference)->Arg(2)->Arg(4);

} // namespace

BENCHMARK_MAIN();
