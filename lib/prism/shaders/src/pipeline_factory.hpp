#pragma once
// The steps every fixed pipeline build repeats: shaders from the embedded blobs in the render
// interface's format, layouts from set descriptions and a push-constant block, and the shared
// state of the full-screen graphics pipelines.
#include <initializer_list>
#include <memory>

#include "keel/render_builders.hpp"
#include "prism/shaders/embedded_shaders.hpp"
#include "prism/shaders/fixed_pipelines.hpp"

namespace Prism {

class PipelineFactory {
public:
    PipelineFactory(keel::RenderInterface* renderInterface, keel::RenderDevice* device)
        : device(device), format(renderInterface->getCapabilities().shaderFormat) {}

    keel::RenderDevice* const device;
    const keel::RenderShaderFormat format;

    // The shader in the interface's format; a format with no code gets a shader made from no bytes.
    std::unique_ptr<keel::RenderShader> shader(const shaders::EmbeddedShader& shader) const;

    // Begins `layout`, adds one push-constant range (binding 0, set 0, offset 0; none when `size`
    // is 0) and the sets in set order, and ends it. The layout keeps copies: the sets may be
    // temporaries.
    static void describe(keel::PipelineLayoutBuilder& layout, uint32_t size, uint32_t stages,
                         std::initializer_list<const keel::DescriptorSetBuilder*> sets);
    template <class... Sets>
    static void describeWith(keel::PipelineLayoutBuilder& layout, uint32_t size, uint32_t stages,
                             const Sets&... sets) {
        describe(layout, size, stages, {static_cast<const keel::DescriptorSetBuilder*>(&sets)...});
    }
    // A new layout for `record` from a finished description (the record's old one is released).
    void createLayout(FixedPipeline& record, const keel::PipelineLayoutBuilder& layout) const;

    // A compute pipeline on the record's layout; its group size is the shader's own.
    void compute(FixedPipeline& record, const shaders::EmbeddedShader& shader) const;
    // describe + createLayout + compute for a record with a layout of its own.
    template <class... Sets>
    void compute(FixedPipeline& record, const shaders::EmbeddedShader& shader, uint32_t pushConstantSize,
                 const Sets&... sets) const {
        keel::PipelineLayoutBuilder layout;
        describeWith(layout, pushConstantSize, keel::RenderShaderStageFlag::COMPUTE, sets...);
        createLayout(record, layout);
        compute(record, shader);
    }

    // The shared graphics state: full-screen vertex shader, triangle list, no culling, no depth,
    // one render target of `target` written with `blend`, no vertex input, one sample.
    static keel::RenderGraphicsPipelineDesc fullScreen(const FixedPipeline& record, const keel::RenderShader* vertex,
                                                       const keel::RenderShader* pixel, keel::RenderFormat target,
                                                       const keel::RenderBlendDesc& blend);
    void graphics(FixedPipeline& record, const keel::RenderGraphicsPipelineDesc& desc) const;
};

// Blending of the fixed graphics pipelines.
namespace blend {
keel::RenderBlendDesc replace();
// colour = a x src + (1 - a) x dst, alpha = a + (1 - a) x dst alpha.
keel::RenderBlendDesc alpha();
// The colour blended by source alpha, the destination alpha kept; red, green and blue written.
keel::RenderBlendDesc colorAlphaKeepAlpha();
// colour = dst x src colour, the destination alpha kept; red, green and blue written.
keel::RenderBlendDesc multiply();
// colour and alpha = src + dst.
keel::RenderBlendDesc additive();
} // namespace blend

} // namespace Prism
