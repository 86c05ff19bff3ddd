#include "zarnikui/render/render_interface.hpp"

#include <atomic>

#include "keel/memory_framebuffer.hpp"
#include "queued_images.hpp"
#include "render_interface_prism.hpp"
#include "software_render_interface.hpp"

namespace zarnikui {

namespace {
std::atomic<uint32_t> g_sample_count_override{0};
}

// The image queue outlives the implementations, so images queued before set-up or across a
// new `init` are kept and no thread queues into a destroyed queue.
RmlRenderInterface_Prism::RmlRenderInterface_Prism() : images_(std::make_unique<QueuedImages>()) {}

RmlRenderInterface_Prism::~RmlRenderInterface_Prism() = default;

void RmlRenderInterface_Prism::override_sample_count_for_testing(uint32_t sample_count) {
    g_sample_count_override = sample_count;
}

void RmlRenderInterface_Prism::init(keel::RenderInterface* render_interface, keel::RenderDevice* device) {
    reset();
    if (device != nullptr) {
        impl_ = std::make_unique<RmlRenderInterface_Prism_impl>(render_interface, device, images_.get(),
                                                                g_sample_count_override.load());
    } else {
        software_ = std::make_unique<SoftwareRenderInterface>(images_.get());
    }
}

void RmlRenderInterface_Prism::reset() {
    impl_.reset();
    software_.reset();
}

uiengine::RenderInterface* RmlRenderInterface_Prism::get_rml_interface() {
    if (impl_ != nullptr) {
        return impl_.get();
    }
    return software_.get();
}

void RmlRenderInterface_Prism::start(keel::RenderCommandList* command_list, int32_t width, int32_t height) {
    if (impl_ != nullptr && command_list != nullptr) {
        impl_->start(command_list, width, height);
    } else if (software_ != nullptr) {
        software_->start(width, height);
    }
}

void RmlRenderInterface_Prism::end(keel::RenderCommandList* command_list, keel::RenderFramebuffer* framebuffer) {
    if (impl_ != nullptr && command_list != nullptr) {
        impl_->end(command_list, framebuffer);
    } else if (software_ != nullptr && command_list == nullptr && framebuffer != nullptr) {
        // Without a command list the renderer's frame is in host memory.
        software_->end(static_cast<keel::MemoryFramebuffer&>(*framebuffer));
    }
}

void RmlRenderInterface_Prism::queue_image_from_bytes_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    images_->queue({ImageFromBytes::file, 0, 0, name, bytes});
}

void RmlRenderInterface_Prism::queue_image_from_bytes_rgba32(const std::string& name,
                                                             const std::vector<uint8_t>& bytes, int32_t width,
                                                             int32_t height) {
    images_->queue({ImageFromBytes::rgba32, width, height, name, bytes});
}

bool RmlRenderInterface_Prism::release_image(const std::string& name) {
    if (impl_ != nullptr) {
        return impl_->release_image(name);
    }
    return software_ != nullptr && software_->release_image(name);
}

} // namespace zarnikui
