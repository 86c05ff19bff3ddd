// Presentation into a real X11 window on a private Xvfb server.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "keel/vulkan_diagnostics.hpp"
#include "vulkan/vulkan_swap_chain.hpp"
#include "vulkan_fixture.hpp"
#include "xvfb_server.hpp"

namespace keel {
namespace {

class VulkanSwapChainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<test::XvfbServer>();
        if (!server->start()) {
            server.reset();
            return;
        }
        setenv("DISPLAY", server->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            server.reset();
            return;
        }
        context = test::VulkanContext::create(true);
    }
    static void TearDownTestSuite() {
        context.reset();
        if (server != nullptr) {
            SDL_Quit();
        }
        server.reset();
    }

    void SetUp() override {
        if (server == nullptr) GTEST_SKIP() << "Xvfb could not be started";
        if (context == nullptr) GTEST_SKIP() << "no Vulkan device";
        window = SDL_CreateWindow("keel", 0, 0, 320, 240, SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        pump();
        errorsBefore = vulkanValidationErrorCount();
    }
    void TearDown() override {
        if (context != nullptr && server != nullptr) {
            EXPECT_EQ(vulkanValidationErrorCount(), errorsBefore) << "validation errors (see stderr)";
        }
        if (window != nullptr) SDL_DestroyWindow(window);
    }

    static void pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }

    // One frame: acquire, clear to a colour, present. The semaphore a present waits on is the
    // image's own: acquiring the image again is what shows that present has consumed it.
    void frame(RenderSwapChain& chain, RenderCommandSemaphore& acquired) {
        uint32_t index = 0;
        ASSERT_TRUE(chain.acquireTexture(&acquired, &index));
        ASSERT_LT(index, chain.getTextureCount());
        while (renderedSemaphores.size() <= index) {
            renderedSemaphores.push_back(context->device->createCommandSemaphore());
        }
        RenderCommandSemaphore& rendered = *renderedSemaphores[index];
        RenderTexture* texture = chain.getTexture(index);
        const RenderTexture* attachments[] = {texture};
        RenderFramebufferDesc desc;
        desc.colorAttachments = attachments;
        desc.colorAttachmentsCount = 1;
        auto framebuffer = context->device->createFramebuffer(desc);
        EXPECT_EQ(framebuffer->getWidth(), chain.getWidth());
        RenderCommandList& list = *context->commandList;
        list.begin();
        RenderTextureBarrier barrier{texture, RenderTextureLayout::COLOR_WRITE};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list.setFramebuffer(framebuffer.get());
        list.clearColor(0, {0.2f, 0.4f, 0.6f, 1.0f});
        barrier.layout = RenderTextureLayout::PRESENT;
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list.end();
        const RenderCommandList* lists[] = {&list};
        RenderCommandSemaphore* waits[] = {&acquired};
        RenderCommandSemaphore* signals[] = {&rendered};
        context->queue->executeCommandLists(lists, 1, waits, 1, signals, 1, context->fence.get());
        RenderCommandSemaphore* presentWaits[] = {&rendered};
        EXPECT_TRUE(chain.present(index, presentWaits, 1));
        chain.wait();
        context->queue->waitForCommandFence(context->fence.get());
    }

    static inline std::unique_ptr<test::XvfbServer> server;
    static inline std::unique_ptr<test::VulkanContext> context;
    SDL_Window* window = nullptr;
    uint32_t errorsBefore = 0;
    std::vector<std::unique_ptr<RenderCommandSemaphore>> renderedSemaphores;
};

TEST_F(VulkanSwapChainTest, PresentsResizesAndSwitchesPresentModes) {
    RenderSwapChainDesc desc;
    desc.window = window;
    desc.format = RenderFormat::B8G8R8A8_UNORM;
    desc.textureCount = 3;
    desc.maxFrameLatency = 2;
    auto chain = context->queue->createSwapChain(desc);
    auto acquired = context->device->createCommandSemaphore();
    EXPECT_EQ(chain->getWindow(), window);

    // No chain until the first resize.
    EXPECT_TRUE(chain->isEmpty());
    EXPECT_TRUE(chain->needsResize());
    ASSERT_TRUE(chain->resize());
    EXPECT_FALSE(chain->isEmpty());
    EXPECT_FALSE(chain->needsResize());
    EXPECT_EQ(chain->getWidth(), 320u);
    EXPECT_EQ(chain->getHeight(), 240u);
    EXPECT_GE(chain->getTextureCount(), 2u);
    EXPECT_TRUE(chain->isVsyncEnabled());
    EXPECT_EQ(chain->getRefreshRate(), 0u);  // no display timing here
    for (int i = 0; i < 3; i++) frame(*chain, *acquired);

    // The window grows: the chain notices and is rebuilt at the new size.
    SDL_SetWindowSize(window, 400, 300);
    pump();
    EXPECT_TRUE(chain->needsResize());
    ASSERT_TRUE(chain->resize());
    EXPECT_EQ(chain->getWidth(), 400u);
    EXPECT_EQ(chain->getHeight(), 300u);
    for (int i = 0; i < 2; i++) frame(*chain, *acquired);

    // Vsync off takes effect at the next resize, and only where immediate mode exists.
    auto* vulkan = static_cast<VulkanSwapChain*>(chain.get());
    chain->setVsyncEnabled(false);
    EXPECT_EQ(chain->needsResize(), vulkan->immediatePresentModeSupported);
    if (chain->needsResize()) {
        EXPECT_TRUE(chain->isVsyncEnabled());
        ASSERT_TRUE(chain->resize());
        EXPECT_FALSE(chain->isVsyncEnabled());
        frame(*chain, *acquired);
        chain->setVsyncEnabled(true);
        EXPECT_TRUE(chain->needsResize());
        ASSERT_TRUE(chain->resize());
    }
    EXPECT_TRUE(chain->isVsyncEnabled());
    frame(*chain, *acquired);
    // The chain goes first: it waits for its presents, which frees their semaphores.
    chain.reset();
    renderedSemaphores.clear();
}

TEST_F(VulkanSwapChainTest, WindowWithoutVulkanSupportLeavesTheChainEmpty) {
    SDL_Window* plain = SDL_CreateWindow("plain", 0, 0, 64, 64, 0);
    ASSERT_NE(plain, nullptr);
    RenderSwapChainDesc desc;
    desc.window = plain;
    testing::internal::CaptureStderr();
    auto chain = context->queue->createSwapChain(desc);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("SDL_Vulkan_CreateSurface failed"), std::string::npos) << output;
    EXPECT_TRUE(chain->isEmpty());
    EXPECT_FALSE(chain->resize());
    chain.reset();
    SDL_DestroyWindow(plain);
}

} // namespace
} // namespace keel
