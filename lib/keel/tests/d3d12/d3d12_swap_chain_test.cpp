// A swap chain on a Wine window (under the run's Xvfb): frames presented, the window resized.
#include <gtest/gtest.h>

#include "d3d12_test_context.hpp"

namespace keel {
namespace {

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND createWindow(int width, int height) {
    static const ATOM windowClass = [] {
        WNDCLASSA desc{};
        desc.lpfnWndProc = windowProcedure;
        desc.hInstance = GetModuleHandleA(nullptr);
        desc.lpszClassName = "keel_d3d12_test";
        return RegisterClassA(&desc);
    }();
    (void)windowClass;
    RECT rect{0, 0, width, height};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExA(0, "keel_d3d12_test", "keel", WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
}

void pumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void resizeClient(HWND window, int width, int height) {
    RECT rect{0, 0, width, height};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
    pumpMessages();
}

class D3D12SwapChainTest : public test::D3D12Test {};

TEST_F(D3D12SwapChainTest, PresentsFramesAndFollowsTheWindowSize) {
    HWND window = createWindow(320, 240);
    ASSERT_NE(window, nullptr);
    pumpMessages();
    RenderSwapChainDesc desc;
    desc.window = window;
    desc.format = RenderFormat::B8G8R8A8_UNORM;
    desc.textureCount = 3;
    desc.presentWaitEnabled = 1;
    desc.maxFrameLatency = 1;
    {
        auto swapChain = context->queue->createSwapChain(desc);
        ASSERT_FALSE(swapChain->isEmpty());
        EXPECT_EQ(swapChain->getWidth(), 320u);
        EXPECT_EQ(swapChain->getHeight(), 240u);
        EXPECT_EQ(swapChain->getTextureCount(), 3u);
        EXPECT_FALSE(swapChain->needsResize());
        EXPECT_EQ(swapChain->getRefreshRate(), 0u);

        auto drawFrames = [&](int frames) {
            for (int frame = 0; frame < frames; frame++) {
                swapChain->wait();
                uint32_t index = 0;
                ASSERT_TRUE(swapChain->acquireTexture(nullptr, &index));
                ASSERT_LT(index, 3u);
                RenderTexture* texture = swapChain->getTexture(index);
                EXPECT_EQ(static_cast<D3D12Texture*>(texture)->layout, RenderTextureLayout::PRESENT);
                const RenderTexture* attachments[] = {texture};
                RenderFramebufferDesc framebufferDesc;
                framebufferDesc.colorAttachments = attachments;
                framebufferDesc.colorAttachmentsCount = 1;
                auto framebuffer = device().createFramebuffer(framebufferDesc);
                EXPECT_EQ(framebuffer->getWidth(), swapChain->getWidth());
                context->run([&](RenderCommandList& list) {
                    RenderTextureBarrier toTarget{texture, RenderTextureLayout::COLOR_WRITE};
                    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
                    list.setFramebuffer(framebuffer.get());
                    list.clearColor(0, {0.1f * float(frame), 0.5f, 0.25f, 1.0f});
                    RenderTextureBarrier toPresent{texture, RenderTextureLayout::PRESENT};
                    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toPresent, 1);
                });
                EXPECT_TRUE(swapChain->present(index, nullptr, 0));
            }
        };
        drawFrames(3);

        resizeClient(window, 400, 300);
        EXPECT_TRUE(swapChain->needsResize());
        ASSERT_TRUE(swapChain->resize());
        EXPECT_EQ(swapChain->getWidth(), 400u);
        EXPECT_EQ(swapChain->getHeight(), 300u);
        EXPECT_FALSE(swapChain->needsResize());
        for (uint32_t i = 0; i < 3; i++) {
            auto* texture = static_cast<D3D12Texture*>(swapChain->getTexture(i));
            EXPECT_EQ(texture->layout, RenderTextureLayout::PRESENT);
            EXPECT_EQ(texture->desc.width, 400u);
        }
        drawFrames(3);
        // The GPU must be done with the back buffers before the chain goes.
        context->queue->executeCommandLists(nullptr, 0, nullptr, 0, nullptr, 0, context->fence.get());
        context->queue->waitForCommandFence(context->fence.get());
    }
    DestroyWindow(window);
}

} // namespace
} // namespace keel
