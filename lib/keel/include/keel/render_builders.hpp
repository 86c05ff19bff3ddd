#pragma once
// Builders of descriptor-set and pipeline-layout descriptions, shared by the renderer and the
// UI's render interface.
//
// A DescriptorSetBuilder is begun, given its ranges (each add returns the index of the range's
// first descriptor in the set) and ended; its description then stays valid for the builder's
// life, immutable-sampler arrays included (the builder keeps its own copies). Given a device,
// `create` makes the live set. A PipelineLayoutBuilder collects push-constant ranges and finished
// set descriptions, copying what they point to, and ending it fills the layout description.
// Neither copies itself: keep a builder where it was made while its description is in use.
#include <cstdint>
#include <memory>
#include <vector>

#include "keel/render_interface.hpp"

namespace keel {

// Immutable-sampler arrays copied into a builder; their addresses never change.
using SamplerArrayCopies = std::vector<std::unique_ptr<const RenderSampler*[]>>;

struct DescriptorSetBuilder {
    SamplerArrayCopies samplerPointerArrays;
    std::vector<RenderDescriptorRange> descriptorRanges;
    RenderDescriptorSetDesc descriptorSetDesc;
    bool open = false;
    uint32_t descriptorCount = 0;
    std::unique_ptr<RenderDescriptorSet> descriptorSet;

    DescriptorSetBuilder() = default;
    DescriptorSetBuilder(const DescriptorSetBuilder&) = delete;
    DescriptorSetBuilder& operator=(const DescriptorSetBuilder&) = delete;
    // The live set (the last member) goes before the ranges and sampler copies it was made from.
    virtual ~DescriptorSetBuilder() = default;

    void begin() {
        samplerPointerArrays.clear();
        descriptorRanges.clear();
        descriptorSetDesc = {};
        open = true;
        descriptorCount = 0;
    }

    uint32_t addRange(uint32_t binding, RenderDescriptorRangeType type, uint32_t count = 1,
                      const RenderSampler* const* immutableSamplers = nullptr) {
        descriptorRanges.push_back({type, count, binding, immutableSamplers});
        const uint32_t first = descriptorCount;
        descriptorCount += count;
        return first;
    }
    uint32_t addConstantBuffer(uint32_t binding, uint32_t count = 1) {
        return addRange(binding, RenderDescriptorRangeType::CONSTANT_BUFFER, count);
    }
    uint32_t addFormattedBuffer(uint32_t binding, uint32_t count = 1) {
        return addRange(binding, RenderDescriptorRangeType::FORMATTED_BUFFER, count);
    }
    uint32_t addReadWriteFormattedBuffer(uint32_t binding, uint32_t count = 1) {
        return addRange(binding, RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER, count);
    }
    uint32_t addTexture(uint32_t binding, uint32_t count = 1) {
        return addRange(binding, RenderDescriptorRangeType::TEXTURE, count);
    }
    uint32_t addReadWriteTexture(uint32_t binding, uint32_t count = 1) {
        return addRange(binding, RenderDescriptorRangeType::READ_WRITE_TEXTURE, count);
    }
    uint32_t addSampler(uint32_t binding, uint32_t count = 1) {
        return addRange(binding, RenderDescriptorRangeType::SAMPLER, count);
    }
    uint32_t addStructuredBuffer(uint32_t binding, uint32_t count = 1) {
        return addRange(binding, RenderDescriptorRangeType::STRUCTURED_BUFFER, count);
    }
    uint32_t addReadWriteStructuredBuffer(uint32_t binding, uint32_t count = 1) {
        return addRange(binding, RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER, count);
    }
    uint32_t addByteAddressBuffer(uint32_t binding, uint32_t count = 1) {
        return addRange(binding, RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER, count);
    }
    uint32_t addReadWriteByteAddressBuffer(uint32_t binding, uint32_t count = 1) {
        return addRange(binding, RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER, count);
    }
    uint32_t addAccelerationStructure(uint32_t binding, uint32_t count = 1) {
        return addRange(binding, RenderDescriptorRangeType::ACCELERATION_STRUCTURE, count);
    }
    // A sampler range of `count` immutable samplers; the array is copied.
    uint32_t addImmutableSampler(uint32_t binding, const RenderSampler* const* samplers, uint32_t count = 1);

    void end(bool lastRangeIsBoundless = false, uint32_t boundlessRangeSize = 0) {
        descriptorSetDesc.descriptorRanges = descriptorRanges.data();
        descriptorSetDesc.descriptorRangesCount = uint32_t(descriptorRanges.size());
        descriptorSetDesc.lastRangeIsBoundless = lastRangeIsBoundless;
        descriptorSetDesc.boundlessRangeSize = boundlessRangeSize;
        open = false;
    }

    void create(RenderDevice* device) { descriptorSet = device->createDescriptorSet(descriptorSetDesc); }
};

struct PipelineLayoutBuilder {
    std::vector<RenderPushConstantRange> pushConstantRanges;
    SamplerArrayCopies samplerPointerArrays;
    std::vector<RenderDescriptorRange> descriptorRanges;
    std::vector<RenderDescriptorSetDesc> descriptorSetDescs;
    std::vector<uint32_t> descriptorRangeIndexPerSet;
    RenderPipelineLayoutDesc layoutDesc;

    PipelineLayoutBuilder() = default;
    PipelineLayoutBuilder(const PipelineLayoutBuilder&) = delete;
    PipelineLayoutBuilder& operator=(const PipelineLayoutBuilder&) = delete;

    void begin(bool isLocal = false, bool allowInputLayout = false) {
        pushConstantRanges.clear();
        samplerPointerArrays.clear();
        descriptorRanges.clear();
        descriptorSetDescs.clear();
        descriptorRangeIndexPerSet.clear();
        layoutDesc = {};
        layoutDesc.isLocal = isLocal;
        layoutDesc.allowInputLayout = allowInputLayout;
    }

    void addPushConstant(uint32_t binding, uint32_t set, uint32_t size, uint32_t stageFlags, uint32_t offset = 0) {
        pushConstantRanges.push_back({binding, set, offset, size, stageFlags});
    }

    // Copies a finished set description (ranges and immutable samplers) and returns its set index.
    uint32_t addDescriptorSet(const RenderDescriptorSetDesc& desc);
    uint32_t addDescriptorSet(const DescriptorSetBuilder& builder) { return addDescriptorSet(builder.descriptorSetDesc); }

    void end();
};

} // namespace keel
