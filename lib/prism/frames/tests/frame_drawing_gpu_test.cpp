// Synthetic frames through the interpreter and the workload thread's frame renderer (uploads,
// targets, vertex passes, the pair recorder and its playback) on lavapipe, read back from the
// colour image's render target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "prism/frames/workload_frame_renderer.hpp"
#include "prism/frames/workload_threads.hpp"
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
        shared.multisampling = {};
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

    // Ends the frame and draws it through the frame renderer, as the workload thread does; returns
    // the colour image's target as RGBA8 texels.
    std::vector<uint32_t> render(const WorkloadConfiguration& configuration = {}) {
        h.state.endFrame();
        workload = h.state.submittedWorkload();
        WorkloadRendererSetup setup{&device(), pipelines.get(), &shared, nullptr, ubershader.get(), nullptr};
        renderer = std::make_unique<WorkloadFrameRenderer>(setup);
        DisplayFrameParams params;
        params.workload = &workload;
        params.configuration = &configuration;
        renderer->prepareFrame(*worker, params);
        {
            RenderWorkerExecution execution(worker.get());
            renderer->recordFrame(*worker, params, nullptr);
        }
        return readTarget();
    }
    std::vector<uint32_t> readTarget() {
        RenderTarget& color = shared.renderTargetManager.get({kColorImage, kWidth, 2, RenderTargetColor});
        const std::vector<uint8_t> bytes =
            context->readback(*color.texture, colorTargetFormat(false), color.width, color.height);
        std::vector<uint32_t> texels(bytes.size() / 4);
        std::memcpy(texels.data(), bytes.data(), bytes.size());
        return texels;
    }
    void TearDown() override {
        renderer.reset();
        shared.renderTargetManager.destroyAll();
        shared.framebufferStorage.clear();
        FramesGpuTest::TearDown();
    }
    static uint32_t at(const std::vector<uint32_t>& texels, int x, int y) { return texels[y * kWidth + x]; }

    static inline std::unique_ptr<Ubershader> ubershader;
    testing::Harness h;
    Workload workload;
    SharedRenderState shared;
    std::unique_ptr<WorkloadFrameRenderer> renderer;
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
    h.rdp().setColorImage(0, 2, kWidth, kDepthImage); // the game clears depth as a colour image
    fill(0xFFFC);
    h.rdp().setColorImage(0, 2, kWidth, kColorImage);
    fill(kBlue5551);
    triangle(0, {-100, -80, 60, -80, -20, 90}, -50, kRed, true); // nearer
    triangle(3, {-60, -80, 100, -80, 20, 90}, 50, kGreen, true); // farther, drawn after
    const std::vector<uint32_t> texels = render();
    EXPECT_EQ(at(texels, 160, 150), kOpaqueRed);  // overlap
    EXPECT_EQ(at(texels, 235, 190), kOpaqueGreen); // the farther one alone
    EXPECT_EQ(at(texels, 85, 190), kOpaqueRed);
    EXPECT_EQ(at(texels, 5, 5), kOpaqueBlue);
    // The framebuffer records learn what the GPU drew into each image.
    const Framebuffer* color = shared.framebufferManager.findFramebuffer(kColorImage);
    const Framebuffer* depth = shared.framebufferManager.findFramebuffer(kDepthImage);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(color->lastDrawType, RenderTargetColor);
    EXPECT_EQ(depth->lastDrawType, RenderTargetDepth);
    EXPECT_EQ(depth->format, 5);
    EXPECT_TRUE(depth->usedAsDepth);
    EXPECT_FALSE(color->modifiedRect.isNull());
}

// The workload thread draws a published frame through the frame renderer; serial and pipelined
// frames give the same picture.
TEST_F(FrameDrawingGpuTest, SerialAndPipelinedThreadsDrawTheSamePicture) {
    fill(kBlue5551);
    triangle(0, {-100, -80, 100, -80, 0, 90}, 0, kRed, false);
    h.state.endFrame();
    const char* before = std::getenv("VESSIK_Prism_SERIAL");
    const std::string saved = before != nullptr ? before : "";
    std::vector<uint32_t> pictures[2];
    for (bool serial : {true, false}) {
        if (serial) {
            setenv("VESSIK_Prism_SERIAL", "", 1);
        } else {
            unsetenv("VESSIK_Prism_SERIAL");
        }
        WorkloadQueue queue;
        PresentQueue present;
        WorkloadFrameRenderer frameRenderer({&device(), pipelines.get(), &shared, nullptr, ubershader.get(), nullptr});
        WorkloadThreads threads(queue);
        WorkloadSetup setup;
        setup.device = &device();
        setup.worker = worker.get();
        setup.presentQueue = &present;
        setup.shared = &shared;
        setup.pipelines = pipelines.get();
        setup.renderer = &frameRenderer;
        ::testing::internal::CaptureStderr();
        threads.setup(setup);
        ::testing::internal::GetCapturedStderr();
        Workload& slot = queue.slot(queue.writeIndex());
        slot = h.state.submittedWorkload();
        slot.workloadId = 1;
        slot.gameRate = 20;
        queue.advanceWriteCursor();
        queue.waitForWorkload(1);
        queue.lockUnlock();
        threads.waitForCompletions();
        present.stop();
        threads.stop();
        pictures[serial ? 0 : 1] = readTarget();
        shared.renderTargetManager.destroyAll();
        shared.framebufferStorage.clear();
    }
    if (before != nullptr) {
        setenv("VESSIK_Prism_SERIAL", saved.c_str(), 1);
    } else {
        unsetenv("VESSIK_Prism_SERIAL");
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_NE(std::count(pictures[0].begin(), pictures[0].end(), kOpaqueRed), 0);
}

// A pair drawn down past one and a half VI heights (360 rows without a picture on the VI) is drawn
// at half the scale, never below 1.
TEST_F(FrameDrawingGpuTest, TallFramebuffersDrawAtHalfScale) {
    h.rdp().setScissor(0, 0, 0, kWidth * 4, 400 * 4);
    h.rdp().setOtherMode(3u << 20, 0);
    h.rdp().setFillColor(kBlue5551 << 16 | kBlue5551);
    h.rdp().fillRect(0, 0, (kWidth - 1) * 4, 399 * 4);
    WorkloadConfiguration scaled;
    scaled.resolutionScale[0] = scaled.resolutionScale[1] = 2.0f;
    render(scaled);
    const RenderTarget& color = shared.renderTargetManager.get({kColorImage, kWidth, 2, RenderTargetColor});
    EXPECT_EQ(color.resolutionScale[1], 1.0f);
    EXPECT_EQ(color.width, kWidth);
    EXPECT_EQ(color.height, 400u);
}

} // namespace
} // namespace Prism
