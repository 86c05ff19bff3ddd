#include "prism/placeholder_context.hpp"

#include "ozarur/events.hpp"

namespace Prism {

namespace {
// The API the configuration asks for; "Auto" resolves to Vulkan, the one back end here.
uint32_t resolve_api(int32_t option) {
    return option == int32_t(ozarur::renderer::GraphicsApi::automatic) ? uint32_t(ozarur::renderer::GraphicsApi::vulkan)
                                                                        : uint32_t(option);
}
}

PlaceholderContext::PlaceholderContext(const ozarur::renderer::GraphicsConfig& config)
    : api_(resolve_api(config.api_option)) {}

PlaceholderContext::PlaceholderContext(const ozarur::renderer::GraphicsConfig& config, const PresentSettings& present)
    : api_(resolve_api(config.api_option)), present_(std::make_unique<PresentThread>(present)) {}

void PlaceholderContext::stop_renderer() {
    present_.reset();
    stopped_ = true;
}

bool PlaceholderContext::apply_config(const ozarur::renderer::GraphicsConfig& old_config,
                                      const ozarur::renderer::GraphicsConfig& new_config) {
    // The API takes effect at the next start; everything else has nothing to redraw yet.
    return old_config.developer_mode != new_config.developer_mode || old_config.res_option != new_config.res_option ||
           old_config.wm_option != new_config.wm_option || old_config.hr_option != new_config.hr_option ||
           old_config.ar_option != new_config.ar_option || old_config.msaa_option != new_config.msaa_option ||
           old_config.rr_option != new_config.rr_option || old_config.hpfb_option != new_config.hpfb_option ||
           old_config.rr_manual_value != new_config.rr_manual_value || old_config.ds_option != new_config.ds_option;
}

void PlaceholderContext::process_graphics_task(const ozarur::OSTask& task) {
    last_display_list_ = task.data_ptr & 0x03FF'FFFFu;
    display_lists_.fetch_add(1);
}

void PlaceholderContext::present_placeholder_frame(uint32_t framebuffer_address) {
    last_origin_ = framebuffer_address;
    placeholder_frames_.fetch_add(1);
}

void PlaceholderContext::present_vi_frame() {
    last_origin_ = ozarur::get_vi_registers()->origin;
    vi_frames_.fetch_add(1);
}

void create_render_context(std::unique_ptr<ozarur::renderer::RendererContext>& out, uint8_t*, ozarur::WindowHandle,
                           bool) {
    out = std::make_unique<PlaceholderContext>(ozarur::renderer::get_graphics_config(), presentSettings());
}

} // namespace Prism
