#include <gtest/gtest.h>

#include <memory>

#include "keel/render_builders.hpp"

namespace keel {
namespace {

struct FakeSampler : RenderSampler {};

TEST(DescriptorSetBuilder, RangesGetTheirFirstDescriptorIndexAndKeepTheirSamplerCopies) {
    FakeSampler a, b;
    DescriptorSetBuilder builder;
    builder.begin();
    EXPECT_TRUE(builder.open);
    EXPECT_EQ(builder.addTexture(3, 4), 0u);
    {
        // The array the caller passes goes away; the range must not point into it.
        auto samplers = std::make_unique<const RenderSampler*[]>(2);
        samplers[0] = &a;
        samplers[1] = &b;
        EXPECT_EQ(builder.addImmutableSampler(5, samplers.get(), 2), 4u);
        samplers[0] = nullptr;
    }
    EXPECT_EQ(builder.addReadWriteStructuredBuffer(7), 6u);
    builder.end();

    EXPECT_FALSE(builder.open);
    EXPECT_EQ(builder.descriptorCount, 7u);
    EXPECT_EQ(builder.descriptorSet, nullptr);
    const RenderDescriptorSetDesc& desc = builder.descriptorSetDesc;
    ASSERT_EQ(desc.descriptorRangesCount, 3u);
    EXPECT_FALSE(desc.lastRangeIsBoundless);
    const RenderDescriptorRange& sampler = desc.descriptorRanges[1];
    EXPECT_EQ(sampler.type, RenderDescriptorRangeType::SAMPLER);
    EXPECT_EQ(sampler.binding, 5u);
    EXPECT_EQ(sampler.count, 2u);
    EXPECT_EQ(sampler.immutableSampler[0], &a);
    EXPECT_EQ(sampler.immutableSampler[1], &b);

    // Beginning again starts from nothing.
    builder.begin();
    EXPECT_EQ(builder.addTexture(0, 8192), 0u);
    builder.end(true, 0);
    EXPECT_EQ(builder.descriptorSetDesc.descriptorRangesCount, 1u);
    EXPECT_TRUE(builder.descriptorSetDesc.lastRangeIsBoundless);
    EXPECT_TRUE(builder.samplerPointerArrays.empty());
}

TEST(PipelineLayoutBuilder, CopiesEverySetSoTheSourcesMayGo) {
    FakeSampler sampler;
    PipelineLayoutBuilder layout;
    layout.begin(false, true);
    layout.addPushConstant(0, 0, 48, RenderShaderStageFlag::VERTEX | RenderShaderStageFlag::PIXEL);
    {
        DescriptorSetBuilder first;
        first.begin();
        first.addConstantBuffer(1);
        const RenderSampler* samplers[] = {&sampler};
        first.addImmutableSampler(7, samplers, 1);
        first.end();
        EXPECT_EQ(layout.addDescriptorSet(first), 0u);
        // Enough sets that the builder's range storage has to grow and move.
        for (uint32_t set = 1; set < 6; set++) {
            DescriptorSetBuilder more;
            more.begin();
            for (uint32_t binding = 0; binding < 10; binding++) more.addTexture(binding);
            more.end();
            EXPECT_EQ(layout.addDescriptorSet(more), set);
        }
    }
    layout.end();

    const RenderPipelineLayoutDesc& desc = layout.layoutDesc;
    EXPECT_TRUE(desc.allowInputLayout);
    ASSERT_EQ(desc.pushConstantRangesCount, 1u);
    EXPECT_EQ(desc.pushConstantRanges[0].size, 48u);
    ASSERT_EQ(desc.descriptorSetDescsCount, 6u);
    const RenderDescriptorSetDesc& set0 = desc.descriptorSetDescs[0];
    ASSERT_EQ(set0.descriptorRangesCount, 2u);
    EXPECT_EQ(set0.descriptorRanges[1].binding, 7u);
    EXPECT_EQ(set0.descriptorRanges[1].immutableSampler[0], &sampler);
    const RenderDescriptorSetDesc& set5 = desc.descriptorSetDescs[5];
    ASSERT_EQ(set5.descriptorRangesCount, 10u);
    EXPECT_EQ(set5.descriptorRanges, layout.descriptorRanges.data() + 42);
    EXPECT_EQ(set5.descriptorRanges[9].binding, 9u);
}

} // namespace
} // namespace keel
