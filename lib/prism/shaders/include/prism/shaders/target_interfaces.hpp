#pragma once
// What the fixed pipelines share with the render targets, framebuffers and presentation: the
// target formats, and the descriptor sets those owners fill, in the form the pipelines need
// (their layouts go into the pipelines' layouts; the owners create live sets with the same
// classes). Members are the first descriptor index per binding.
#include <cstdint>

#include "keel/render_builders.hpp"

namespace Prism {

// Colour targets: four 16-bit unsigned-normalised channels with high precision, else four 8-bit.
inline keel::RenderFormat colorTargetFormat(bool highPrecision) {
    return highPrecision ? keel::RenderFormat::R16G16B16A16_UNORM : keel::RenderFormat::R8G8B8A8_UNORM;
}
inline keel::RenderFormat depthTargetFormat() { return keel::RenderFormat::D32_FLOAT; }

// Render targets.
struct BoxFilterDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gInput, gOutput;
    explicit BoxFilterDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct FramebufferChangesDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gNewInput, gCurInput, gOutputCount;
    explicit FramebufferChangesDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct FramebufferReinterpretDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gInputColor, gInputTLUT, gOutput;
    explicit FramebufferReinterpretDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct TextureCopyDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gInput;
    explicit TextureCopyDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct RenderTargetCopyDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gInput;
    explicit RenderTargetCopyDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct FramebufferWriteDescriptorTextureSet : keel::DescriptorSetBuilder {
    uint32_t gInput;
    explicit FramebufferWriteDescriptorTextureSet(keel::RenderDevice* device = nullptr);
};

// Presentation and framebuffer storage.
struct StorageSampleDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gColor, gDepth, gBoolean;
    explicit StorageSampleDescriptorSet(keel::RenderDevice* device = nullptr);
};

struct StorageDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gOutputChangeColor, gOutputChangeDepth, gOutputChangeBoolean;
    explicit StorageDescriptorSet(keel::RenderDevice* device = nullptr);
};

// A texture and one immutable sampler (the video-interface pass).
struct SingleBindingDescriptorSet : keel::DescriptorSetBuilder {
    uint32_t gInput, gSampler;
    explicit SingleBindingDescriptorSet(const keel::RenderSampler* sampler, keel::RenderDevice* device = nullptr);
};

} // namespace Prism
