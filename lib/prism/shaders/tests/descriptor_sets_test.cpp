// Descriptor-set descriptions: first-descriptor indices, immutable samplers, the raster layout's
// sets with and without ray tracing.
#include <gtest/gtest.h>

#include "prism/shaders/descriptor_sets.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/raster_descriptor_sets.hpp"
#include "support/recording_device.hpp"

namespace Prism {
namespace {

using keel::RenderDescriptorRangeType;

// A set of core pipelines built on the recording device, for its samplers.
struct BuiltSamplers {
    test::RecordingInterface renderInterface{keel::RenderShaderFormat::SPIRV};
    test::RecordingDevice device;
    FixedPipelineSet pipelines{false, false};
    BuiltSamplers() { pipelines.buildCorePipelines(&renderInterface, &device); }
};

TEST(DescriptorSets, IndexMembersCountTheDescriptorsBeforeThem) {
    const RSPProcessDescriptorSet process;
    EXPECT_EQ(process.descriptorSet, nullptr);
    EXPECT_EQ(process.descriptorSetDesc.descriptorRangesCount, 21u);
    EXPECT_EQ(process.srcPos, 0u);
    EXPECT_EQ(process.rspViewportVector, 12u);
    EXPECT_EQ(process.dstCol, 20u);  // binding 21
    EXPECT_EQ(process.descriptorSetDesc.descriptorRanges[20].binding, 21u);
    EXPECT_EQ(process.descriptorSetDesc.descriptorRanges[20].type, RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER);

    BuiltSamplers built;
    const ComposeDescriptorSet compose(built.pipelines);
    EXPECT_EQ(compose.gSampler, 0u);
    EXPECT_EQ(compose.unusedTexture, 1u);
    EXPECT_EQ(compose.gTransparent, 7u);
    EXPECT_EQ(compose.descriptorSetDesc.descriptorRanges[0].immutableSampler[0],
              built.pipelines.linearSamplers.clampClamp.get());
    const BicubicDescriptorSet bicubic(built.pipelines);
    EXPECT_EQ(bicubic.descriptorSetDesc.descriptorRanges[2].immutableSampler[0],
              built.pipelines.nearestSamplers.clampClamp.get());
}

TEST(DescriptorSets, DeviceCreatesTheSet) {
    test::RecordingDevice device;
    const RSPWorldDescriptorSet world(&device);
    EXPECT_NE(world.descriptorSet, nullptr);
    EXPECT_EQ(world.dstVel, 9u);
}

TEST(DescriptorSets, TextureArrayIsTheBoundlessLastRange) {
    keel::DescriptorSetBuilder textures;
    layouts::textureArray(textures);
    ASSERT_EQ(textures.descriptorSetDesc.descriptorRangesCount, 1u);
    EXPECT_EQ(textures.descriptorSetDesc.descriptorRanges[0].count, 8192u);
    EXPECT_EQ(textures.descriptorSetDesc.descriptorRanges[0].binding, 0u);
    EXPECT_TRUE(textures.descriptorSetDesc.lastRangeIsBoundless);
    EXPECT_EQ(textures.descriptorSetDesc.boundlessRangeSize, 0u);
}

TEST(RasterDescriptorSets, CommonSetWithAndWithoutRayTracing) {
    BuiltSamplers built;
    const RasterCommonDescriptorSet plain(built.pipelines, false);
    const RasterCommonDescriptorSet traced(built.pipelines, true);
    EXPECT_EQ(plain.descriptorSetDesc.descriptorRangesCount, 66u);
    EXPECT_EQ(plain.descriptorCount, 66u);
    EXPECT_EQ(traced.descriptorSetDesc.descriptorRangesCount, 67u);
    EXPECT_EQ(traced.descriptorCount, 67u);

    // Without binding 26 every later index is one lower, and its own member is 0.
    EXPECT_EQ(plain.accelerationStructure, 0u);
    EXPECT_EQ(traced.accelerationStructure, 25u);
    EXPECT_EQ(plain.byteAddressBuffers[0], 25u);
    EXPECT_EQ(traced.byteAddressBuffers[0], 26u);
    EXPECT_EQ(plain.readWriteTexture(RasterCommonDescriptorSet::gFilteredIndirectLight), 64u);
    EXPECT_EQ(traced.texture67, 66u);

    // Bindings 7 to 24: the first nine samplers of each set; the border samplers are not bound.
    const keel::RenderDescriptorRange* ranges = plain.descriptorSetDesc.descriptorRanges;
    EXPECT_EQ(ranges[6].binding, 7u);
    EXPECT_EQ(ranges[6].immutableSampler[0], built.pipelines.linearSamplers.wrapWrap.get());
    EXPECT_EQ(ranges[23].binding, 24u);
    EXPECT_EQ(ranges[23].immutableSampler[0], built.pipelines.nearestSamplers.clampClamp.get());
    for (uint32_t i = 0; i < plain.descriptorSetDesc.descriptorRangesCount; i++) {
        if (ranges[i].immutableSampler == nullptr) continue;
        EXPECT_NE(ranges[i].immutableSampler[0], built.pipelines.linearSamplers.borderBorder.get());
        EXPECT_NE(ranges[i].immutableSampler[0], built.pipelines.nearestSamplers.borderBorder.get());
    }
}

TEST(RasterDescriptorSets, PipelineLayoutHasFourSetsWithTwoEqualTextureArrays) {
    BuiltSamplers built;
    built.device.capabilities.raytracing = true;
    const auto layout = createRasterPipelineLayout(&built.device, built.pipelines);
    const test::RecordedLayout* recorded = test::recorded(layout);
    ASSERT_NE(recorded, nullptr);
    ASSERT_EQ(recorded->pushConstants.size(), 1u);
    EXPECT_EQ(recorded->pushConstants[0].size, 48u);
    EXPECT_EQ(recorded->pushConstants[0].stageFlags,
              keel::RenderShaderStageFlag::VERTEX | keel::RenderShaderStageFlag::PIXEL);
    ASSERT_EQ(recorded->sets.size(), 4u);
    EXPECT_EQ(recorded->sets[0].ranges.size(), 67u);
    for (size_t set : {1, 2}) {
        ASSERT_EQ(recorded->sets[set].ranges.size(), 1u);
        EXPECT_EQ(recorded->sets[set].ranges[0].count, 8192u);
        EXPECT_TRUE(recorded->sets[set].lastRangeIsBoundless);
    }
    EXPECT_EQ(recorded->sets[3].ranges[2].binding, 2u);
    EXPECT_EQ(recorded->sets[0].samplers[6], std::vector<const keel::RenderSampler*>{
                                                 built.pipelines.linearSamplers.wrapWrap.get()});
}

} // namespace
} // namespace Prism
