// Synthetic frames through the interpreter, the frame uploads, the vertex passes, the pair recorder
// and its playback on lavapipe, read back from the pair's colour target.
#include <gtest/gtest.h>

#include <cstring>

#include "prism/frames/framebuffer_pass_recorder.hpp"
#include "prism/framebuffers/framebuffer_pair_storage.hpp"
#include "prism/framebuffers/render_target.hpp"
#include "prism/gbi_encoding.hpp"
#include "prism/shaders/target_interfaces.hpp"
#include "prism/shaders/ubershader.hpp"
#include "support/frames_gpu_test.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using gbi::f3dex2::G_SHADE;
using gbi::f3dex2::G_ZBUFFER;
constexpr uint32_t kColorImage = 0x100000, kDepthImage = 0x140000, kVertices = 0x20000, kMatrices = 0x30000;
constexpr uint64_t kShadeCombine = 0xFFFE793CFCFFFFFFull; // shade colour in both cycles
constexpr uint32_t kWidth = 320, kHeight = 240;

class FrameDrawingGpuTest : public test::FramesGpuTest {
protected:
    static void SetUpTestSuite() {
        FramesGpuTest::SetUpTestSuite();
        if (context == nullptr) return;
        ubershader = std::make_unique<Ubershader>(context->device.get(), keel::RenderShaderFormat::SPIRV,
                                                  keel::RenderMultisampling{}, *pipelines, 2);
        ubershader->waitForPipelines();
    }
    static void TearDownTestSuite() {
        ubershader.reset();
        FramesGpuTest::TearDownTestSuite();
    }
    void SetUp() override {
        FramesGpuTest::SetUp();
        if (context == nullptr) return;
        h.state.emulatorConfiguration.renderToRAM = false;
        h.beginTask(GBIFamily::F3DEX2);
        // Model coordinates are screen pixels from the centre: x right, y up.
        float4x4 toClip = float4x4::identity();
        toClip.m[0][0] = 1.0f / 160.0f;
        toClip.m[1][1] = 1.0f / 120.0f;
        toClip.m[2][2] = 1.0f / 100.0f;
        h.memory.fixedMatrix(kMatrices, toClip);
        h.rsp().matrix(kMatrices, gbi::f3dex2::MTX_PROJECTION | gbi::f3dex2::MTX_LOAD);
        h.memory.fixedMatrix(kMatrices + 0x40, float4x4::identity());
        h.rsp().matrix(kMatrices + 0x40, gbi::f3dex2::MTX_LOAD);
        h.memory.viewport(0x8000, 640, 480, 511, 640, 480, 511);
        h.rsp().setViewport(0x8000);
        h.rdp().setColorImage(0, 2, kWidth, kColorImage);
        h.rdp().setDepthImage(kDepthImage);
        h.rdp().setScissor(0, 0, 0, kWidth * 4, kHeight * 4);
    }

    void fill(uint32_t color5551) {
        h.rdp().setOtherMode(3u << 20, 0);
        h.rdp().setFillColor(color5551 << 16 | color5551);
        h.rdp().fillRect(0, 0, (kWidth - 1) * 4, (kHeight - 1) * 4);
    }
    // A flat-coloured triangle at depth z (model units), depth-tested and written when asked.
    void triangle(uint32_t first, const int16_t (&xy)[6], int16_t z, uint32_t rgba, bool depth) {
        h.rdp().setCombine(kShadeCombine);
        h.rsp().setOtherMode(0, depth ? 0x30 : 0);
        h.rsp().setGeometryMode(G_SHADE | (depth ? G_ZBUFFER : 0));
        for (uint32_t i = 0; i < 3; i++) {
            h.memory.vertex(kVertices + 16 * (first + i), xy[2 * i], xy[2 * i + 1], z, 0, 0, rgba);
        }
        h.rsp().loadVertices(kVertices + 16 * first, 3, 0);
        h.rsp().drawTriangle(0, 1, 2);
    }

    // Ends the frame and draws its first pair; returns the colour target's RGBA8 texels.
    std::vector<uint32_t> render() {
        h.state.endFrame();
        Workload w = h.state.submittedWorkload();
        w.updateCounts();
        prepareWorldTransforms(w.drawData);
        EXPECT_GE(w.fbPairCount, 1u);

        WorkloadBuffers buffers;
        buffers.ensureOutputBuffers(device(), w.drawData.vertexCount());
        RenderTarget color(kColorImage, RenderTargetColor, {}, false);
        RenderTarget depth(kDepthImage, RenderTargetDepth, {}, false);
        color.setupColor(worker.get(), kWidth, kHeight);
        depth.setupDepth(worker.get(), kWidth, kHeight);
        RenderFramebufferStorageCache storages;
        RenderFramebufferStorage& storage = storages.get(&device(), {}, &color, &depth);
        FramebufferPassRecorder recorder(&device(), pipelines.get());
        BufferUploadWorker upload(&device());

        std::vector<BufferUploadRequest> requests = drawDataUploadRequests(w, buffers);
        for (BufferUploadRequest& r : transformUploadRequests(w.drawData, buffers)) requests.push_back(std::move(r));
        upload.submit(worker.get(), requests);
        upload.wait(); // the pair's streams view the uploaded buffers

        recorder.resetFrame(false, 1.0f);
        FramebufferRecordParams params;
        params.worker = worker.get();
        params.storage = &storage;
        params.workload = &w;
        params.buffers = &buffers;
        params.fbWidth = params.outputWidth = kWidth;
        params.fbHeight = params.outputHeight = kHeight;
        params.ubershader = ubershader.get();
        recorder.recordFramebufferPair(params);
        recorder.uploadFrameBuffers(*worker, buffers);
        RSPProcessPass process(&device());
        buffers.clearOutputCursorsA();
        process.setup(w.drawData, buffers, 0.0f, 1.0f);
        {
            RenderWorkerExecution execution(worker.get());
            upload.recordBarriersBefore(worker.get());
            upload.recordCopies(worker.get());
            upload.recordBarriersAfter(worker.get());
            recorder.recordUploads(*worker);
            process.record(*worker->commandList, *pipelines, buffers);
            depth.clearDepthTarget(worker.get()); // a new depth image starts cleared
            recorder.playPair(*worker, 0);
            recorder.waitForUploads();
        }
        upload.stop();
        const std::vector<uint8_t> bytes =
            context->readback(*color.texture, colorTargetFormat(false), kWidth, kHeight);
        std::vector<uint32_t> texels(kWidth * kHeight);
        std::memcpy(texels.data(), bytes.data(), bytes.size());
        return texels;
    }
    static uint32_t at(const std::vector<uint32_t>& texels, int x, int y) { return texels[y * kWidth + x]; }

    static inline std::unique_ptr<Ubershader> ubershader;
    testing::Harness h;
};

constexpr uint32_t kBlue5551 = 0x003F, kOpaqueBlue = 0xFFFF0000u; // RGBA8 read as little-endian words
constexpr uint32_t kRed = 0xFF0000FFu, kOpaqueRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu, kOpaqueGreen = 0xFF00FF00u;

// A fill clears the frame; a shaded triangle covers its inside and leaves the rest.
TEST_F(FrameDrawingGpuTest, FillClearThenShadedTriangle) {
    fill(kBlue5551);
    triangle(0, {-100, -80, 100, -80, 0, 90}, 0, kRed, false);
    const std::vector<uint32_t> texels = render();
    EXPECT_EQ(at(texels, 160, 130), kOpaqueRed);  // inside (screen y grows down)
    EXPECT_EQ(at(texels, 5, 5), kOpaqueBlue);     // outside
    EXPECT_EQ(at(texels, 315, 235), kOpaqueBlue);
    EXPECT_EQ(at(texels, 160, 20), kOpaqueBlue);  // above the apex at row 30
}

// Two overlapping depth-tested triangles: the nearer wins where they overlap, whichever is drawn
// first.
TEST_F(FrameDrawingGpuTest, DepthTestedTrianglesKeepTheNearer) {
    fill(kBlue5551);
    triangle(0, {-100, -80, 60, -80, -20, 90}, -50, kRed, true); // nearer
    triangle(3, {-60, -80, 100, -80, 20, 90}, 50, kGreen, true); // farther, drawn after
    const std::vector<uint32_t> texels = render();
    EXPECT_EQ(at(texels, 160, 150), kOpaqueRed);  // overlap
    EXPECT_EQ(at(texels, 235, 190), kOpaqueGreen); // the farther one alone
    EXPECT_EQ(at(texels, 85, 190), kOpaqueRed);
    EXPECT_EQ(at(texels, 5, 5), kOpaqueBlue);
}

} // namespace
} // namespace Prism
