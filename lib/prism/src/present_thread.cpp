#include "prism/present_thread.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "keel/keel.hpp"
#include "keel/memory_framebuffer.hpp"
#include "ozarur/profile_hooks.hpp"
#include "prism/interpreter/interpreter.hpp"
#include "prism/workers/threads.hpp"

namespace Prism {

namespace {

constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000 / 60);
constexpr keel::RenderFormat kTargetFormat = keel::RenderFormat::B8G8R8A8_UNORM;

std::mutex g_settingsMutex;
PresentSettings g_settings;

// The window's drawable size, or the settings' size without a window.
void targetSize(const PresentSettings& settings, uint32_t& width, uint32_t& height) {
    width = settings.width;
    height = settings.height;
    if (settings.window != nullptr) {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(settings.window, &w, &h);
        if (w > 0 && h > 0) {
            width = uint32_t(w);
            height = uint32_t(h);
        }
    }
}

} // namespace

void setPresentSettings(const PresentSettings& settings) {
    std::lock_guard lock(g_settingsMutex);
    g_settings = settings;
}

PresentSettings presentSettings() {
    std::lock_guard lock(g_settingsMutex);
    return g_settings;
}

struct PresentThread::Gpu {
    std::unique_ptr<keel::RenderCommandQueue> queue;
    std::unique_ptr<keel::RenderCommandList> list;
    std::unique_ptr<keel::RenderCommandFence> fence;
    // Window: the swap chain, the semaphore each acquire signals, and per image the semaphore the
    // present waits on and the framebuffer over it.
    std::unique_ptr<keel::RenderSwapChain> swapChain;
    std::unique_ptr<keel::RenderCommandSemaphore> acquired;
    std::vector<std::unique_ptr<keel::RenderCommandSemaphore>> rendered;
    std::vector<std::unique_ptr<keel::RenderFramebuffer>> framebuffers;
    // No window: one texture and its framebuffer.
    std::unique_ptr<keel::RenderTexture> offscreen;
    std::unique_ptr<keel::RenderFramebuffer> offscreenFramebuffer;
    uint32_t width = 0, height = 0;
    // Capture of the offscreen target.
    std::unique_ptr<keel::RenderBuffer> readback;
    uint64_t readbackBytes = 0;
    uint32_t readbackRowTexels = 0;

    ~Gpu() {
        // Framebuffers before their textures, the swap chain before the queue.
        framebuffers.clear();
        swapChain.reset();
        offscreenFramebuffer.reset();
        offscreen.reset();
    }

    void makeOffscreen(keel::RenderDevice& device, uint32_t w, uint32_t h) {
        keel::RenderTextureDesc desc;
        desc.dimension = keel::RenderTextureDimension::TEXTURE_2D;
        desc.width = w;
        desc.height = h;
        desc.format = kTargetFormat;
        desc.flags = keel::RenderTextureFlag::RENDER_TARGET;
        offscreen = device.createTexture(desc);
        const keel::RenderTexture* attachments[] = {offscreen.get()};
        keel::RenderFramebufferDesc framebuffer;
        framebuffer.colorAttachments = attachments;
        framebuffer.colorAttachmentsCount = 1;
        offscreenFramebuffer = device.createFramebuffer(framebuffer);
        width = w;
        height = h;
    }
};

PresentThread::PresentThread(const PresentSettings& settings) : settings_(settings) {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_; });
}

PresentThread::~PresentThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

uint64_t PresentThread::framesPresented() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

bool PresentThread::waitForFrames(uint64_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return frames_ >= count; });
}

std::vector<uint8_t> PresentThread::captureFrame(uint32_t& width, uint32_t& height,
                                                 std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const uint64_t wanted = captureCount_ + 1;
    captureWanted_ = true;
    width = height = 0;
    if (!changed_.wait_for(lock, timeout, [&] { return captureCount_ >= wanted; })) {
        return {};
    }
    width = captureWidth_;
    height = captureHeight_;
    return std::move(capture_);
}

void PresentThread::finishCapture(std::vector<uint8_t> pixels, uint32_t width, uint32_t height) {
    {
        std::lock_guard lock(mutex_);
        capture_ = std::move(pixels);
        captureWidth_ = width;
        captureHeight_ = height;
        captureWanted_ = false;
        captureCount_++;
    }
    changed_.notify_all();
}

void PresentThread::run() {
    setCurrentThreadName("Prism Present");
    setUp();
    {
        std::lock_guard lock(mutex_);
        ready_ = true;
    }
    changed_.notify_all();

    auto next = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait_until(lock, next, [this] { return stopping_; });
            if (stopping_) {
                break;
            }
        }
        frame();
        {
            std::lock_guard lock(mutex_);
            frames_++;
        }
        changed_.notify_all();
        // A late frame does not make the next ones hurry to catch up.
        next = std::max(next + kFramePeriod, std::chrono::steady_clock::now());
    }
    tearDown();
    // A capture still waiting gets nothing.
    finishCapture({}, 0, 0);
}

void PresentThread::setUp() {
    if (!settings_.software) {
        interface_ = keel::makeVulkanBackend();
        if (interface_ != nullptr) {
            device_ = interface_->createDevice();
        }
        if (device_ == nullptr) {
            std::fprintf(stderr, "[prism] no graphics device: frames are drawn on the CPU\n");
            interface_.reset();
        }
    }
    if (device_ != nullptr) {
        gpu_ = std::make_unique<Gpu>();
        gpu_->queue = device_->createCommandQueue(keel::RenderCommandListType::DIRECT);
        gpu_->list = gpu_->queue->createCommandList();
        gpu_->fence = device_->createCommandFence();
        if (settings_.window != nullptr) {
            keel::RenderSwapChainDesc desc;
            desc.window = settings_.window;
            desc.format = kTargetFormat;
            desc.textureCount = 2;
            gpu_->swapChain = gpu_->queue->createSwapChain(desc);
            gpu_->acquired = device_->createCommandSemaphore();
            if (!gpu_->swapChain->resize() && gpu_->swapChain->isEmpty()) {
                // A window that takes no swap chain (one made without Vulkan support): frames
                // still run, offscreen at the window's size.
                std::fprintf(stderr, "[prism] the window takes no swap chain: frames are drawn offscreen\n");
                gpu_->swapChain.reset();
            }
        }
        if (gpu_->swapChain == nullptr) {
            uint32_t w = 0, h = 0;
            targetSize(settings_, w, h);
            gpu_->makeOffscreen(*device_, w, h);
        }
    } else {
        uint32_t w = 0, h = 0;
        targetSize(settings_, w, h);
        memory_ = std::make_unique<keel::MemoryFramebuffer>(w, h);
    }
    if (RenderHookInit init = getRenderHookInit()) {
        uiSetUp_ = true;
        try {
            init(interface_.get(), device_.get());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "[prism] the UI could not be set up: %s\n", error.what());
        }
    }
}

void PresentThread::tearDown() {
    // Every frame waited for its own work, so the GPU is idle here.
    if (uiSetUp_) {
        if (RenderHookDeinit deinit = getRenderHookDeinit()) {
            try {
                deinit();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "[prism] the UI could not be shut down: %s\n", error.what());
            }
        }
    }
    gpu_.reset();
    memory_.reset();
    device_.reset();
    interface_.reset();
}

void PresentThread::frame() {
    if (gpu_ != nullptr) {
        deviceFrame();
    } else {
        softwareFrame();
    }
}

void PresentThread::callDrawHook(keel::RenderCommandList* list, keel::RenderFramebuffer* framebuffer) {
    RenderHookDraw draw = getRenderHookDraw();
    if (draw == nullptr || !uiSetUp_) {
        return;
    }
    // The UI's frame may fail (a queued task that is not callable, say); the frame is still
    // shown and the next one runs.
    try {
        draw(list, framebuffer);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "[prism] the UI's frame stopped early: %s\n", error.what());
    }
}

void PresentThread::softwareFrame() {
    auto& memory = static_cast<keel::MemoryFramebuffer&>(*memory_);
    bool wanted;
    {
        std::lock_guard lock(mutex_);
        wanted = captureWanted_;
    }
    // Nobody sees these frames but the UI and a capture: without either there is nothing to draw.
    if (!wanted && (getRenderHookDraw() == nullptr || !uiSetUp_)) {
        return;
    }
    uint32_t w = 0, h = 0;
    targetSize(settings_, w, h);
    if (w != memory.getWidth() || h != memory.getHeight()) {
        memory.resize(w, h);
    }
    memory.clear(0, 0, 0, 255);
    callDrawHook(nullptr, &memory);
    if (wanted) {
        finishCapture(memory.pixels(), w, h);
    }
}

void PresentThread::deviceFrame() {
    Gpu& gpu = *gpu_;
    keel::RenderTexture* target = nullptr;
    keel::RenderFramebuffer* framebuffer = nullptr;
    uint32_t index = 0;
    if (gpu.swapChain != nullptr) {
        if (gpu.swapChain->needsResize()) {
            gpu.framebuffers.clear();
            gpu.swapChain->resize();
        }
        if (gpu.swapChain->isEmpty() || !gpu.swapChain->acquireTexture(gpu.acquired.get(), &index)) {
            return;  // minimised, or out of date until the next resize
        }
        if (gpu.framebuffers.size() != gpu.swapChain->getTextureCount()) {
            gpu.framebuffers.clear();
            gpu.framebuffers.resize(gpu.swapChain->getTextureCount());
        }
        while (gpu.rendered.size() < gpu.swapChain->getTextureCount()) {
            gpu.rendered.push_back(device_->createCommandSemaphore());
        }
        target = gpu.swapChain->getTexture(index);
        if (gpu.framebuffers[index] == nullptr) {
            const keel::RenderTexture* attachments[] = {target};
            keel::RenderFramebufferDesc desc;
            desc.colorAttachments = attachments;
            desc.colorAttachmentsCount = 1;
            gpu.framebuffers[index] = device_->createFramebuffer(desc);
        }
        framebuffer = gpu.framebuffers[index].get();
        gpu.width = gpu.swapChain->getWidth();
        gpu.height = gpu.swapChain->getHeight();
    } else {
        uint32_t w = 0, h = 0;
        targetSize(settings_, w, h);
        if (w != gpu.width || h != gpu.height) {
            gpu.offscreenFramebuffer.reset();
            gpu.makeOffscreen(*device_, w, h);
        }
        target = gpu.offscreen.get();
        framebuffer = gpu.offscreenFramebuffer.get();
    }

    bool capture;
    {
        std::lock_guard lock(mutex_);
        capture = captureWanted_;
    }
    if (capture && gpu.swapChain != nullptr) {
        finishCapture({}, 0, 0);  // swap-chain images are not readable here
        capture = false;
    }

    keel::RenderCommandList& list = *gpu.list;
    list.begin();
    keel::RenderTextureBarrier barrier{target, keel::RenderTextureLayout::COLOR_WRITE};
    list.barriers(keel::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    list.setFramebuffer(framebuffer);
    list.clearColor(0, {0.0f, 0.0f, 0.0f, 1.0f});
    const keel::RenderViewport viewport{0.0f, 0.0f, float(gpu.width), float(gpu.height), 0.0f, 1.0f};
    const keel::RenderRect scissor{0, 0, int32_t(gpu.width), int32_t(gpu.height)};
    list.setViewports(&viewport, 1);
    list.setScissors(&scissor, 1);
    callDrawHook(&list, framebuffer);
    if (capture) {
        const uint32_t rowTexels = (gpu.width * 4 + 255) / 256 * 256 / 4;
        const uint64_t bytes = uint64_t(rowTexels) * 4 * gpu.height;
        if (gpu.readbackBytes < bytes) {
            gpu.readback = device_->createBuffer({bytes, keel::RenderHeapType::READBACK, 0, false});
            gpu.readbackBytes = bytes;
        }
        gpu.readbackRowTexels = rowTexels;
        barrier.layout = keel::RenderTextureLayout::COPY_SOURCE;
        list.barriers(keel::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list.copyTextureToBuffer(keel::RenderTextureCopyLocation::PlacedFootprint(gpu.readback.get(), kTargetFormat,
                                                                                  gpu.width, gpu.height, 1, rowTexels),
                                 keel::RenderTextureCopyLocation::Subresource(target));
    }
    if (gpu.swapChain != nullptr) {
        barrier.layout = keel::RenderTextureLayout::PRESENT;
        list.barriers(keel::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    }
    list.end();

    const keel::RenderCommandList* lists[] = {&list};
    if (gpu.swapChain != nullptr) {
        keel::RenderCommandSemaphore* waits[] = {gpu.acquired.get()};
        keel::RenderCommandSemaphore* signals[] = {gpu.rendered[index].get()};
        gpu.queue->executeCommandLists(lists, 1, waits, 1, signals, 1, gpu.fence.get());
        ozarur::ProfileHook* profile = ozarur::present_profile_hook.load();
        if (profile != nullptr) profile(1);
        gpu.swapChain->present(index, signals, 1);
        if (profile != nullptr) profile(0);
    } else {
        gpu.queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, gpu.fence.get());
    }
    // One frame in flight: what the frame used may be freed once this returns.
    gpu.queue->waitForCommandFence(gpu.fence.get());

    if (capture) {
        std::vector<uint8_t> pixels(size_t(gpu.width) * gpu.height * 4);
        const auto* data = static_cast<const uint8_t*>(gpu.readback->map());
        if (data != nullptr) {
            for (uint32_t y = 0; y < gpu.height; y++) {
                const uint8_t* row = data + size_t(y) * gpu.readbackRowTexels * 4;
                uint8_t* out = pixels.data() + size_t(y) * gpu.width * 4;
                for (uint32_t x = 0; x < gpu.width; x++) {  // B, G, R, A to R, G, B, A
                    out[x * 4 + 0] = row[x * 4 + 2];
                    out[x * 4 + 1] = row[x * 4 + 1];
                    out[x * 4 + 2] = row[x * 4 + 0];
                    out[x * 4 + 3] = row[x * 4 + 3];
                }
            }
            gpu.readback->unmap();
        }
        finishCapture(std::move(pixels), gpu.width, gpu.height);
    }
}

} // namespace Prism
