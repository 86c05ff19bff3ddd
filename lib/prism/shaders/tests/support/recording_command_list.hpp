#pragma once
// A command list that records the barriers and buffer copies it is given and does nothing else,
// for tests that check what a recorder asked for.
#include <vector>

#include "keel/render_interface.hpp"

namespace Prism::test {

struct RecordingCommandList : keel::RenderCommandList {
    struct Barriers {
        uint32_t stages;
        std::vector<keel::RenderBufferBarrier> buffers;
    };
    struct Copy {
        const keel::RenderBuffer* destination;
        uint64_t destinationOffset;
        const keel::RenderBuffer* source;
        uint64_t sourceOffset;
        uint64_t size;
    };
    std::vector<Barriers> barrierCalls;
    std::vector<Copy> copies;

    void barriers(uint32_t stages, const keel::RenderBufferBarrier* bufferBarriers, uint32_t bufferBarriersCount,
                  const keel::RenderTextureBarrier*, uint32_t) override {
        barrierCalls.push_back({stages, {bufferBarriers, bufferBarriers + bufferBarriersCount}});
    }
    void copyBufferRegion(keel::RenderBufferReference dst, keel::RenderBufferReference src, uint64_t size) override {
        copies.push_back({dst.ref, dst.offset, src.ref, src.offset, size});
    }

    void begin() override {}
    void end() override {}
    void dispatch(uint32_t, uint32_t, uint32_t) override {}
    void traceRays(uint32_t, uint32_t, uint32_t, keel::RenderBufferReference,
                   const keel::RenderShaderBindingGroupsInfo&) override {}
    void drawInstanced(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void drawIndexedInstanced(uint32_t, uint32_t, uint32_t, int32_t, uint32_t) override {}
    void setPipeline(const keel::RenderPipeline*) override {}
    void setComputePipelineLayout(const keel::RenderPipelineLayout*) override {}
    void setComputePushConstants(uint32_t, const void*, uint32_t, uint32_t) override {}
    void setComputeDescriptorSet(keel::RenderDescriptorSet*, uint32_t) override {}
    void setGraphicsPipelineLayout(const keel::RenderPipelineLayout*) override {}
    void setGraphicsPushConstants(uint32_t, const void*, uint32_t, uint32_t) override {}
    void setGraphicsDescriptorSet(keel::RenderDescriptorSet*, uint32_t) override {}
    void setGraphicsRootDescriptor(keel::RenderBufferReference, uint32_t) override {}
    void setRaytracingPipelineLayout(const keel::RenderPipelineLayout*) override {}
    void setRaytracingPushConstants(uint32_t, const void*, uint32_t, uint32_t) override {}
    void setRaytracingDescriptorSet(keel::RenderDescriptorSet*, uint32_t) override {}
    void setIndexBuffer(const keel::RenderIndexBufferView*) override {}
    void setVertexBuffers(uint32_t, const keel::RenderVertexBufferView*, uint32_t, const keel::RenderInputSlot*) override {}
    void setViewports(const keel::RenderViewport*, uint32_t) override {}
    void setScissors(const keel::RenderRect*, uint32_t) override {}
    void setFramebuffer(const keel::RenderFramebuffer*) override {}
    void setDepthBias(float, float, float) override {}
    void clearColor(uint32_t, keel::RenderColor, const keel::RenderRect*, uint32_t) override {}
    void clearDepth(bool, bool, float, uint32_t, const keel::RenderRect*, uint32_t) override {}
    void copyTextureRegion(const keel::RenderTextureCopyLocation&, const keel::RenderTextureCopyLocation&, uint32_t,
                           uint32_t, uint32_t, const keel::RenderBox*) override {}
    void copyBuffer(const keel::RenderBuffer*, const keel::RenderBuffer*) override {}
    void copyTexture(const keel::RenderTexture*, const keel::RenderTexture*) override {}
    void resolveTexture(const keel::RenderTexture*, const keel::RenderTexture*) override {}
    void resolveTextureRegion(const keel::RenderTexture*, uint32_t, uint32_t, const keel::RenderTexture*,
                              const keel::RenderRect*, keel::RenderResolveMode) override {}
    void buildBottomLevelAS(const keel::RenderAccelerationStructure*, keel::RenderBufferReference,
                            const keel::RenderBottomLevelASBuildInfo&) override {}
    void buildTopLevelAS(const keel::RenderAccelerationStructure*, keel::RenderBufferReference,
                         keel::RenderBufferReference, const keel::RenderTopLevelASBuildInfo&) override {}
    void discardTexture(const keel::RenderTexture*) override {}
    void resetQueryPool(const keel::RenderQueryPool*, uint32_t, uint32_t) override {}
    void writeTimestamp(const keel::RenderQueryPool*, uint32_t) override {}
    void copyTextureToBuffer(const keel::RenderTextureCopyLocation&, const keel::RenderTextureCopyLocation&,
                             const keel::RenderBox*) override {}
};

} // namespace Prism::test
