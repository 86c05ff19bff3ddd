#pragma once
// The UI's render interface: draws the UI engine's triangle lists with the renderer's device
// through keel onto the frame the renderer is about to present, or, without a device, on the CPU.
//
// Who calls what, and where:
// - the UI's set-up hook: `init` with the renderer's interface and device (both null when the
//   renderer draws its frames in host memory); the shut-down hook: `reset`, before the device goes;
// - the UI's draw hook, on the present thread, under the UI lock: `start` with the frame's
//   command list and target size, the engine's Update and Render (which call the operations of
//   `get_rml_interface`), then `end` with the same command list and the target framebuffer. On a
//   frame in host memory the command list is null and the framebuffer a keel::MemoryFramebuffer;
//   the UI's picture is blended over it at `end`;
// - any thread: `queue_image_from_bytes_file` and `queue_image_from_bytes_rgba32` hand over an
//   image under a name that documents use as an image source. The first image queued under a
//   name keeps it; a source that was never queued draws as a transparent 1 x 1 image.
//
// The renderer waits for each frame's GPU work before it starts the next one: what a frame
// replaced or released (buffers, textures) is freed at the next `start`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace keel {
struct RenderInterface;
struct RenderDevice;
struct RenderCommandList;
struct RenderFramebuffer;
} // namespace keel

namespace uiengine {
class RenderInterface;
}

namespace zarnikui {

class RmlRenderInterface_Prism_impl;
class SoftwareRenderInterface;
class QueuedImages;

class RmlRenderInterface_Prism {
public:
    RmlRenderInterface_Prism();
    ~RmlRenderInterface_Prism();
    RmlRenderInterface_Prism(const RmlRenderInterface_Prism&) = delete;
    RmlRenderInterface_Prism& operator=(const RmlRenderInterface_Prism&) = delete;

    // Builds a new implementation on the device (on the CPU when it is null) and destroys the
    // previous one.
    void init(keel::RenderInterface* render_interface, keel::RenderDevice* device);
    void reset();
    // What the UI engine's contexts draw through; null before `init`.
    uiengine::RenderInterface* get_rml_interface();

    void start(keel::RenderCommandList* command_list, int32_t width, int32_t height);
    void end(keel::RenderCommandList* command_list, keel::RenderFramebuffer* framebuffer);

    // An image file's bytes (PNG or DDS), decoded when a document first asks for the name.
    void queue_image_from_bytes_file(const std::string& name, const std::vector<uint8_t>& bytes);
    // Raw pixels, 4 bytes each (R, G, B, A), rows top first; a byte count other than
    // width x height x 4 makes the image fail to load.
    void queue_image_from_bytes_rgba32(const std::string& name, const std::vector<uint8_t>& bytes, int32_t width,
                                       int32_t height);

    // Present thread, under the UI lock: releases the textures made from the named image, kept
    // until the frame that may still draw them is done. The queued image stays, so a document
    // asking for the name again gets a new texture. False when no texture of the name was live.
    bool release_image(const std::string& name);

    // Tests only: the sample count of implementations made afterwards when the device supports
    // it for the target format (0: the normal choice, 8 or 1).
    static void override_sample_count_for_testing(uint32_t sample_count);

private:
    std::unique_ptr<QueuedImages> images_;
    std::unique_ptr<RmlRenderInterface_Prism_impl> impl_;
    std::unique_ptr<SoftwareRenderInterface> software_;
};

} // namespace zarnikui
