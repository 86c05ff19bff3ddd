#pragma once
// The render interface on a keel device: one pair of upload-heap buffers mapped for the frame
// and appended draw after draw, one indexed draw per engine draw with its state rebound, and,
// where the device has 8 samples for the target format, an anti-aliased UI image resolved and
// blended over the target at the end of the frame. Textures are uploaded through a copy queue
// and waited for, so each is complete when the operation that made it returns.
//
// Runs on the present thread only (set-up and shut-down hooks, and the draw hook under the UI
// lock), except the image queue, which QueuedImages guards itself.
#include <memory>
#include <unordered_map>
#include <vector>

#include "keel/render_builders.hpp"
#include "keel/render_interface.hpp"
#include "named_textures.hpp"
#include "uiengine/render_interface.hpp"

namespace zarnikui {

class QueuedImages;

class RmlRenderInterface_Prism_impl final : public uiengine::RenderInterface {
public:
    RmlRenderInterface_Prism_impl(keel::RenderInterface* render_interface, keel::RenderDevice* device,
                                  QueuedImages* images, uint32_t sample_count_override);
    ~RmlRenderInterface_Prism_impl() override;

    void start(keel::RenderCommandList* list, int32_t width, int32_t height);
    void end(keel::RenderCommandList* list, keel::RenderFramebuffer* framebuffer);

    void RenderGeometry(const uiengine::Vertex* vertices, int num_vertices, const uint32_t* indices, int num_indices,
                        uiengine::TextureHandle texture, uiengine::Vector2f translation) override;
    void EnableScissorRegion(bool enable) override { scissor_enabled_ = enable; }
    void SetScissorRegion(int x, int y, int width, int height) override;
    bool LoadTexture(uiengine::TextureHandle& handle, uiengine::Vector2i& dimensions,
                     const std::string& source) override;
    bool GenerateTexture(uiengine::TextureHandle& handle, const uint8_t* rgba, uiengine::Vector2i dimensions) override;
    bool UpdateTexture(uiengine::TextureHandle handle, const uint8_t* rgba, uiengine::Vector2i dimensions) override;
    void ReleaseTexture(uiengine::TextureHandle handle) override;
    void SetTransform(const uiengine::Matrix4f* transform) override;
    // Releases the textures made from the named image (kept until the next start like any
    // released texture); false when there were none.
    bool release_image(const std::string& name);

    // What tests look at.
    uint32_t sample_count() const { return multisampling_.sampleCount; }
    uint64_t vertex_capacity() const { return vertex_buffer_.capacity; }
    uint64_t index_capacity() const { return index_buffer_.capacity; }
    size_t texture_count() const { return textures_.size(); }
    size_t retired_count() const { return retired_buffers_.size() + retired_textures_.size(); }

private:
    struct TextureData {
        std::unique_ptr<keel::RenderTexture> texture;
        std::unique_ptr<keel::RenderDescriptorSet> descriptor_set;
        bool transitioned = false;
    };
    struct DynamicBuffer {
        std::unique_ptr<keel::RenderBuffer> buffer;
        uint64_t capacity = 0;
        uint64_t used = 0;
        uint8_t* mapped = nullptr;
        uint32_t usage = 0;
    };

    bool create_texture(uiengine::TextureHandle handle, const uint8_t* rgba, uiengine::Vector2i dimensions);
    TextureData make_entry(std::unique_ptr<keel::RenderTexture> texture);
    // Room for `bytes` more in the frame's buffer: its offset, the buffer grown when needed.
    uint64_t append(DynamicBuffer& buffer, uint64_t bytes);
    void retire(TextureData entry);
    void run_copy_list();
    void rebuild_multisample_targets(int32_t width, int32_t height);

    keel::RenderInterface* interface_;
    keel::RenderDevice* device_;
    QueuedImages* images_;
    int32_t scissor_x_ = 0, scissor_y_ = 0, scissor_width_ = 0, scissor_height_ = 0;
    int32_t target_width_ = 0, target_height_ = 0;
    keel::RenderMultisampling multisampling_;
    uiengine::Matrix4f projection_, transform_, mvp_;
    std::unordered_map<uiengine::TextureHandle, TextureData> textures_;
    NamedTextures named_;
    uiengine::TextureHandle next_handle_ = 2;
    DynamicBuffer vertex_buffer_, index_buffer_;
    std::unique_ptr<keel::RenderSampler> sampler_;
    std::unique_ptr<keel::RenderShader> vertex_shader_, pixel_shader_;
    keel::DescriptorSetBuilder sampler_set_;
    keel::DescriptorSetBuilder texture_set_template_;
    uint32_t texture_slot_ = 0;
    std::unique_ptr<keel::RenderPipelineLayout> pipeline_layout_;
    std::unique_ptr<keel::RenderPipeline> pipeline_, multisample_pipeline_, composite_pipeline_;
    std::unique_ptr<keel::RenderTexture> multisample_texture_, resolve_texture_;
    std::unique_ptr<keel::RenderFramebuffer> multisample_framebuffer_;
    std::unique_ptr<keel::RenderDescriptorSet> composite_set_;
    std::unique_ptr<keel::RenderBuffer> composite_vertices_;
    std::unique_ptr<keel::RenderCommandQueue> copy_queue_;
    std::unique_ptr<keel::RenderCommandList> copy_list_;
    std::unique_ptr<keel::RenderBuffer> upload_buffer_;
    uint64_t upload_capacity_ = 0;
    std::unique_ptr<keel::RenderCommandFence> copy_fence_;
    keel::RenderCommandList* list_ = nullptr;
    bool scissor_enabled_ = false;
    // Replaced or released while the GPU may still read them; freed at the next start.
    std::vector<std::unique_ptr<keel::RenderBuffer>> retired_buffers_;
    std::vector<TextureData> retired_textures_;
};

} // namespace zarnikui
