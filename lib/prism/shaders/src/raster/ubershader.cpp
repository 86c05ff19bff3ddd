#include "prism/shaders/ubershader.hpp"

#include <algorithm>

#include "prism/shaders/embedded_shaders.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/raster_descriptor_sets.hpp"
#include "prism/shaders/target_interfaces.hpp"

namespace Prism {

using namespace keel;

namespace {

constexpr uint32_t UbershaderPipelines = 8;

uint32_t pipelineIndex(const PipelineCreation& c) {
    return uint32_t(c.depthTest) + 2 * uint32_t(c.depthWrite) + 4 * uint32_t(c.coverageAdd);
}

std::unique_ptr<RenderShader> createShader(RenderDevice* device, RenderShaderFormat format,
                                           const shaders::EmbeddedShader& shader) {
    if (format == RenderShaderFormat::SPIRV) {
        return device->createShader(shader.spirv, shader.spirvBytes, shader.entry, format);
    }
    return device->createShader(shader.dxil, shader.dxilBytes, shader.entry, format);
}

} // namespace

Ubershader::Ubershader(RenderDevice* device, RenderShaderFormat format, const RenderMultisampling& multisampling,
                       const FixedPipelineSet& fixedPipelines, uint32_t threadCount) {
    if (format != RenderShaderFormat::DXIL && format != RenderShaderFormat::SPIRV) {
        ready = true;
        return;
    }
    const bool multisampled = multisampling.sampleCount >= 2;
    vertexShader = createShader(device, format, shaders::ubershaderVS);
    pixelShader = createShader(device, format, multisampled ? shaders::ubershaderPSMS : shaders::ubershaderPS);
    layout = createRasterPipelineLayout(device, fixedPipelines);

    // Pipeline i goes to list i mod the thread count: pipeline 0 is the first job of list 0.
    threadCount = std::max(threadCount, 1u);
    jobs.resize(std::min(threadCount, UbershaderPipelines));
    for (uint32_t i = 0; i < UbershaderPipelines; i++) {
        PipelineCreation job;
        job.device = device;
        job.pipelineLayout = layout.get();
        job.vertexShader = vertexShader.get();
        job.pixelShader = pixelShader.get();
        job.alphaBlend = true;
        job.noDepthClip = true;
        job.depthTest = (i & 1) != 0;
        job.depthWrite = (i & 2) != 0;
        job.coverageAdd = (i & 4) != 0;
        job.usesHDR = fixedPipelines.usesHDR;
        job.multisampling = multisampling;
        jobs[i % threadCount].push_back(job);
    }
    for (uint32_t k = 0; k < uint32_t(jobs.size()); k++) {
        threads.emplace_back(&Ubershader::buildLoop, this, k);
    }

    // Meanwhile the dither-noise pipelines, here on the constructing thread.
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.vertexShader = vertexShader.get();
    desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
    desc.cullMode = RenderCullMode::NONE;
    desc.frontFace = RenderFrontFace::CLOCKWISE;
    desc.depthClipEnabled = false;
    desc.depthEnabled = false;
    desc.depthWriteEnabled = false;
    desc.multisampling = multisampling;
    desc.renderTargetCount = 1;
    desc.renderTargetFormat[0] = colorTargetFormat(fixedPipelines.usesHDR);
    desc.depthTargetFormat = depthTargetFormat();
    describeRasterVertexInput(desc);
    RenderBlendDesc& blend = desc.renderTargetBlend[0];
    blend.blendEnabled = 1;
    blend.srcBlend = RenderBlend::ONE;
    blend.dstBlend = RenderBlend::ONE;
    blend.srcBlendAlpha = RenderBlend::ZERO;
    blend.dstBlendAlpha = RenderBlend::ONE;
    blend.blendOpAlpha = RenderBlendOperation::ADD;
    const struct {
        uint32_t index;
        const shaders::EmbeddedShader* shader;
        RenderBlendOperation operation;
    } noise[] = {{DitherNoiseAdd, &shaders::ditherNoiseAddPS, RenderBlendOperation::ADD},
                 {DitherNoiseSubtract, &shaders::ditherNoiseSubtractPS, RenderBlendOperation::REV_SUBTRACT},
                 {DitherNoiseNegative, &shaders::ditherNoiseNegativePS, RenderBlendOperation::REV_SUBTRACT}};
    for (const auto& n : noise) {
        const std::unique_ptr<RenderShader> shader = createShader(device, format, *n.shader);
        desc.pixelShader = shader.get();
        blend.blendOp = n.operation;
        pipelines[n.index] = device->createGraphicsPipeline(desc);
    }
}

void Ubershader::buildLoop(uint32_t thread) {
    if (thread != 0) {
        std::unique_lock lock(mutex);
        firstBuilt.wait(lock, [this] { return firstDone; });
    }
    for (const PipelineCreation& job : jobs[thread]) {
        const uint32_t index = pipelineIndex(job);
        if (index == 0) {
            {
                std::lock_guard lock(mutex);
                pipelines[0] = createRasterPipeline(job);
                // Set even when the creation failed, so that the other threads never wait forever.
                firstDone = true;
            }
            firstBuilt.notify_all();
        } else {
            pipelines[index] = createRasterPipeline(job);
        }
    }
}

void Ubershader::waitForPipelines() {
    if (ready) {
        return;
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    threads.clear();
    jobs.clear();
    vertexShader.reset();
    pixelShader.reset();
    ready = true;
}

std::vector<std::vector<uint32_t>> Ubershader::jobIndices() const {
    std::vector<std::vector<uint32_t>> result;
    for (const auto& list : jobs) {
        result.emplace_back();
        for (const PipelineCreation& job : list) result.back().push_back(pipelineIndex(job));
    }
    return result;
}

Ubershader::~Ubershader() {
    waitForPipelines();
}

} // namespace Prism
