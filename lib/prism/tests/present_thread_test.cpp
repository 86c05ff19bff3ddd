#include "prism/present_thread.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "keel/keel.hpp"
#include "keel/memory_framebuffer.hpp"
#include "keel/vulkan_diagnostics.hpp"
#include "prism/interpreter/interpreter.hpp"

namespace Prism {
namespace {

using namespace std::chrono_literals;

// What the UI's hooks saw. Written on the present thread; read by the test after waitForFrames
// or the thread's end, which order the two.
struct HookLog {
    int inits = 0;
    int deinits = 0;
    int draws = 0;
    bool initHadDevice = false;
    bool drawHadList = false;
    uint32_t width = 0, height = 0;
    bool throwInDraw = false;
};
HookLog g_log;

void initHook(keel::RenderInterface* renderInterface, keel::RenderDevice* device) {
    g_log.inits++;
    g_log.initHadDevice = renderInterface != nullptr && device != nullptr;
}

// Paints the top-left quarter of the target white: on the CPU into the memory framebuffer,
// on the GPU as a clear of that rectangle.
void drawHook(keel::RenderCommandList* list, keel::RenderFramebuffer* framebuffer) {
    g_log.draws++;
    g_log.drawHadList = list != nullptr;
    g_log.width = framebuffer->getWidth();
    g_log.height = framebuffer->getHeight();
    if (g_log.throwInDraw) {
        throw std::bad_function_call();
    }
    const uint32_t w = g_log.width / 2, h = g_log.height / 2;
    if (list == nullptr) {
        auto& memory = static_cast<keel::MemoryFramebuffer&>(*framebuffer);
        for (uint32_t y = 0; y < h; y++) {
            for (uint32_t x = 0; x < w; x++) {
                std::fill_n(memory.pixels().begin() + (size_t(y) * g_log.width + x) * 4, 4, uint8_t(255));
            }
        }
    } else {
        const keel::RenderRect rect{0, 0, int32_t(w), int32_t(h)};
        list->clearColor(0, {1.0f, 1.0f, 1.0f, 1.0f}, &rect, 1);
    }
}

void deinitHook() { g_log.deinits++; }

class PresentThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = {};
        setRenderHooks(initHook, drawHook, deinitHook);
    }
    void TearDown() override { setRenderHooks(nullptr, nullptr, nullptr); }

    // White in the top-left quarter, opaque black elsewhere.
    static void expectQuarterPicture(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height) {
        ASSERT_EQ(pixels.size(), size_t(width) * height * 4);
        for (uint32_t y = 0; y < height; y++) {
            for (uint32_t x = 0; x < width; x++) {
                const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
                const uint8_t c = (x < width / 2 && y < height / 2) ? 255 : 0;
                ASSERT_EQ(p[0], c) << x << "," << y;
                ASSERT_EQ(p[1], c) << x << "," << y;
                ASSERT_EQ(p[2], c) << x << "," << y;
                ASSERT_EQ(p[3], 255) << x << "," << y;
            }
        }
    }
};

TEST_F(PresentThreadTest, SoftwareFramesCallTheHooksWithAMemoryTarget) {
    {
        PresentThread present({nullptr, true, 64, 48});
        EXPECT_FALSE(present.hasDevice());
        EXPECT_EQ(g_log.inits, 1);
        EXPECT_FALSE(g_log.initHadDevice);
        ASSERT_TRUE(present.waitForFrames(3, 20s));
        uint32_t width = 0, height = 0;
        auto pixels = present.captureFrame(width, height, 20s);
        EXPECT_EQ(width, 64u);
        EXPECT_EQ(height, 48u);
        expectQuarterPicture(pixels, width, height);
        EXPECT_FALSE(g_log.drawHadList);
    }
    EXPECT_GE(g_log.draws, 3);
    EXPECT_EQ(g_log.deinits, 1);
}

// A UI frame that throws is reported with one line; frames go on.
TEST_F(PresentThreadTest, AFailingUiFrameIsReportedAndFramesGoOn) {
    g_log.throwInDraw = true;
    testing::internal::CaptureStderr();
    {
        PresentThread present({nullptr, true, 8, 8});
        ASSERT_TRUE(present.waitForFrames(3, 20s));
    }
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("[prism] the UI's frame stopped early: bad_function_call"), std::string::npos) << output;
    EXPECT_EQ(g_log.deinits, 1);
}

// Without hooks the thread still presents (the program before the UI is installed).
TEST_F(PresentThreadTest, RunsWithoutHooks) {
    setRenderHooks(nullptr, nullptr, nullptr);
    PresentThread present({nullptr, true, 8, 8});
    EXPECT_TRUE(present.waitForFrames(2, 20s));
    EXPECT_EQ(g_log.inits + g_log.draws, 0);
}

TEST_F(PresentThreadTest, DeviceFramesDrawOffscreenWithoutAWindow) {
    setenv("VESSIK_VULKAN_VALIDATION", "1", 0);
    if (keel::makeVulkanBackend() == nullptr) GTEST_SKIP() << "no Vulkan";
    const uint32_t errorsBefore = keel::vulkanValidationErrorCount();
    {
        PresentThread present({nullptr, false, 64, 48});
        if (!present.hasDevice()) GTEST_SKIP() << "no Vulkan device";
        EXPECT_TRUE(g_log.initHadDevice);
        ASSERT_TRUE(present.waitForFrames(2, 20s));
        uint32_t width = 0, height = 0;
        auto pixels = present.captureFrame(width, height, 20s);
        EXPECT_EQ(width, 64u);
        EXPECT_EQ(height, 48u);
        expectQuarterPicture(pixels, width, height);
        EXPECT_TRUE(g_log.drawHadList);
        EXPECT_EQ(g_log.width, 64u);
    }
    EXPECT_EQ(g_log.deinits, 1);
    EXPECT_EQ(keel::vulkanValidationErrorCount(), errorsBefore) << "validation errors (see stderr)";
}

} // namespace
} // namespace Prism
