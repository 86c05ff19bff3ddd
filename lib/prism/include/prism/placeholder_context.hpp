#pragma once
// The renderer context that stands in until Prism draws: it accepts every graphics task and
// screen update the runtime's Gfx Thread hands it and counts them, so the runtime's frame
// protocol (RSP-done, RDP-done, retraces) runs end to end without drawing the game. Made by the
// factory, it also owns the present thread (present_thread.hpp), which shows the UI at 60 Hz
// until `stop_renderer` or destruction.
//
// Every operation runs on the Gfx Thread; the counters may be read from any thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include "ozarur/renderer.hpp"
#include "prism/present_thread.hpp"

namespace Prism {

class PlaceholderContext final : public ozarur::renderer::RendererContext {
public:
    explicit PlaceholderContext(const ozarur::renderer::GraphicsConfig& config);
    // With a present thread on those settings.
    PlaceholderContext(const ozarur::renderer::GraphicsConfig& config, const PresentSettings& present);

    bool is_ready() const override { return true; }
    uint32_t startup_error() const override { return 0; }
    uint32_t active_graphics_api() const override { return api_; }
    bool apply_config(const ozarur::renderer::GraphicsConfig& old_config,
                      const ozarur::renderer::GraphicsConfig& new_config) override;
    void switch_present_mode() override {}
    void process_graphics_task(const ozarur::OSTask& task) override;
    void present_placeholder_frame(uint32_t framebuffer_address) override;
    void present_vi_frame() override;
    void stop_renderer() override;
    void service() override {}
    uint32_t presentation_flags() const override { return 0; }
    float resolution_scale() const override { return 1.0f; }

    // What reached the context so far (counters only grow).
    uint64_t display_lists() const { return display_lists_.load(); }
    uint64_t vi_frames() const { return vi_frames_.load(); }
    uint64_t placeholder_frames() const { return placeholder_frames_.load(); }
    uint32_t last_display_list() const { return last_display_list_.load(); }
    uint32_t last_origin() const { return last_origin_.load(); }
    bool stopped() const { return stopped_.load(); }
    // Null when the context presents nothing (made without settings, or stopped).
    PresentThread* present_thread() const { return present_.get(); }

private:
    uint32_t api_;
    std::atomic<uint64_t> display_lists_{0};
    std::atomic<uint64_t> vi_frames_{0};
    std::atomic<uint64_t> placeholder_frames_{0};
    std::atomic<uint32_t> last_display_list_{0};
    std::atomic<uint32_t> last_origin_{0};
    std::atomic<bool> stopped_{false};
    std::unique_ptr<PresentThread> present_;
};

// The factory the program registers in the runtime's renderer callback set; its present thread
// takes presentSettings().
void create_render_context(std::unique_ptr<ozarur::renderer::RendererContext>& out, uint8_t* rdram,
                           ozarur::WindowHandle window, bool developer_mode);

} // namespace Prism
