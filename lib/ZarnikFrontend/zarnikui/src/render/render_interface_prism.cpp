#include "render_interface_prism.hpp"

#include <cfloat>
#include <cstring>

#include "zarnikui/render/ui_shaders.hpp"

namespace zarnikui {

namespace {

constexpr keel::RenderFormat kTargetFormat = keel::RenderFormat::B8G8R8A8_UNORM;
constexpr uint64_t kInitialVertexBytes = 10240;
constexpr uint64_t kInitialIndexBytes = 4096;
constexpr uint32_t kVertexStride = sizeof(uiengine::Vertex);
constexpr uint32_t kPushConstantBytes = 72;

struct PushConstants {
    float transform[16];
    float translation[2];
};
static_assert(sizeof(PushConstants) == kPushConstantBytes);

// Covers the whole target: clip positions with texture coordinates, white.
const uiengine::Vertex kCompositeTriangle[3] = {
    {{-1.0f, 1.0f}, {255, 255, 255, 255}, {0.0f, 0.0f}},
    {{-1.0f, -3.0f}, {255, 255, 255, 255}, {0.0f, 2.0f}},
    {{3.0f, 1.0f}, {255, 255, 255, 255}, {2.0f, 0.0f}},
};
static_assert(sizeof(kCompositeTriangle) == 60);

std::unique_ptr<keel::RenderPipeline> make_pipeline(keel::RenderDevice& device, const keel::RenderPipelineLayout* layout,
                                                    const keel::RenderShader* vs, const keel::RenderShader* ps,
                                                    uint32_t samples, bool premultiplied) {
    static const keel::RenderInputElement elements[] = {
        {"POSITION", 0, 0, keel::RenderFormat::R32G32_FLOAT, 0, 0},
        {"COLOR", 0, 1, keel::RenderFormat::R8G8B8A8_UNORM, 0, 8},
        {"TEXCOORD", 0, 2, keel::RenderFormat::R32G32_FLOAT, 0, 12},
    };
    static const keel::RenderInputSlot slot{0, kVertexStride, keel::RenderInputSlotClassification::PER_VERTEX};
    keel::RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = layout;
    desc.vertexShader = vs;
    desc.pixelShader = ps;
    desc.multisampling.sampleCount = samples;
    desc.primitiveTopology = keel::RenderPrimitiveTopology::TRIANGLE_LIST;
    desc.cullMode = keel::RenderCullMode::NONE;
    desc.renderTargetFormat[0] = kTargetFormat;
    desc.renderTargetCount = 1;
    keel::RenderBlendDesc& blend = desc.renderTargetBlend[0];
    blend.blendEnabled = 1;
    blend.srcBlend = premultiplied ? keel::RenderBlend::ONE : keel::RenderBlend::SRC_ALPHA;
    blend.dstBlend = keel::RenderBlend::INV_SRC_ALPHA;
    blend.blendOp = keel::RenderBlendOperation::ADD;
    blend.srcBlendAlpha = keel::RenderBlend::ONE;
    blend.dstBlendAlpha = keel::RenderBlend::INV_SRC_ALPHA;
    blend.blendOpAlpha = keel::RenderBlendOperation::ADD;
    blend.renderTargetWriteMask = 0xF;
    desc.inputSlots = &slot;
    desc.inputSlotsCount = 1;
    desc.inputElements = elements;
    desc.inputElementsCount = 3;
    return device.createGraphicsPipeline(desc);
}

keel::RenderTextureDesc texture_desc(uint32_t width, uint32_t height, keel::RenderFormat format, uint32_t samples,
                                     uint32_t flags, bool committed) {
    keel::RenderTextureDesc desc;
    desc.dimension = keel::RenderTextureDimension::TEXTURE_2D;
    desc.width = width;
    desc.height = height;
    desc.multisampling.sampleCount = samples;
    desc.format = format;
    desc.flags = flags;
    desc.committed = committed;
    return desc;
}

} // namespace

RmlRenderInterface_Prism_impl::RmlRenderInterface_Prism_impl(keel::RenderInterface* render_interface,
                                                             keel::RenderDevice* device, QueuedImages* images,
                                                             uint32_t sample_count_override)
    : interface_(render_interface), device_(device), images_(images) {
    // 8 samples where the device has them for the target, else none (no 2x or 4x fallback).
    const uint32_t supported = device_->getSampleCountsSupported(kTargetFormat);
    const uint32_t wanted = sample_count_override != 0 ? sample_count_override : 8;
    multisampling_.sampleCount = (wanted > 1 && (supported & wanted) != 0) ? wanted : 1;

    vertex_buffer_.usage = keel::RenderBufferFlag::VERTEX;
    vertex_buffer_.capacity = kInitialVertexBytes;
    vertex_buffer_.buffer = device_->createBuffer({kInitialVertexBytes, keel::RenderHeapType::UPLOAD,
                                                   keel::RenderBufferFlag::VERTEX, false});
    index_buffer_.usage = keel::RenderBufferFlag::INDEX;
    index_buffer_.capacity = kInitialIndexBytes;
    index_buffer_.buffer = device_->createBuffer({kInitialIndexBytes, keel::RenderHeapType::UPLOAD,
                                                  keel::RenderBufferFlag::INDEX, false});

    keel::RenderSamplerDesc sampler;
    sampler.minFilter = sampler.magFilter = keel::RenderFilter::LINEAR;
    sampler.mipmapMode = keel::RenderMipmapMode::LINEAR;
    sampler.addressU = sampler.addressV = sampler.addressW = keel::RenderTextureAddressMode::CLAMP;
    sampler.mipLODBias = -0.5f;
    sampler.maxAnisotropy = 16;
    sampler.anisotropyEnabled = false;
    sampler.comparisonEnabled = false;
    sampler.borderColor = keel::RenderBorderColor::OPAQUE_BLACK;
    sampler.minLOD = 0.0f;
    sampler.maxLOD = FLT_MAX;
    sampler.shaderVisibility = keel::RenderShaderVisibility::ALL;
    sampler_ = device_->createSampler(sampler);

    // Only SPIR-V is built here; an interface wanting DXIL gets the same pair and fails to make it.
    const shaders::EmbeddedShader& vs = shaders::uiVS;
    const shaders::EmbeddedShader& ps = shaders::uiPS;
    vertex_shader_ = device_->createShader(vs.spirv, vs.spirvBytes, vs.entry, keel::RenderShaderFormat::SPIRV);
    pixel_shader_ = device_->createShader(ps.spirv, ps.spirvBytes, ps.entry, keel::RenderShaderFormat::SPIRV);
    (void)interface_;

    const keel::RenderSampler* samplers[] = {sampler_.get()};
    sampler_set_.begin();
    sampler_set_.addImmutableSampler(1, samplers);
    sampler_set_.end();
    sampler_set_.create(device_);
    texture_set_template_.begin();
    texture_slot_ = texture_set_template_.addTexture(2);
    texture_set_template_.end();

    keel::PipelineLayoutBuilder layout;
    layout.begin(false, true);
    layout.addPushConstant(0, 0, kPushConstantBytes, keel::RenderShaderStageFlag::VERTEX);
    layout.addDescriptorSet(sampler_set_);
    layout.addDescriptorSet(texture_set_template_);
    layout.end();
    pipeline_layout_ = device_->createPipelineLayout(layout.layoutDesc);

    pipeline_ = make_pipeline(*device_, pipeline_layout_.get(), vertex_shader_.get(), pixel_shader_.get(), 1, false);
    if (multisampling_.sampleCount > 1) {
        multisample_pipeline_ = make_pipeline(*device_, pipeline_layout_.get(), vertex_shader_.get(),
                                              pixel_shader_.get(), multisampling_.sampleCount, false);
        // The resolved image holds colours already weighted by their alpha (drawn over
        // transparent black): it goes over the target as such, not weighted a second time.
        composite_pipeline_ =
            make_pipeline(*device_, pipeline_layout_.get(), vertex_shader_.get(), pixel_shader_.get(), 1, true);
        composite_set_ = device_->createDescriptorSet(texture_set_template_.descriptorSetDesc);
        composite_vertices_ = device_->createBuffer(
            {sizeof(kCompositeTriangle), keel::RenderHeapType::UPLOAD, keel::RenderBufferFlag::VERTEX, false});
        if (void* mapped = composite_vertices_->map()) {
            std::memcpy(mapped, kCompositeTriangle, sizeof(kCompositeTriangle));
            composite_vertices_->unmap();
        }
    }

    copy_queue_ = device_->createCommandQueue(keel::RenderCommandListType::COPY);
    copy_list_ = copy_queue_->createCommandList();
    copy_fence_ = device_->createCommandFence();
}

RmlRenderInterface_Prism_impl::~RmlRenderInterface_Prism_impl() = default;

void RmlRenderInterface_Prism_impl::rebuild_multisample_targets(int32_t width, int32_t height) {
    multisample_framebuffer_.reset();
    multisample_texture_.reset();
    resolve_texture_.reset();
    resolve_texture_ = device_->createTexture(texture_desc(uint32_t(width), uint32_t(height), kTargetFormat, 1,
                                                           keel::RenderTextureFlag::RENDER_TARGET, true));
    multisample_texture_ =
        device_->createTexture(texture_desc(uint32_t(width), uint32_t(height), kTargetFormat,
                                            multisampling_.sampleCount, keel::RenderTextureFlag::RENDER_TARGET, true));
    const keel::RenderTexture* attachments[] = {multisample_texture_.get()};
    keel::RenderFramebufferDesc framebuffer;
    framebuffer.colorAttachments = attachments;
    framebuffer.colorAttachmentsCount = 1;
    multisample_framebuffer_ = device_->createFramebuffer(framebuffer);
    composite_set_->setTexture(texture_slot_, resolve_texture_.get(), keel::RenderTextureLayout::SHADER_READ);
}

void RmlRenderInterface_Prism_impl::start(keel::RenderCommandList* list, int32_t width, int32_t height) {
    list_ = list;
    // The previous frame's GPU work is complete (the renderer waits for it), so what it left
    // behind can go, before the targets are rebuilt.
    retired_buffers_.clear();
    retired_textures_.clear();
    if (multisampling_.sampleCount == 1) {
        list->setPipeline(pipeline_.get());
    } else {
        if (width != target_width_ || height != target_height_ || multisample_texture_ == nullptr) {
            rebuild_multisample_targets(width, height);
        }
        list->setPipeline(multisample_pipeline_.get());
    }
    list->setGraphicsPipelineLayout(pipeline_layout_.get());
    list->setGraphicsDescriptorSet(sampler_set_.descriptorSet.get(), 0);

    target_width_ = width;
    target_height_ = height;
    projection_ = uiengine::Matrix4f();
    float* p = projection_.m;
    p[0] = 2.0f / float(width);
    p[5] = -2.0f / float(height);
    p[10] = 0.0001f;
    p[12] = -1.0f;
    p[13] = 1.0f;
    p[14] = -0.0f;
    p[15] = 1.0f;
    mvp_ = projection_ * transform_;

    for (DynamicBuffer* buffer : {&vertex_buffer_, &index_buffer_}) {
        if (buffer->mapped != nullptr) {
            buffer->buffer->unmap();  // a frame that failed before its end
        }
        buffer->used = 0;
        buffer->mapped = static_cast<uint8_t*>(buffer->buffer->map());
    }

    if (multisampling_.sampleCount > 1) {
        keel::RenderTextureBarrier barrier{multisample_texture_.get(), keel::RenderTextureLayout::COLOR_WRITE};
        list->barriers(keel::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list->setFramebuffer(multisample_framebuffer_.get());
        const keel::RenderRect whole{0, 0, width, height};
        list->clearColor(0, {0.0f, 0.0f, 0.0f, 0.0f}, &whole, 1);
    }
}

uint64_t RmlRenderInterface_Prism_impl::append(DynamicBuffer& buffer, uint64_t bytes) {
    if (buffer.used + bytes > buffer.capacity) {
        // Draws already recorded this frame still read the old buffer: it is kept until the
        // next start.
        const uint64_t needed = buffer.used + bytes;
        buffer.buffer->unmap();
        retired_buffers_.push_back(std::move(buffer.buffer));
        buffer.capacity = needed + needed / 2;
        buffer.buffer = device_->createBuffer({buffer.capacity, keel::RenderHeapType::UPLOAD, buffer.usage, false});
        buffer.mapped = static_cast<uint8_t*>(buffer.buffer->map());
        buffer.used = 0;
    }
    const uint64_t offset = buffer.used;
    buffer.used += bytes;
    return offset;
}

void RmlRenderInterface_Prism_impl::RenderGeometry(const uiengine::Vertex* vertices, int num_vertices,
                                                   const uint32_t* indices, int num_indices,
                                                   uiengine::TextureHandle texture, uiengine::Vector2f translation) {
    if (list_ == nullptr || num_vertices <= 0 || num_indices <= 0) {
        return;
    }
    if (texture <= 1 && textures_.find(texture) == textures_.end()) {
        const uint8_t white[4] = {255, 255, 255, 255}, clear[4] = {0, 0, 0, 0};
        create_texture(texture, texture == 0 ? white : clear, {1, 1});
    }
    auto found = textures_.find(texture);
    if (found == textures_.end()) {
        return;  // a handle that is neither reserved nor live draws nothing
    }

    const uint64_t vertex_bytes = uint64_t(num_vertices) * kVertexStride;
    const uint64_t index_bytes = uint64_t(num_indices) * sizeof(uint32_t);
    const uint64_t vertex_offset = append(vertex_buffer_, vertex_bytes);
    const uint64_t index_offset = append(index_buffer_, index_bytes);
    if (vertex_buffer_.mapped == nullptr || index_buffer_.mapped == nullptr) {
        return;
    }
    std::memcpy(vertex_buffer_.mapped + vertex_offset, vertices, size_t(vertex_bytes));
    std::memcpy(index_buffer_.mapped + index_offset, indices, size_t(index_bytes));

    const keel::RenderViewport viewport{0.0f, 0.0f, float(target_width_), float(target_height_), 0.0f, 1.0f};
    list_->setViewports(&viewport, 1);
    const keel::RenderRect scissor = scissor_enabled_
                                         ? keel::RenderRect{scissor_x_, scissor_y_, scissor_x_ + scissor_width_,
                                                            scissor_y_ + scissor_height_}
                                         : keel::RenderRect{0, 0, target_width_, target_height_};
    list_->setScissors(&scissor, 1);

    const keel::RenderIndexBufferView index_view{index_buffer_.buffer->at(index_offset), uint32_t(index_bytes),
                                                 keel::RenderFormat::R32_UINT};
    list_->setIndexBuffer(&index_view);
    const keel::RenderVertexBufferView vertex_view{vertex_buffer_.buffer->at(vertex_offset), uint32_t(vertex_bytes)};
    const keel::RenderInputSlot slot{0, kVertexStride, keel::RenderInputSlotClassification::PER_VERTEX};
    list_->setVertexBuffers(0, &vertex_view, 1, &slot);

    TextureData& data = found->second;
    if (!data.transitioned) {
        keel::RenderTextureBarrier barrier{data.texture.get(), keel::RenderTextureLayout::SHADER_READ};
        list_->barriers(keel::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        data.transitioned = true;
    }
    list_->setGraphicsDescriptorSet(data.descriptor_set.get(), 1);

    PushConstants constants;
    std::memcpy(constants.transform, mvp_.m, sizeof(constants.transform));
    constants.translation[0] = translation.x;
    constants.translation[1] = translation.y;
    list_->setGraphicsPushConstants(0, &constants, 0, sizeof(constants));
    list_->drawIndexedInstanced(uint32_t(num_indices), 1, 0, 0, 0);
}

void RmlRenderInterface_Prism_impl::SetScissorRegion(int x, int y, int width, int height) {
    scissor_x_ = x;
    scissor_y_ = y;
    scissor_width_ = width;
    scissor_height_ = height;
}

void RmlRenderInterface_Prism_impl::SetTransform(const uiengine::Matrix4f* transform) {
    transform_ = transform != nullptr ? *transform : uiengine::Matrix4f::identity();
    mvp_ = projection_ * transform_;
}

void RmlRenderInterface_Prism_impl::end(keel::RenderCommandList* list, keel::RenderFramebuffer* framebuffer) {
    if (multisampling_.sampleCount > 1) {
        keel::RenderTextureBarrier resolve[] = {
            {multisample_texture_.get(), keel::RenderTextureLayout::RESOLVE_SOURCE},
            {resolve_texture_.get(), keel::RenderTextureLayout::RESOLVE_DEST},
        };
        list->barriers(keel::RenderBarrierStage::COPY, nullptr, 0, resolve, 2);
        list->resolveTexture(resolve_texture_.get(), multisample_texture_.get());
        keel::RenderTextureBarrier read{resolve_texture_.get(), keel::RenderTextureLayout::SHADER_READ};
        list->barriers(keel::RenderBarrierStage::GRAPHICS, nullptr, 0, &read, 1);

        list->setFramebuffer(framebuffer);
        list->setPipeline(composite_pipeline_.get());
        list->setGraphicsPipelineLayout(pipeline_layout_.get());
        list->setGraphicsDescriptorSet(sampler_set_.descriptorSet.get(), 0);
        list->setGraphicsDescriptorSet(composite_set_.get(), 1);
        // Its own full-target viewport: a frame without draws set none.
        const keel::RenderViewport viewport{0.0f, 0.0f, float(target_width_), float(target_height_), 0.0f, 1.0f};
        list->setViewports(&viewport, 1);
        const keel::RenderRect scissor{0, 0, target_width_, target_height_};
        list->setScissors(&scissor, 1);
        const keel::RenderVertexBufferView view{composite_vertices_.get(), sizeof(kCompositeTriangle)};
        const keel::RenderInputSlot slot{0, kVertexStride, keel::RenderInputSlotClassification::PER_VERTEX};
        list->setVertexBuffers(0, &view, 1, &slot);
        PushConstants constants{};
        std::memcpy(constants.transform, uiengine::Matrix4f::identity().m, sizeof(constants.transform));
        list->setGraphicsPushConstants(0, &constants, 0, sizeof(constants));
        list->drawInstanced(3, 1, 0, 0);
    }
    for (DynamicBuffer* buffer : {&vertex_buffer_, &index_buffer_}) {
        if (buffer->mapped != nullptr) {
            buffer->buffer->unmap();
            buffer->mapped = nullptr;
        }
    }
    list_ = nullptr;
}

} // namespace zarnikui
