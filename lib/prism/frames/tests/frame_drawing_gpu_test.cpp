// Synthetic frames through the interpreter and the workload thread's frame renderer (uploads,
// targets, vertex passes, the pair recorder and its playback, the texture and shader caches) on
// lavapipe, read back from the colour image's render target; and the interpreter's own
// render-to-RAM, read back from game memory.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "prism/frames/ram_pair_renderer.hpp"
#include "prism/frames/workload_frame_renderer.hpp"
#include "prism/frames/workload_threads.hpp"
#include "prism/framebuffers/framebuffer_storage.hpp"
#include "prism/framebuffers/render_target.hpp"
#include "prism/gbi_encoding.hpp"
#include "prism/shaders/raster_shader_cache.hpp"
#include "prism/shaders/target_interfaces.hpp"
#include "prism/shaders/ubershader.hpp"
#include "prism/textures/texture_cache.hpp"
#include "raster/rdp_model.hpp"
#include "support/frames_gpu_test.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using gbi::f3dex2::G_SHADE;
using testing::ListWriter;
using gbi::f3dex2::G_ZBUFFER;
constexpr uint32_t kColorImage = 0x100000, kDepthImage = 0x140000, kVertices = 0x20000, kMatrices = 0x30000;
constexpr uint32_t kViewport = 0x8000;
constexpr uint64_t kShadeCombine = 0xFFFE793CFCFFFFFFull; // shade colour in both cycles
constexpr uint32_t kWidth = 320, kHeight = 240;

// Runs f with an environment variable set, then puts the variable back as it was.
template <class F>
void withEnvironment(const char* name, const char* value, F&& f) {
    const char* before = std::getenv(name);
    const std::optional<std::string> saved = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    setenv(name, value, 1);
    f();
    if (saved) {
        setenv(name, saved->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

class FrameDrawingGpuTest : public test::FramesGpuTest {
protected:
    static void SetUpTestSuite() {
        // Four rasterizer threads on lavapipe, whatever the machine has (a test below draws with one).
        withEnvironment("LP_NUM_THREADS", "4", [] { FramesGpuTest::SetUpTestSuite(); });
        if (context == nullptr) return;
        // Specialised shaders for the frames' draws, and the ubershader they start with.
        shaderCache = std::make_unique<RasterShaderCache>(2, 2);
        shaderCache->setup(context->device.get(), keel::RenderShaderFormat::SPIRV, *pipelines, {});
        shaderCache->waitForUbershader();
    }
    static void TearDownTestSuite() {
        shaderCache.reset();
        FramesGpuTest::TearDownTestSuite();
    }
    void SetUp() override {
        FramesGpuTest::SetUp();
        if (context == nullptr) return;
        direct = std::make_unique<RenderWorker>(&device(), "Texture Direct", keel::RenderCommandListType::DIRECT);
        copy = std::make_unique<RenderWorker>(&device(), "Texture Copy", keel::RenderCommandListType::COPY);
        textureCache = std::make_unique<TextureCache>(direct.get(), copy.get(), 1, pipelines.get());
        h.state.textureCache = textureCache.get();
        h.state.shaderCache = shaderCache.get();
        h.state.emulatorConfiguration.renderToRAM = false;
        shared.multisampling = {};
        beginScene();
    }
    // A task whose transforms map model units to screen pixels, drawing into the colour image.
    void beginScene() {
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
        h.memory.viewport(kViewport, 640, 480, 511, 640, 480, 511);
        h.rsp().setViewport(kViewport);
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
        finishFrame();
        return draw(configuration, false);
    }
    // The end of frame, with the textures it queued in the cache and the shaders it asked for built.
    void finishFrame() {
        h.state.endFrame();
        collectFrame();
    }
    // After a frame the list ended itself (its full sync).
    void collectFrame() {
        textureCache->waitForUploadQueue();
        shaderCache->waitUntilIdle();
        workload = h.state.submittedWorkload();
    }
    WorkloadRendererSetup rendererSetup() {
        WorkloadRendererSetup setup{&device(), pipelines.get(), &shared, shaderCache.get(), nullptr, storagePool};
        setup.textureCache = textureCache.get();
        return setup;
    }
    // Draws the collected frame on new targets with a new renderer.
    std::vector<uint32_t> draw(const WorkloadConfiguration& configuration, bool ubershadersOnly) {
        renderer.reset();
        shared.renderTargetManager.destroyAll();
        shared.framebufferStorage.clear();
        renderer = std::make_unique<WorkloadFrameRenderer>(rendererSetup());
        DisplayFrameParams params;
        params.workload = &workload;
        params.configuration = &configuration;
        params.ubershadersOnly = ubershadersOnly;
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
        textureCache.reset();
        copy.reset();
        direct.reset();
        shared.renderTargetManager.destroyAll();
        shared.framebufferStorage.clear();
        FramesGpuTest::TearDown();
    }
    static uint32_t at(const std::vector<uint32_t>& texels, int x, int y) { return texels[y * kWidth + x]; }

    static inline std::unique_ptr<RasterShaderCache> shaderCache;
    std::unique_ptr<RenderWorker> direct, copy;
    std::unique_ptr<TextureCache> textureCache;
    FramebufferStorage* storagePool = nullptr; // decoded game pixels; none: rows count as loaded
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
    finishFrame();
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
        WorkloadFrameRenderer frameRenderer(rendererSetup());
        WorkloadThreads threads(queue);
        WorkloadSetup setup;
        setup.device = &device();
        setup.worker = worker.get();
        setup.presentQueue = &present;
        setup.shared = &shared;
        setup.pipelines = pipelines.get();
        setup.renderer = &frameRenderer;
        setup.textureCache = textureCache.get();
        ::testing::internal::CaptureStderr();
        threads.setup(setup);
        ::testing::internal::GetCapturedStderr();
        Workload& slot = queue.slot(queue.writeIndex());
        slot = workload;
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

// The rows of the colour image that the frame's pair uses (down to the lowest it draws) come into
// its target from the frame's copy of game memory before it draws; afterwards they count as
// loaded.
TEST_F(FrameDrawingGpuTest, RowsComeFromTheFramesCopyOfGameMemory) {
    constexpr uint16_t kMemoryGreen = 0x07C1; // RGBA5551: green, opaque
    for (uint32_t i = 0; i < kWidth * kHeight; i++) h.memory.half(kColorImage + 2 * i, kMemoryGreen);
    triangle(0, {-100, -80, 100, -80, 0, 90}, 0, kRed, false);
    finishFrame();
    workload.rdramSnapshots.append(0, kColorImage, h.memory.data() + kColorImage, kWidth * kHeight * 2);
    FramebufferStorage pool;
    storagePool = &pool;
    const std::vector<uint32_t> texels = draw({}, false);
    EXPECT_EQ(at(texels, 160, 130), kOpaqueRed);
    EXPECT_EQ(at(texels, 5, 5), kOpaqueGreen);
    EXPECT_EQ(at(texels, 315, 190), kOpaqueGreen); // rows down to the lowest drawn one (199)
    const Framebuffer* color = shared.framebufferManager.findFramebuffer(kColorImage);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->loadedRows, color->height);
    renderer.reset();
    shared.renderTargetManager.destroyAll();
    shared.framebufferStorage.clear();
    storagePool = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Golden pictures: synthetic F3DEX2 display lists run through the interpreter, the texture and
// shader caches and the frame renderer, compared with the pictures under tests/golden/ (every
// channel within 2/255 on at least 99.5 % of the pixels and within 8/255 on the rest, the edges),
// and at interior points with the CPU model of the display processor.

namespace e = gbi::encode;
namespace g = gbi;
constexpr uint32_t kList = 0x1000, kTexture = 0x80000, kPalette = 0x81000, kLights = 0x82000;
constexpr uint32_t kQuadVertices = kVertices + 0x400; // apart from the other frames' vertices
constexpr g::Command kTexel0 = e::combine(0xFFFFFF, 0xFFFCF279); // colour and alpha: texel 0
constexpr g::Command kShade = e::combine(0xFFFFFF, 0xFFFE793C);   // colour and alpha: shade
constexpr uint32_t kOneCycle = 0, kCopy = 2u << 20, kFill = 3u << 20, kTlutRgba16 = 2u << 14;

uint16_t rgba5551(uint32_t r, uint32_t g, uint32_t b) { return uint16_t(r << 11 | g << 6 | b << 1 | 1); }
uint32_t rgba8Of5551(uint16_t c) {
    auto widen = [](uint32_t v) { return (v << 3) | (v >> 2); };
    return widen((c >> 11) & 31) | widen((c >> 6) & 31) << 8 | widen((c >> 1) & 31) << 16 | (c & 1 ? 0xFF000000u : 0);
}

// A texture rectangle in the F3DEX2 form, with its two half commands (coordinates in quarter
// pixels, s and t in 10.5, the steps in 5.10).
void texrect(ListWriter& list, int ulx, int uly, int lrx, int lry, int tile, int s, int t, int dsdx, int dtdy) {
    list << g::command(g::rdp::TEXRECT, (uint32_t(lrx) << 12) | uint32_t(lry),
                       (uint32_t(tile) << 24) | (uint32_t(ulx) << 12) | uint32_t(uly))
         << e::f3dex2::rdpHalf1((uint32_t(s) << 16) | uint32_t(t))
         << e::f3dex2::rdpHalf2((uint32_t(dsdx) << 16) | uint32_t(dtdy));
}

// The camera of every frame (the matrices and viewport SetUp wrote), the depth image and the
// scissor.
void prologue(ListWriter& list) {
    list << e::f3dex2::mtx(kMatrices, g::f3dex2::MTX_PROJECTION | g::f3dex2::MTX_LOAD)
         << e::f3dex2::mtx(kMatrices + 0x40, g::f3dex2::MTX_LOAD) << e::f3dex2::moveMem(g::f3dex2::MV_VIEWPORT, 0, kViewport)
         << g::command(g::rdp::SETZIMG, 0, kDepthImage) << e::scissor(0, 0, 0, kWidth * 4, kHeight * 4);
}

void fillScreen(ListWriter& list, uint32_t image, uint16_t color) {
    list << e::image(g::rdp::SETCIMG, 0, 2, kWidth, image) << e::f3dex2::rdpSetOtherMode(kFill, 0)
         << g::command(g::rdp::SETFILLCOLOR, 0, uint32_t(color) << 16 | color)
         << g::command(g::rdp::FILLRECT, ((kWidth - 1) << 14) | ((kHeight - 1) << 2), 0) << g::command(g::rdp::RDPPIPESYNC);
}

// A point of a frame whose colour the CPU model gives: the draw's combiner and blender words with
// the inputs the point sees.
struct ModelPoint {
    int x, y;
    uint64_t combine;
    uint32_t otherModeHigh, otherModeLow;
    test::CombinerState inputs;
};

struct GoldenFrame {
    const char* name;
    void (*build)(testing::Harness& h, ListWriter& list, std::vector<ModelPoint>& points);
    float scale = 1.0f;
};

test::Color color8(uint32_t rgba) { return test::unpackColor(rgba); }

// A fill clear, then a triangle shaded from red, green and blue corners, and a flat one.
void shadedTriangle(testing::Harness& h, ListWriter& list, std::vector<ModelPoint>& points) {
    fillScreen(list, kColorImage, rgba5551(0, 0, 12));
    h.memory.vertex(kVertices + 0, -120, -90, 0, 0, 0, 0xFF0000FFu);
    h.memory.vertex(kVertices + 16, 40, -90, 0, 0, 0, 0x00FF00FFu);
    h.memory.vertex(kVertices + 32, -40, 100, 0, 0, 0, 0x0000FFFFu);
    h.memory.vertex(kVertices + 48, 60, -40, 0, 0, 0, 0xE0C020FFu);
    h.memory.vertex(kVertices + 64, 150, -40, 0, 0, 0, 0xE0C020FFu);
    h.memory.vertex(kVertices + 80, 105, 60, 0, 0, 0, 0xE0C020FFu);
    list << e::f3dex2::rdpSetOtherMode(kOneCycle, 0) << kShade
         << e::f3dex2::geometryMode(0, g::f3dex2::G_SHADE | g::f3dex2::G_SHADING_SMOOTH)
         << e::f3dex2::vtx(kVertices, 6, 0) << e::f3dex2::tri2(0, 1, 2, 3, 4, 5);
    test::CombinerState flat;
    flat.shade = color8(0xFF20C0E0u);
    points.push_back({265, 110, kShade.w0 | uint64_t(kShade.w1) << 32, 0, 0, flat});
}

// A 32 x 32 RGBA16 texture loaded by one LOADBLOCK and drawn, point-sampled, on a quad twice its
// size.
uint16_t textureTexel(uint32_t x, uint32_t y) { return rgba5551(x, y, (x ^ y) & 31); }
void texturedQuad(testing::Harness& h, ListWriter& list, std::vector<ModelPoint>& points) {
    for (uint32_t y = 0; y < 32; y++) {
        for (uint32_t x = 0; x < 32; x++) {
            h.memory.half(kTexture + (y * 32 + x) * 2, textureTexel(x, y));
        }
    }
    // Model y grows upwards; t grows downwards on the screen.
    h.memory.vertex(kQuadVertices + 0, -32, 32, 0, 0, 0);
    h.memory.vertex(kQuadVertices + 16, 32, 32, 0, 32 << 5, 0);
    h.memory.vertex(kQuadVertices + 32, 32, -32, 0, 32 << 5, 32 << 5);
    h.memory.vertex(kQuadVertices + 48, -32, -32, 0, 0, 32 << 5);
    list << e::f3dex2::rdpSetOtherMode(kOneCycle, 0) << kTexel0
         << e::image(g::rdp::SETTIMG, 0, 2, 1, kTexture) << e::setTile(7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0)
         << e::tileSize(g::rdp::LOADBLOCK, 7, 0, 0, 32 * 32 - 1, 256) << g::command(g::rdp::RDPPIPESYNC)
         << e::setTile(0, 0, 2, 8, 0, 0, 0, 5, 0, 0, 5, 0) << e::tileSize(g::rdp::SETTILESIZE, 0, 0, 0, 31 * 4, 31 * 4)
         << e::f3dex2::texture(0xFFFF, 0xFFFF, 0, 0, 1) << e::f3dex2::geometryMode(0, g::f3dex2::G_SHADE)
         << e::f3dex2::vtx(kQuadVertices, 4, 0) << e::f3dex2::tri2(0, 1, 2, 0, 2, 3);
    // Screen pixel (128 + 2 x + 1, 88 + 2 y + 1) samples texel (x, y).
    for (auto [x, y] : {std::pair{5u, 3u}, {20u, 11u}, {30u, 28u}}) {
        test::CombinerState inputs;
        inputs.texel0 = color8(rgba8Of5551(textureTexel(x, y)));
        points.push_back({int(128 + 2 * x + 1), int(88 + 2 * y + 1), kTexel0.w0 | uint64_t(kTexel0.w1) << 32, 0, 0,
                          inputs});
    }
}

void loadBlockQuad(testing::Harness& h, ListWriter& list, std::vector<ModelPoint>& points) {
    fillScreen(list, kColorImage, rgba5551(4, 4, 4));
    texturedQuad(h, list, points);
}

// Two depth-tested triangles crossing: the nearer colour wins wherever they overlap.
void depthTriangles(testing::Harness& h, ListWriter& list, std::vector<ModelPoint>& points) {
    fillScreen(list, kDepthImage, 0xFFFC); // the game clears depth as a colour image
    fillScreen(list, kColorImage, rgba5551(2, 2, 8));
    h.memory.vertex(kVertices + 0, -100, -80, -50, 0, 0, 0xD02020FFu);
    h.memory.vertex(kVertices + 16, 60, -80, -50, 0, 0, 0xD02020FFu);
    h.memory.vertex(kVertices + 32, -20, 90, 50, 0, 0, 0xD02020FFu); // leans back
    h.memory.vertex(kVertices + 48, -60, -80, 0, 0, 0, 0x20D020FFu);
    h.memory.vertex(kVertices + 64, 100, -80, 0, 0, 0, 0x20D020FFu);
    h.memory.vertex(kVertices + 80, 20, 90, 0, 0, 0, 0x20D020FFu);
    list << e::f3dex2::rdpSetOtherMode(kOneCycle, 0x30) << kShade
         << e::f3dex2::geometryMode(0, g::f3dex2::G_SHADE | g::f3dex2::G_ZBUFFER) << e::f3dex2::vtx(kVertices, 6, 0)
         << e::f3dex2::tri1(3, 4, 5) << e::f3dex2::tri1(0, 1, 2);
    const uint64_t shade = kShade.w0 | uint64_t(kShade.w1) << 32;
    test::CombinerState red, green;
    red.shade = color8(0xFF2020D0u);
    green.shade = color8(0xFF20D020u);
    points.push_back({160, 190, shade, 0, 0x30, red});   // overlap, low: red is nearer there
    points.push_back({160, 90, shade, 0, 0x30, green});  // overlap, higher: red leans behind
    points.push_back({235, 190, shade, 0, 0x30, green}); // green alone
}

// A CI4 texture with a 16-colour RGBA16 palette, copied by COPY-mode texture rectangles.
void copyCi4Rectangle(testing::Harness& h, ListWriter& list, std::vector<ModelPoint>& points) {
    fillScreen(list, kColorImage, rgba5551(8, 8, 8));
    uint16_t palette[16];
    for (uint32_t i = 0; i < 16; i++) {
        palette[i] = rgba5551(i * 2, 31 - i * 2, (i * 7) & 31);
        h.memory.half(kPalette + 2 * i, palette[i]);
    }
    // 32 x 16 texels, two a byte (the first in the high nibble).
    auto index = [](uint32_t x, uint32_t y) { return (x / 4 + y / 2 * 3) & 15; };
    for (uint32_t y = 0; y < 16; y++) {
        for (uint32_t x = 0; x < 32; x += 2) {
            h.memory.byte(kTexture + y * 16 + x / 2, uint8_t(index(x, y) << 4 | index(x + 1, y)));
        }
    }
    list << e::image(g::rdp::SETTIMG, 0, 2, 1, kPalette) << e::setTile(7, 0, 0, 0, 256, 0, 0, 0, 0, 0, 0, 0)
         << e::tileSize(g::rdp::LOADTLUT, 7, 0, 0, 15 * 4, 0) << g::command(g::rdp::RDPPIPESYNC)
         << e::f3dex2::rdpSetOtherMode(kCopy | kTlutRgba16, 0) << e::image(g::rdp::SETTIMG, 0, 2, 1, kTexture)
         << e::setTile(7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0) << e::tileSize(g::rdp::LOADBLOCK, 7, 0, 0, 255, 1024)
         << g::command(g::rdp::RDPPIPESYNC) << e::setTile(0, 2, 0, 2, 0, 0, 0, 4, 0, 0, 5, 0)
         << e::tileSize(g::rdp::SETTILESIZE, 0, 0, 0, 31 * 4, 15 * 4);
    // COPY mode steps four texels a clock; the lower right edge is inclusive.
    texrect(list, 100 * 4, 100 * 4, 131 * 4, 115 * 4, 0, 0, 0, 0x1000, 0x400);
    texrect(list, 200 * 4, 60 * 4, 231 * 4, 75 * 4, 0, 0, 0, 0x1000, 0x400);
    for (auto [x, y] : {std::pair{3u, 1u}, {17u, 8u}, {30u, 14u}}) {
        test::CombinerState inputs;
        inputs.texel0 = color8(rgba8Of5551(palette[index(x, y)]));
        points.push_back({int(100 + x), int(100 + y), 0, kCopy | kTlutRgba16, 0, inputs});
        points.push_back({int(200 + x), int(60 + y), 0, kCopy | kTlutRgba16, 0, inputs});
    }
}

// Three quads lit by one directional light from the viewer and an ambient light: one faces the
// light, one is turned 45 degrees from it and one faces away (ambient alone).
void litGeometry(testing::Harness& h, ListWriter& list, std::vector<ModelPoint>& points) {
    fillScreen(list, kColorImage, rgba5551(0, 0, 0));
    h.memory.light(kLights, 0xC86432, 0, 0, 127);
    h.memory.light(kLights + 16, 0x202020, 0, 0, 0);
    const uint32_t normals[3] = {0x00007FFFu, 0x5A005AFFu, 0x000081FFu};
    for (uint32_t q = 0; q < 3; q++) {
        const int16_t left = int16_t(-150 + 100 * int(q)), right = int16_t(left + 80);
        h.memory.vertex(kVertices + 64 * q + 0, left, 40, 0, 0, 0, normals[q]);
        h.memory.vertex(kVertices + 64 * q + 16, right, 40, 0, 0, 0, normals[q]);
        h.memory.vertex(kVertices + 64 * q + 32, right, -40, 0, 0, 0, normals[q]);
        h.memory.vertex(kVertices + 64 * q + 48, left, -40, 0, 0, 0, normals[q]);
    }
    list << e::f3dex2::rdpSetOtherMode(kOneCycle, 0) << kShade
         << e::f3dex2::geometryMode(0, g::geometry::G_LIGHTING | g::f3dex2::G_SHADE | g::f3dex2::G_SHADING_SMOOTH)
         << e::f3dex2::light(0, kLights) << e::f3dex2::light(1, kLights + 16)
         << e::f3dex2::moveWord(g::moveword::NUMLIGHT, 0, 1 * 24) << e::f3dex2::vtx(kVertices, 12, 0)
         << e::f3dex2::tri2(0, 1, 2, 0, 2, 3) << e::f3dex2::tri2(4, 5, 6, 4, 6, 7) << e::f3dex2::tri2(8, 9, 10, 8, 10, 11);
    const float facing[3] = {1.0f, std::sqrt(0.5f), 0.0f};
    const float light[3] = {0xC8 / 255.0f, 0x64 / 255.0f, 0x32 / 255.0f}, ambient = 0x20 / 255.0f;
    for (uint32_t q = 0; q < 3; q++) {
        test::CombinerState inputs;
        for (int c = 0; c < 3; c++) inputs.shade[c] = std::min(ambient + light[c] * facing[q], 1.0f);
        inputs.shade[3] = 1.0f;
        points.push_back({int(160 - 150 + 100 * q + 40), 120, kShade.w0 | uint64_t(kShade.w1) << 32, 0, 0, inputs});
    }
}

const GoldenFrame kGoldenFrames[] = {
    {"fill_shaded_triangle", shadedTriangle},
    {"loadblock_textured_quad", loadBlockQuad},
    {"depth_tested_triangles", depthTriangles},
    {"copy_mode_ci4_rectangle", copyCi4Rectangle},
    {"lit_geometry", litGeometry},
    {"fill_shaded_triangle_scale2", shadedTriangle, 2.0f},
};

struct PictureDifference {
    uint32_t beyondTwo = 0;   // pixels with a channel more than 2/255 away
    uint32_t beyondEight = 0; // ... more than 8/255 away
};
PictureDifference compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    PictureDifference d;
    for (size_t i = 0; i < a.size(); i++) {
        uint32_t most = 0;
        for (int c = 0; c < 4; c++) {
            const int delta = std::abs(int((a[i] >> (8 * c)) & 0xFF) - int((b[i] >> (8 * c)) & 0xFF));
            most = std::max(most, uint32_t(delta));
        }
        d.beyondTwo += most > 2 ? 1 : 0;
        d.beyondEight += most > 8 ? 1 : 0;
    }
    return d;
}
::testing::AssertionResult withinTolerance(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected) {
    if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "the sizes differ";
    const PictureDifference d = compare(actual, expected);
    if (d.beyondEight == 0 && d.beyondTwo * 1000 <= actual.size() * 5) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << d.beyondTwo << " pixels beyond 2/255, " << d.beyondEight << " beyond 8/255";
}

// A picture of a scale-s target averaged down to the native 320 x 240.
std::vector<uint32_t> downsample(const std::vector<uint32_t>& texels, uint32_t s) {
    std::vector<uint32_t> out(kWidth * kHeight);
    for (uint32_t y = 0; y < kHeight; y++) {
        for (uint32_t x = 0; x < kWidth; x++) {
            uint32_t value = 0;
            for (int c = 0; c < 4; c++) {
                uint32_t sum = 0;
                for (uint32_t j = 0; j < s * s; j++) {
                    sum += (texels[(y * s + j / s) * kWidth * s + x * s + j % s] >> (8 * c)) & 0xFF;
                }
                value |= ((sum + s * s / 2) / (s * s)) << (8 * c);
            }
            out[y * kWidth + x] = value;
        }
    }
    return out;
}

std::filesystem::path goldenPath(const char* name) {
    return std::filesystem::path(PRISM_FRAMES_GOLDEN_DIR) / (std::string(name) + ".png");
}
std::optional<std::vector<uint32_t>> readPicture(const std::filesystem::path& path) {
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (pixels == nullptr) return std::nullopt;
    std::vector<uint32_t> texels(size_t(w) * size_t(h));
    std::memcpy(texels.data(), pixels, texels.size() * 4);
    stbi_image_free(pixels);
    if (uint32_t(w) != kWidth || uint32_t(h) != kHeight) return std::nullopt;
    return texels;
}
// The drawn picture beside the build's other outputs, to look at or to check in.
std::filesystem::path writeActual(const char* name, const std::vector<uint32_t>& texels) {
    const std::filesystem::path folder = std::filesystem::path(PRISM_FRAMES_ACTUAL_DIR);
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (std::string(name) + ".png");
    stbi_write_png(path.c_str(), int(kWidth), int(kHeight), 4, texels.data(), int(kWidth * 4));
    return path;
}

void PrintTo(const GoldenFrame& frame, std::ostream* out) { *out << frame.name; }

class FrameGoldenGpuTest : public FrameDrawingGpuTest, public ::testing::WithParamInterface<GoldenFrame> {};

// Each frame matches its golden picture, drawn with the specialised shaders and with the
// ubershader alone, and its interior points are the CPU model's colours.
TEST_P(FrameGoldenGpuTest, MatchesItsGoldenPicture) {
    const GoldenFrame& frame = GetParam();
    ListWriter list(h.memory, kList);
    std::vector<ModelPoint> points;
    prologue(list);
    frame.build(h, list, points);
    list << e::fullSync() << e::f3dex2::endDl();
    h.run(kList);
    collectFrame();
    WorkloadConfiguration configuration;
    configuration.resolutionScale[0] = configuration.resolutionScale[1] = frame.scale;
    const uint32_t s = uint32_t(frame.scale);
    const std::vector<uint32_t> picture = downsample(draw(configuration, false), s);
    const std::vector<uint32_t> ubershaded = downsample(draw(configuration, true), s);
    for (const ModelPoint& p : points) {
        const std::optional<test::Color> model =
            test::shadePixel(uint32_t(p.combine) & 0xFFFFFF, uint32_t(p.combine >> 32), p.otherModeLow, p.otherModeHigh,
                             p.inputs, {});
        ASSERT_TRUE(model.has_value());
        const uint32_t expected = test::packColor(*model), actual = picture[p.y * kWidth + p.x];
        for (int c = 0; c < 4; c++) {
            EXPECT_NEAR(int((actual >> (8 * c)) & 0xFF), int((expected >> (8 * c)) & 0xFF), 2)
                << "channel " << c << " at " << p.x << "," << p.y;
        }
    }
    const std::optional<std::vector<uint32_t>> golden = readPicture(goldenPath(frame.name));
    if (!golden) {
        FAIL() << "no golden picture " << goldenPath(frame.name) << "; this run drew " << writeActual(frame.name, picture);
    }
    const ::testing::AssertionResult matches = withinTolerance(picture, *golden);
    EXPECT_TRUE(matches) << "see " << writeActual(frame.name, picture);
    EXPECT_TRUE(withinTolerance(ubershaded, *golden)) << "ubershader alone";
}

// lavapipe's rasterizer thread count does not change a picture: a textured, depth-tested frame
// drawn on the suite's device (four threads) and on a device of its own with one thread are the
// same to the bit.
TEST_F(FrameDrawingGpuTest, RasterizerThreadCountsDrawTheSamePicture) {
    auto frame = [&] {
        ListWriter list(h.memory, kList);
        std::vector<ModelPoint> points;
        prologue(list);
        depthTriangles(h, list, points);
        texturedQuad(h, list, points);
        list << e::fullSync() << e::f3dex2::endDl();
        h.run(kList);
    };
    frame();
    collectFrame();
    const std::vector<uint32_t> four = draw({}, true);

    std::unique_ptr<keel::test::VulkanContext> single;
    withEnvironment("LP_NUM_THREADS", "1", [&] { single = keel::test::VulkanContext::create(true); });
    ASSERT_NE(single, nullptr);
    keel::RenderDevice* device = single->device.get();
    FixedPipelineSet singlePipelines(false, false);
    singlePipelines.buildCorePipelines(single->renderInterface.get(), device);
    Ubershader singleUbershader(device, keel::RenderShaderFormat::SPIRV, {}, singlePipelines, 2);
    singleUbershader.waitForPipelines();
    RenderWorker singleWorker(device, "Frames", keel::RenderCommandListType::DIRECT);
    RenderWorker singleDirect(device, "Texture Direct", keel::RenderCommandListType::DIRECT);
    RenderWorker singleCopy(device, "Texture Copy", keel::RenderCommandListType::COPY);
    std::vector<uint32_t> one;
    {
        TextureCache singleCache(&singleDirect, &singleCopy, 1, &singlePipelines);
        // The same frame once more, its textures queued in this device's cache.
        h.state.textureCache = &singleCache;
        h.state.textureHashes.knownHashes.clear();
        h.state.shaderCache = nullptr;
        h.beginTask(GBIFamily::F3DEX2);
        frame();
        singleCache.waitForUploadQueue();
        Workload singleWorkload = h.state.submittedWorkload();
        SharedRenderState singleShared;
        {
            WorkloadRendererSetup setup{device, &singlePipelines, &singleShared, nullptr, &singleUbershader, nullptr};
            setup.textureCache = &singleCache;
            WorkloadFrameRenderer singleRenderer(setup);
            WorkloadConfiguration configuration;
            DisplayFrameParams params;
            params.workload = &singleWorkload;
            params.configuration = &configuration;
            params.ubershadersOnly = true;
            singleRenderer.prepareFrame(singleWorker, params);
            {
                RenderWorkerExecution execution(&singleWorker);
                singleRenderer.recordFrame(singleWorker, params, nullptr);
            }
            RenderTarget& color = singleShared.renderTargetManager.get({kColorImage, kWidth, 2, RenderTargetColor});
            const std::vector<uint8_t> bytes =
                single->readback(*color.texture, colorTargetFormat(false), color.width, color.height);
            one.resize(bytes.size() / 4);
            std::memcpy(one.data(), bytes.data(), bytes.size());
        }
        singleShared.renderTargetManager.destroyAll();
        singleShared.framebufferStorage.clear();
        h.state.textureCache = nullptr;
    }
    ASSERT_EQ(one.size(), four.size());
    const PictureDifference d = compare(one, four);
    EXPECT_EQ(d.beyondTwo + d.beyondEight, 0u) << writeActual("threads_one", one) << " " << writeActual("threads_four", four);
    EXPECT_TRUE(one == four);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameGoldenGpuTest, ::testing::ValuesIn(kGoldenFrames),
                         [](const ::testing::TestParamInfo<GoldenFrame>& info) { return std::string(info.param.name); });

// Render-to-RAM: the end of frame draws the pairs itself at the game's resolution and writes what
// they drew back into game memory.
class RenderToRamGpuTest : public FrameDrawingGpuTest {
protected:
    void SetUp() override {
        FrameDrawingGpuTest::SetUp();
        if (context == nullptr) return;
        h.state.emulatorConfiguration.renderToRAM = true;
        h.state.emulatorConfiguration.postBlendNoise = false;
        RamPairRendererSetup setup;
        setup.device = &device();
        setup.worker = worker.get();
        setup.pipelines = pipelines.get();
        setup.framebuffers = &h.state.framebufferManager;
        setup.shaderCache = shaderCache.get();
        setup.textureCache = textureCache.get();
        ram = std::make_unique<RamPairRenderer>(setup);
        ram->configure(1);
        h.state.pairRenderer = ram.get();
    }
    void TearDown() override {
        ram.reset();
        FrameDrawingGpuTest::TearDown();
    }
    // A 16-bit pixel of game memory (halves sit at the address XOR 2).
    uint16_t pixel(uint32_t image, uint32_t width, uint32_t x, uint32_t y) {
        uint16_t v;
        std::memcpy(&v, h.memory.data() + ((image + 2 * (y * width + x)) ^ 2), 2);
        return v;
    }
    std::unique_ptr<RamPairRenderer> ram;
};

constexpr uint32_t kRed5551 = 0xF801, kDepthCleared = 0xFFFC;

// What the pairs drew comes back into the colour and depth images byte for byte; what no pair drew
// over keeps the bytes the game left there, and nothing past the drawn rows is touched. A pair that
// starts a framebuffer waits for the pairs before it; once none does, the frame is one batch.
TEST_F(RenderToRamGpuTest, WritesDrawnPixelsBackAndKeepsTheRest) {
    const auto pattern = [](uint32_t x, uint32_t y) { return uint16_t((x * 37 + y * 101) * 2 + 1); };
    for (uint32_t y = 0; y < kHeight + 1; y++) {
        for (uint32_t x = 0; x < kWidth; x++) h.memory.half(kColorImage + 2 * (y * kWidth + x), pattern(x, y));
    }
    const auto drawFrame = [&] {
        h.rdp().setColorImage(0, 2, kWidth, kDepthImage); // the game clears depth as a colour image
        fill(kDepthCleared);
        h.rdp().setColorImage(0, 2, kWidth, kColorImage);
        h.rdp().setOtherMode(3u << 20, 0);
        h.rdp().setFillColor(kBlue5551 << 16 | kBlue5551);
        h.rdp().fillRect(0, 0, (kWidth - 1) * 4, 99 * 4); // rows 0 to 99
        triangle(0, {-100, -80, 100, -80, 0, 90}, 0, kRed, true);
        h.state.endFrame();
    };
    drawFrame();
    EXPECT_EQ(ram->batchCount(), 2u); // both framebuffers are new
    beginScene();
    drawFrame();
    EXPECT_EQ(ram->batchCount(), 3u);

    EXPECT_EQ(pixel(kColorImage, kWidth, 160, 130), kRed5551);     // the triangle
    EXPECT_EQ(pixel(kColorImage, kWidth, 5, 5), kBlue5551);        // the fill
    EXPECT_EQ(pixel(kColorImage, kWidth, 20, 150), pattern(20, 150)); // neither
    uint32_t kept = 0, checked = 0;
    for (uint32_t y = 100; y < kHeight + 1; y++) {
        for (uint32_t x = 0; x < 40; x++, checked++) kept += pixel(kColorImage, kWidth, x, y) == pattern(x, y);
    }
    EXPECT_EQ(kept, checked); // the rows below the fill, left of the triangle, and the row past the image
    EXPECT_EQ(pixel(kDepthImage, kWidth, 5, 5), kDepthCleared);
    const uint16_t drawnDepth = pixel(kDepthImage, kWidth, 160, 130);
    EXPECT_LT(drawnDepth, kDepthCleared);
    EXPECT_NE(drawnDepth, 0);
}

// A pair that loads a texture from the image an earlier pair drew waits for that pair: it is drawn
// and written back first, so the later pair's load replays over what the GPU drew, as if the game's
// CPU had written those pixels.
TEST_F(RenderToRamGpuTest, LaterPairSamplesWhatAnEarlierPairDrew) {
    constexpr uint32_t kSource = 0x180000, kGreen5551 = 0x07C1;
    const auto drawFrame = [&](testing::Harness& harness, bool drawSource) {
        harness.rdp().setScissor(0, 0, 0, kWidth * 4, kHeight * 4);
        if (drawSource) {
            harness.rdp().setColorImage(0, 2, 32, kSource);
            harness.rdp().setOtherMode(3u << 20, 0);
            harness.rdp().setFillColor(kGreen5551 << 16 | kGreen5551);
            harness.rdp().fillRect(0, 0, 31 * 4, 31 * 4);
        }
        harness.rdp().setColorImage(0, 2, kWidth, kColorImage);
        harness.rdp().setCombine(0xFFFFFFull | uint64_t(0xFFFFFE7Fu) << 32); // texel 0
        harness.rdp().setOtherMode(0, 0);
        harness.rdp().setTextureImage(0, 2, 32, kSource);
        harness.rdp().setTile(7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        harness.rdp().loadBlock(7, 0, 0, 32 * 32 - 1, 256);
        harness.rdp().setTile(0, 0, 2, 8, 0, 0, 0, 0, 5, 5, 0, 0);
        harness.rdp().setTileSize(0, 0, 0, 31 * 4, 31 * 4);
        harness.rdp().textureRect(0, 0, 128, 128, 0, 0, 0, 0x400, 0x400, false);
        harness.state.endFrame();
        const std::vector<DrawCallTile>& tiles = harness.state.submittedWorkload().drawData.callTiles;
        const auto used = std::find_if(tiles.begin(), tiles.end(), [](const DrawCallTile& t) { return t.used != 0; });
        return used != tiles.end() ? used->texture : 0;
    };
    // What the texture would be had the game written the green pixels itself.
    testing::Harness reference;
    reference.state.emulatorConfiguration.renderToRAM = false;
    reference.beginTask(GBIFamily::F3DEX2);
    for (uint32_t i = 0; i < 32 * 32; i++) reference.memory.half(kSource + 2 * i, kGreen5551);
    const uint64_t written = drawFrame(reference, false);

    h.state.emulatorConfiguration.copyWithGPU = false;
    const uint64_t rendered = drawFrame(h, true);
    EXPECT_EQ(ram->batchCount(), 2u);
    EXPECT_EQ(pixel(kSource, 32, 31, 31), kGreen5551);
    EXPECT_NE(written, 0u);
    EXPECT_EQ(rendered, written);
}

// Pairs with one depth address share one depth target, grown to the larger of their colour sizes.
TEST_F(RenderToRamGpuTest, PairsSharingADepthImageShareOneGrownTarget) {
    constexpr uint32_t kSecondImage = 0x1C0000;
    h.rdp().setScissor(0, 0, 0, kWidth * 4, 100 * 4);
    triangle(0, {-100, 50, 100, 50, 0, 110}, 0, kRed, true); // rows 10 to 70
    h.rdp().setColorImage(0, 2, kWidth, kSecondImage);
    h.rdp().setScissor(0, 0, 0, kWidth * 4, kHeight * 4);
    triangle(3, {-100, -110, 100, -110, 0, 0}, 0, kRed, true); // rows 120 to 230
    h.state.endFrame();
    const Workload& w = h.state.submittedWorkload();
    ASSERT_EQ(w.fbPairCount, 2u);
    ASSERT_LT(w.fbPairs[0].drawColorRect.bottom(1), w.fbPairs[1].drawColorRect.bottom(1));
    RenderTargetManager& targets = ram->targets();
    EXPECT_EQ(targets.size(), 3u); // two colour targets, one depth target
    const Framebuffer* depth = h.state.framebufferManager.findFramebuffer(kDepthImage);
    ASSERT_NE(depth, nullptr);
    const RenderTarget& depthTarget = targets.get({kDepthImage, depth->width, 2, RenderTargetDepth});
    EXPECT_EQ(depthTarget.width, kWidth);
    EXPECT_EQ(depthTarget.height, uint32_t(w.fbPairs[1].drawColorRect.bottom(1)));
}

} // namespace
} // namespace Prism
