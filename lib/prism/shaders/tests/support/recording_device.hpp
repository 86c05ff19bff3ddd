#pragma once
// A render interface and device that create nothing on a GPU but keep what each create call was
// given, so that tests can read back the descriptions behind a pipeline, layout, shader or
// sampler. Counts the objects alive to catch leaks and double releases.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "keel/render_interface.hpp"

namespace Prism::test {

// Counts the objects of one device that are alive (objects may be made on several threads).
struct Counted {
    std::shared_ptr<std::atomic<int>> alive;
    explicit Counted(std::shared_ptr<std::atomic<int>> counter) : alive(std::move(counter)) { ++*alive; }
    Counted(const Counted&) = delete;
    ~Counted() { --*alive; }
};

struct ShaderInfo {
    const void* code = nullptr;
    uint64_t size = 0;
    std::string entry;
    keel::RenderShaderFormat format = keel::RenderShaderFormat::UNDEFINED;
};

struct RecordedShader : keel::RenderShader, Counted {
    using Counted::Counted;
    ShaderInfo info;
    void reservedShaderOperation() override {}
};

struct RecordedSampler : keel::RenderSampler, Counted {
    using Counted::Counted;
    keel::RenderSamplerDesc desc;
};

struct RecordedLayout : keel::RenderPipelineLayout, Counted {
    using Counted::Counted;
    std::vector<keel::RenderPushConstantRange> pushConstants;
    struct Set {
        std::vector<keel::RenderDescriptorRange> ranges;
        // Per range, copies of its immutable samplers (the ranges' own pointers die with the builder).
        std::vector<std::vector<const keel::RenderSampler*>> samplers;
        bool lastRangeIsBoundless = false;
        uint32_t boundlessRangeSize = 0;
    };
    std::vector<Set> sets;
};

struct RecordedPipeline : keel::RenderPipeline, Counted {
    using Counted::Counted;
    bool compute = false;
    const RecordedLayout* layout = nullptr;
    ShaderInfo computeShader, vertexShader, pixelShader;  // copies: the shaders are released early
    keel::RenderGraphicsPipelineDesc desc;
    std::vector<keel::RenderInputElement> inputElements;
    void setName(const std::string&) const override {}
    keel::RenderPipelineProgram getProgram(const std::string&) const override { return {}; }
};

struct RecordingDevice : keel::RenderDevice {
    keel::RenderDeviceCapabilities capabilities;
    keel::RenderDeviceDescription description;
    std::shared_ptr<std::atomic<int>> alive = std::make_shared<std::atomic<int>>(0);

    std::unique_ptr<keel::RenderDescriptorSet> createDescriptorSet(const keel::RenderDescriptorSetDesc&) override;
    std::unique_ptr<keel::RenderShader> createShader(const void* data, uint64_t size, const char* entry,
                                                     keel::RenderShaderFormat format) override;
    std::unique_ptr<keel::RenderSampler> createSampler(const keel::RenderSamplerDesc& desc) override;
    std::unique_ptr<keel::RenderPipeline> createComputePipeline(const keel::RenderComputePipelineDesc& desc) override;
    std::unique_ptr<keel::RenderPipeline> createGraphicsPipeline(const keel::RenderGraphicsPipelineDesc& desc) override;
    std::unique_ptr<keel::RenderPipelineLayout> createPipelineLayout(const keel::RenderPipelineLayoutDesc& desc) override;

    // Not used by the fixed pipelines.
    std::unique_ptr<keel::RenderPipeline> createRaytracingPipeline(const keel::RenderRaytracingPipelineDesc&,
                                                                   const keel::RenderPipeline*) override { return nullptr; }
    std::unique_ptr<keel::RenderCommandQueue> createCommandQueue(keel::RenderCommandListType) override { return nullptr; }
    std::unique_ptr<keel::RenderBuffer> createBuffer(const keel::RenderBufferDesc&) override { return nullptr; }
    std::unique_ptr<keel::RenderTexture> createTexture(const keel::RenderTextureDesc&) override { return nullptr; }
    std::unique_ptr<keel::RenderAccelerationStructure> createAccelerationStructure(
        const keel::RenderAccelerationStructureDesc&) override { return nullptr; }
    std::unique_ptr<keel::RenderPool> createPool(const keel::RenderPoolDesc&) override { return nullptr; }
    std::unique_ptr<keel::RenderCommandFence> createCommandFence() override { return nullptr; }
    std::unique_ptr<keel::RenderCommandSemaphore> createCommandSemaphore() override { return nullptr; }
    std::unique_ptr<keel::RenderFramebuffer> createFramebuffer(const keel::RenderFramebufferDesc&) override { return nullptr; }
    std::unique_ptr<keel::RenderQueryPool> createQueryPool(uint32_t) override { return nullptr; }
    void setBottomLevelASBuildInfo(keel::RenderBottomLevelASBuildInfo&, const keel::RenderBottomLevelASMesh*, uint32_t,
                                   bool, bool) override {}
    void setTopLevelASBuildInfo(keel::RenderTopLevelASBuildInfo&, const keel::RenderTopLevelASInstance*, uint32_t, bool,
                                bool) override {}
    void setShaderBindingTableInfo(keel::RenderShaderBindingTableInfo&, const keel::RenderShaderBindingGroups&,
                                   const keel::RenderPipeline*, keel::RenderDescriptorSet**, uint32_t) override {}
    const keel::RenderDeviceCapabilities& getCapabilities() const override { return capabilities; }
    const keel::RenderDeviceDescription& getDescription() const override { return description; }
    uint32_t getSampleCountsSupported(keel::RenderFormat) const override { return 1 | 4; }
    bool reservedQueryA() const override { return false; }
    bool reservedQueryB() const override { return false; }
};

struct RecordingInterface : keel::RenderInterface {
    keel::RenderInterfaceCapabilities capabilities;
    std::vector<std::string> names{"recording"};
    explicit RecordingInterface(keel::RenderShaderFormat format) { capabilities.shaderFormat = format; }
    std::unique_ptr<keel::RenderDevice> createDevice(const std::string&) override {
        return std::make_unique<RecordingDevice>();
    }
    const std::vector<std::string>& getDeviceNames() const override { return names; }
    const keel::RenderInterfaceCapabilities& getCapabilities() const override { return capabilities; }
};

// The recorded form of a created object (null for null).
inline const RecordedPipeline* recorded(const std::unique_ptr<keel::RenderPipeline>& pipeline) {
    return dynamic_cast<const RecordedPipeline*>(pipeline.get());
}
inline const RecordedLayout* recorded(const std::unique_ptr<keel::RenderPipelineLayout>& layout) {
    return dynamic_cast<const RecordedLayout*>(layout.get());
}
inline const RecordedSampler* recorded(const std::unique_ptr<keel::RenderSampler>& sampler) {
    return dynamic_cast<const RecordedSampler*>(sampler.get());
}

} // namespace Prism::test
