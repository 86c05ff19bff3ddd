#include "keel/render_builders.hpp"

#include <algorithm>

namespace keel {

namespace {

const RenderSampler* const* copySamplers(SamplerArrayCopies& copies, const RenderSampler* const* samplers,
                                         uint32_t count) {
    auto copy = std::make_unique<const RenderSampler*[]>(count);
    std::copy_n(samplers, count, copy.get());
    copies.push_back(std::move(copy));
    return copies.back().get();
}

} // namespace

uint32_t DescriptorSetBuilder::addImmutableSampler(uint32_t binding, const RenderSampler* const* samplers,
                                                   uint32_t count) {
    const RenderSampler* const* copy = copySamplers(samplerPointerArrays, samplers, count);
    return addRange(binding, RenderDescriptorRangeType::SAMPLER, count, copy);
}

uint32_t PipelineLayoutBuilder::addDescriptorSet(const RenderDescriptorSetDesc& desc) {
    const auto setIndex = uint32_t(descriptorSetDescs.size());
    descriptorRangeIndexPerSet.push_back(uint32_t(descriptorRanges.size()));
    descriptorSetDescs.push_back(desc);
    for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
        RenderDescriptorRange range = desc.descriptorRanges[i];
        if (range.immutableSampler != nullptr) {
            range.immutableSampler = copySamplers(samplerPointerArrays, range.immutableSampler, range.count);
        }
        descriptorRanges.push_back(range);
    }
    return setIndex;
}

void PipelineLayoutBuilder::end() {
    // The ranges may have moved while sets were added: point each set at its own copies now.
    for (size_t set = 0; set < descriptorSetDescs.size(); set++) {
        descriptorSetDescs[set].descriptorRanges = descriptorRanges.data() + descriptorRangeIndexPerSet[set];
    }
    layoutDesc.pushConstantRanges = pushConstantRanges.data();
    layoutDesc.pushConstantRangesCount = uint32_t(pushConstantRanges.size());
    layoutDesc.descriptorSetDescs = descriptorSetDescs.data();
    layoutDesc.descriptorSetDescsCount = uint32_t(descriptorSetDescs.size());
}

} // namespace keel
