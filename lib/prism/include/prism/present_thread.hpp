#pragma once
// The placeholder presenter: one thread ("Prism Present") that owns a graphics device and shows
// frames at 60 Hz. Each frame it clears the target to opaque black, calls the UI's draw hook
// (Prism::getRenderHookDraw) with the frame's command list and framebuffer, and presents.
//
// Targets: the window's swap chain; an offscreen texture when there is no window (no X11) or the
// window cannot take a swap chain; host memory when the settings ask for it or no device can be
// made. Frames drawn in host memory reach the draw hook with a null command list and a
// keel::MemoryFramebuffer, and the UI's set-up hook is called with a null interface and device.
//
// Order: the set-up hook runs on the present thread after the device exists and before the first
// frame; the shut-down hook runs there after the last frame, when the GPU is idle, before the
// device goes. Each frame waits for its own GPU work before the next begins, so whatever a frame
// retired may be freed when the next one starts.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "keel/render_interface.hpp"

namespace Prism {

struct PresentSettings {
    // The SDL window to present into (made with Vulkan support); null: an offscreen target.
    keel::RenderWindow window = nullptr;
    // Draw every frame on the CPU into host memory; no device is made.
    bool software = false;
    // Size of an offscreen or host-memory target that has no window to follow.
    uint32_t width = 1600;
    uint32_t height = 900;
};

// What the next render context's presenter uses; the host sets it before the runtime makes the
// context. Defaults as above.
void setPresentSettings(const PresentSettings& settings);
PresentSettings presentSettings();

class PresentThread {
public:
    // Returns once the device exists and the UI's set-up hook has run.
    explicit PresentThread(const PresentSettings& settings);
    // Ends after the frame in progress; runs the shut-down hook and releases the device.
    ~PresentThread();
    PresentThread(const PresentThread&) = delete;
    PresentThread& operator=(const PresentThread&) = delete;

    // False when frames are drawn in host memory.
    bool hasDevice() const { return device_ != nullptr; }
    uint64_t framesPresented() const;
    // Blocks until `count` frames have been presented in all; false on timeout.
    bool waitForFrames(uint64_t count, std::chrono::milliseconds timeout);
    // The picture of the next frame (R, G, B, A bytes, rows top first), taken after the draw
    // hook. Empty when the target cannot be read back (a swap chain) or on timeout.
    std::vector<uint8_t> captureFrame(uint32_t& width, uint32_t& height, std::chrono::milliseconds timeout);

private:
    struct Gpu;
    void run();
    void setUp();
    void tearDown();
    void frame();
    void deviceFrame();
    void softwareFrame();
    void callDrawHook(keel::RenderCommandList* list, keel::RenderFramebuffer* framebuffer);
    void finishCapture(std::vector<uint8_t> pixels, uint32_t width, uint32_t height);

    PresentSettings settings_;
    // Device objects, destroyed in reverse order of creation by tearDown on the present thread.
    std::unique_ptr<keel::RenderInterface> interface_;
    std::unique_ptr<keel::RenderDevice> device_;
    std::unique_ptr<Gpu> gpu_;
    std::unique_ptr<keel::RenderFramebuffer> memory_;
    bool uiSetUp_ = false;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    bool stopping_ = false;
    uint64_t frames_ = 0;
    bool captureWanted_ = false;
    uint64_t captureCount_ = 0;
    std::vector<uint8_t> capture_;
    uint32_t captureWidth_ = 0, captureHeight_ = 0;
    std::thread thread_;
};

} // namespace Prism
