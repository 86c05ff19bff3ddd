// The present thread on a real X11 window of a private Xvfb server: frames go through the
// window's swap chain and follow its size.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "keel/keel.hpp"
#include "keel/vulkan_diagnostics.hpp"
#include "prism/interpreter/interpreter.hpp"
#include "prism/present_thread.hpp"
#include "xvfb_server.hpp"

namespace Prism {
namespace {

using namespace std::chrono_literals;

std::atomic<uint32_t> g_width{0}, g_height{0};
std::atomic<int> g_draws{0};

void initHook(keel::RenderInterface*, keel::RenderDevice*) {}

void drawHook(keel::RenderCommandList* list, keel::RenderFramebuffer* framebuffer) {
    if (list != nullptr) g_draws++;
    g_width = framebuffer->getWidth();
    g_height = framebuffer->getHeight();
}

// The variables the test changes, put back afterwards so the other tests see what they saw.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) value_ = value;
    }
    ~SavedVariable() {
        if (value_) setenv(name_, value_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> value_;
};

TEST(PresentWindowTest, FramesFollowTheWindowsSwapChain) {
    SavedVariable display("DISPLAY"), driver("SDL_VIDEODRIVER");
    keel::test::XvfbServer server;
    if (!server.start()) GTEST_SKIP() << "Xvfb could not be started";
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("VESSIK_VULKAN_VALIDATION", "1", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("present", 0, 0, 320, 240, SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN);
    if (window == nullptr || keel::makeVulkanBackend() == nullptr) {
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no Vulkan window here";
    }
    const uint32_t errorsBefore = keel::vulkanValidationErrorCount();
    setRenderHooks(initHook, drawHook, nullptr);
    {
        PresentThread present({window, false, 64, 48});
        ASSERT_TRUE(present.hasDevice());
        ASSERT_TRUE(present.waitForFrames(3, 20s));
        EXPECT_GE(g_draws.load(), 1);
        EXPECT_EQ(g_width.load(), 320u);
        EXPECT_EQ(g_height.load(), 240u);
        uint32_t width = 1, height = 1;
        EXPECT_TRUE(present.captureFrame(width, height, 20s).empty());  // swap-chain images are not read
        EXPECT_EQ(width, 0u);

        SDL_SetWindowSize(window, 400, 300);
        SDL_PumpEvents();
        for (uint64_t n = present.framesPresented() + 1; n < 600 && g_width.load() != 400u; n++) {
            ASSERT_TRUE(present.waitForFrames(n, 20s));
        }
        EXPECT_EQ(g_width.load(), 400u);
        EXPECT_EQ(g_height.load(), 300u);
    }
    setRenderHooks(nullptr, nullptr, nullptr);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(keel::vulkanValidationErrorCount(), errorsBefore) << "validation errors (see stderr)";
}

} // namespace
} // namespace Prism
