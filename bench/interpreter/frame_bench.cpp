// One synthetic game frame: 300 draws of about 2,000 triangles (a strip of 7 over 8 vertices a
// draw, under 30 matrices), 100 texture loads of 32 x 32 RGBA16 textures, 30 texture rectangles and two
// fill rectangles, ended by the full sync: interpreted and finished (tile hashes, render flags,
// workload) on the CPU. Reference: memcpy of the frame's input bytes (lists, vertices, matrices,
// textures). Target: at most 50x the reference; the counter "share_of_60hz_frame" is the time
// as a share of a 1/60 s frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "prism/gbi_encoding.hpp"
#include "prism/render/transform_math.hpp"
#include "support/interpreter_harness.hpp"

namespace {

using namespace Prism;
using testing::GameMemory;
using testing::Harness;
using testing::ListWriter;
namespace g = gbi;
namespace e = gbi::encode;
namespace f2 = gbi::encode::f3dex2;

constexpr uint32_t kList = 0x1000, kColorImage = 0x100000, kDepthImage = 0x140000, kViewport = 0x180000;
constexpr uint32_t kProjection = 0x180040, kMatrices = 0x181000, kVertices = 0x190000, kTextures = 0x200000;
constexpr uint32_t kDraws = 300, kLoads = 100, kMatrixCount = 30, kRects = 30, kVerticesPerDraw = 8;
constexpr uint32_t kTextureBytes = 32 * 32 * 2;

// Builds the frame into the harness's game memory; returns the bytes of input the frame reads.
size_t buildFrame(Harness& h) {
    GameMemory& m = h.memory;
    m.viewport(kViewport, 640, 480, 511, 640, 480, 511);
    m.fixedMatrix(kProjection, testing::perspectiveMatrix(1.0f, 4.0f / 3.0f, 10.0f, 5000.0f));
    for (uint32_t i = 0; i < kMatrixCount; i++) {
        m.fixedMatrix(kMatrices + i * 64, translationMatrix({float(i % 6) * 40 - 100, float(i / 6) * 30 - 60, -400}));
    }
    for (uint32_t d = 0; d < kDraws; d++) {
        for (uint32_t v = 0; v < kVerticesPerDraw; v++) {
            float a = float(v) * 0.4f + float(d);
            m.vertex(kVertices + (d * kVerticesPerDraw + v) * 16, int16_t(std::cos(a) * 20), int16_t(std::sin(a) * 20),
                     int16_t(v * 3), int16_t(v * 64), int16_t(v * 32), 0xFF8040FF);
        }
    }
    m.pattern(kTextures, kLoads * kTextureBytes, 3);

    ListWriter list(m, kList);
    list << e::image(g::rdp::SETCIMG, 0, 2, 320, kColorImage) << g::command(g::rdp::SETZIMG, 0, kDepthImage)
         << e::scissor(0, 0, 0, 320 * 4, 240 * 4) << f2::moveMem(g::f3dex2::MV_VIEWPORT, 0, kViewport)
         << f2::mtx(kProjection, g::f3dex2::MTX_PROJECTION | g::f3dex2::MTX_LOAD)
         << f2::geometryMode(0, g::f3dex2::G_ZBUFFER | g::f3dex2::G_SHADE | g::f3dex2::G_SHADING_SMOOTH)
         << f2::rdpSetOtherMode(0, 0x00552078) << e::combine(0xFFFFFF, 0xFFFFFE7F)
         << f2::texture(0x8000, 0x8000, 0, 0, 1) << e::setTile(0, 0, 2, 8, 0, 0, 0, 5, 0, 0, 5, 0)
         << e::tileSize(g::rdp::SETTILESIZE, 0, 0, 0, 31 * 4, 31 * 4);
    for (uint32_t d = 0; d < kDraws; d++) {
        if (d % 3 == 0) {
            list << e::image(g::rdp::SETTIMG, 0, 2, 1, kTextures + (d / 3) * kTextureBytes)
                 << e::setTile(7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0)
                 << e::tileSize(g::rdp::LOADBLOCK, 7, 0, 0, 1023, 256) << g::command(g::rdp::RDPPIPESYNC);
        }
        list << e::primColor(0, 0, 0xFF000000 | d) << f2::mtx(kMatrices + (d % kMatrixCount) * 64, g::f3dex2::MTX_LOAD)
             << f2::vtx(kVertices + d * kVerticesPerDraw * 16, kVerticesPerDraw, 0) << f2::tri2(0, 1, 2, 1, 3, 2)
             << f2::tri2(2, 3, 4, 3, 5, 4) << f2::tri2(4, 5, 6, 5, 7, 6) << f2::tri1(0, 2, 4);
    }
    list << f2::rdpSetOtherMode(3u << 20, 0) << g::command(g::rdp::SETFILLCOLOR, 0, 0x00010001)
         << g::command(g::rdp::FILLRECT, (100u << 14) | (100u << 2), (10u << 14) | (10u << 2))
         << g::command(g::rdp::FILLRECT, (300u << 14) | (220u << 2), (200u << 14) | (200u << 2))
         << f2::rdpSetOtherMode(0, 0);
    for (uint32_t r = 0; r < kRects; r++) {
        uint32_t x = 8 + (r % 10) * 30, y = 8 + (r / 10) * 40;
        list << g::command(g::rdp::TEXRECT, ((x + 16) << 14) | ((y + 16) << 2), (x << 14) | (y << 2))
             << f2::rdpHalf1(0) << f2::rdpHalf2(0x04000400);
    }
    list << e::fullSync() << f2::endDl();
    return (list.next() - kList) + kDraws * kVerticesPerDraw * 16 + kMatrixCount * 64 + 64 + kLoads * kTextureBytes;
}

struct Frame {
    Harness harness;
    size_t inputBytes;
    Frame() : inputBytes(buildFrame(harness)) {}
};

void BM_InterpretFrame(benchmark::State& state) {
    Frame frame;
    Harness& h = frame.harness;
    for (auto _ : state) {
        h.runTask(GBIFamily::F3DEX2, ListWriter(h.memory, kList));
        benchmark::DoNotOptimize(h.state.submittedWorkload().drawCallCount);
    }
    const Workload& w = h.state.submittedWorkload();
    state.counters["draws"] = double(w.drawCallCount);
    state.counters["triangles"] = double(w.drawData.faceIndices.size() / 3 + w.drawData.rawPositions.size() / 12);
    state.counters["loads"] = double(w.drawData.loadOperations.size());
    state.counters["share_of_60hz_frame"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.inputBytes));
}
BENCHMARK(BM_InterpretFrame)->Unit(benchmark::kMicrosecond);

void BM_InterpretFrameReference(benchmark::State& state) {
    Frame frame;
    std::vector<uint8_t> source(frame.inputBytes, 0x5A), destination(frame.inputBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.inputBytes));
}
BENCHMARK(BM_InterpretFrameReference)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
