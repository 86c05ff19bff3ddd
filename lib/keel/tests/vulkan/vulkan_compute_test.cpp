#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "fill_comp.h"
#include "vulkan/vulkan_backend.hpp"
#include "views_comp.h"
#include "vulkan_test_base.hpp"

namespace keel {
namespace {

using VulkanComputeTest = test::VulkanTest;

TEST_F(VulkanComputeTest, DispatchWritesAStorageBuffer) {
    constexpr uint32_t count = 1000;
    const RenderDescriptorRange range{RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER, 1, 0, nullptr};
    const RenderDescriptorSetDesc setDesc{&range, 1, false, 0};
    const RenderPushConstantRange pushRange{0, 0, 0, 8, RenderShaderStageFlag::COMPUTE};
    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.pushConstantRanges = &pushRange;
    layoutDesc.pushConstantRangesCount = 1;
    layoutDesc.descriptorSetDescs = &setDesc;
    layoutDesc.descriptorSetDescsCount = 1;
    auto layout = device().createPipelineLayout(layoutDesc);
    auto shader = context->shader(fill_comp_spv, sizeof(fill_comp_spv));
    const RenderSpecConstant multiplier{0, 3};
    auto pipeline = device().createComputePipeline({layout.get(), shader.get(), &multiplier, 1});
    EXPECT_EQ(pipeline->getProgram("anything").programIndex, 0u);

    auto storage = device().createBuffer({count * 4, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE, false});
    auto readback = device().createBuffer({count * 4, RenderHeapType::READBACK, RenderBufferFlag::NONE, false});
    auto set = device().createDescriptorSet(setDesc);
    set->setBuffer(0, storage.get());  // size 0: the whole buffer

    context->run([&](RenderCommandList& list) {
        RenderBufferBarrier barrier{storage.get(), RenderBufferAccess::WRITE};
        list.barriers(RenderBarrierStage::COMPUTE, &barrier, 1, nullptr, 0);
        list.setPipeline(pipeline.get());
        list.setComputePipelineLayout(layout.get());
        list.setComputeDescriptorSet(set.get(), 0);
        const uint32_t constants[2] = {count, 7};
        list.setComputePushConstants(0, constants);  // size 0: the whole range
        list.dispatch((count + 63) / 64, 1, 1);
        barrier.accessBits = RenderBufferAccess::READ;
        list.barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
        list.copyBuffer(readback.get(), storage.get());
    });
    std::vector<uint32_t> values(count);
    void* data = readback->map();
    ASSERT_NE(data, nullptr);
    std::memcpy(values.data(), data, count * 4);
    readback->unmap();
    for (uint32_t i = 0; i < count; i++) {
        ASSERT_EQ(values[i], i * 3 + 7) << "element " << i;
    }
}

TEST_F(VulkanComputeTest, CopiesBetweenBuffersAndTextures) {
    // Upload a 4x4 image, copy it texture to texture, read it back through a buffer region copy.
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; i++) texels[i] = 0x01020304u * (i + 1);
    auto upload = context->uploadBuffer(texels.data(), 64, RenderBufferFlag::NONE);
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = desc.height = 4;
    desc.format = RenderFormat::R8G8B8A8_UINT;
    auto first = device().createTexture(desc);
    auto second = device().createTexture(desc);
    context->run([&](RenderCommandList& list) {
        RenderTextureBarrier barriers[] = {{first.get(), RenderTextureLayout::COPY_DEST},
                                           {second.get(), RenderTextureLayout::COPY_DEST}};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
        list.copyTextureRegion(RenderTextureCopyLocation::Subresource(first.get()),
                               RenderTextureCopyLocation::PlacedFootprint(upload.get(), desc.format, 4, 4, 1, 4));
        barriers[0].layout = RenderTextureLayout::COPY_SOURCE;
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 1);
        list.copyTexture(second.get(), first.get());
    });
    const std::vector<uint8_t> pixels = context->readback(*second, desc.format, 4, 4);
    EXPECT_EQ(std::memcmp(pixels.data(), texels.data(), 64), 0);

    // A region copy between buffers at offsets.
    auto target = device().createBuffer({64, RenderHeapType::READBACK, RenderBufferFlag::NONE, false});
    context->run([&](RenderCommandList& list) { list.copyBufferRegion(target->at(16), upload->at(8), 32); });
    const auto* bytes = static_cast<const uint8_t*>(target->map());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes + 16, reinterpret_cast<const uint8_t*>(texels.data()) + 8, 32), 0);
    target->unmap();
}

} // namespace
} // namespace keel

namespace keel {
namespace {

// Threads with a queue, list and fence each submit at once; virtual queues that share a
// hardware queue take turns on its lock (the validation layer reports unsynchronised use).
TEST_F(VulkanComputeTest, ThreadsSubmitOnVirtualQueuesAtOnce) {
    constexpr int threadCount = 4, rounds = 20;
    auto source = context->uploadBuffer(std::vector<uint32_t>(64, 0x5A5A5A5Au).data(), 256, RenderBufferFlag::NONE);
    std::vector<std::unique_ptr<RenderBuffer>> targets;
    for (int t = 0; t < threadCount; t++) {
        targets.push_back(device().createBuffer({256, RenderHeapType::READBACK, RenderBufferFlag::NONE, false}));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; t++) {
        threads.emplace_back([&, t] {
            auto queue = device().createCommandQueue(t % 2 ? RenderCommandListType::COPY : RenderCommandListType::DIRECT);
            auto list = queue->createCommandList();
            auto fence = device().createCommandFence();
            for (int r = 0; r < rounds; r++) {
                list->begin();
                list->copyBufferRegion(targets[t]->at(0), source->at(0), 256);
                list->end();
                queue->executeCommandList(list.get(), fence.get());
                queue->waitForCommandFence(fence.get());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (auto& target : targets) {
        const auto* words = static_cast<const uint32_t*>(target->map());
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(words[63], 0x5A5A5A5Au);
        target->unmap();
    }
}

} // namespace
} // namespace keel

namespace keel {
namespace {

// A formatted view wins over a structured view; a structured view starts the range at its
// first element, and a whole-buffer size then ends at the buffer's end.
TEST_F(VulkanComputeTest, FormattedAndStructuredBufferViews) {
    std::vector<uint32_t> texels(64), words(64);
    for (uint32_t i = 0; i < 64; i++) {
        texels[i] = 100 + i;
        words[i] = 200 + i;
    }
    auto formatted = context->uploadBuffer(texels.data(), 256, RenderBufferFlag::FORMATTED);
    auto structured = context->uploadBuffer(words.data(), 256, RenderBufferFlag::STORAGE);
    auto result = device().createBuffer({128, RenderHeapType::READBACK, RenderBufferFlag::STORAGE, false});
    auto view = formatted->createBufferFormattedView(RenderFormat::R32_UINT);

    const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::FORMATTED_BUFFER, 1, 0, nullptr},
                                            {RenderDescriptorRangeType::STRUCTURED_BUFFER, 1, 1, nullptr},
                                            {RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER, 1, 2, nullptr}};
    const RenderDescriptorSetDesc setDesc{ranges, 3, false, 0};
    auto set = device().createDescriptorSet(setDesc);
    const RenderBufferStructuredView ignored{4, 7};
    set->setBuffer(0, formatted.get(), 0, &ignored, view.get());
    const RenderBufferStructuredView fromElement{16, 1};
    set->setBuffer(1, structured.get(), 0, &fromElement);
    set->setBuffer(2, result.get());

    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.descriptorSetDescs = &setDesc;
    layoutDesc.descriptorSetDescsCount = 1;
    auto layout = device().createPipelineLayout(layoutDesc);
    auto shader = context->shader(views_comp_spv, sizeof(views_comp_spv));
    auto pipeline = device().createComputePipeline({layout.get(), shader.get(), nullptr, 0});
    context->run([&](RenderCommandList& list) {
        RenderBufferBarrier barrier{result.get(), RenderBufferAccess::WRITE};
        list.barriers(RenderBarrierStage::COMPUTE, &barrier, 1, nullptr, 0);
        list.setPipeline(pipeline.get());
        list.setComputePipelineLayout(layout.get());
        list.setComputeDescriptorSet(set.get(), 0);
        list.dispatch(1, 1, 1);
    });
    const auto* values = static_cast<const uint32_t*>(result->map());
    ASSERT_NE(values, nullptr);
    for (uint32_t i = 0; i < 16; i++) {
        EXPECT_EQ(values[i], 100 + i);
        EXPECT_EQ(values[16 + i], 204 + i);  // 16 bytes in: four words skipped
    }
    result->unmap();
}

} // namespace
} // namespace keel

namespace keel {
namespace {

// Block-compressed footprints copy whole 4x4 blocks: a 4x6 image spans two block rows.
TEST_F(VulkanComputeTest, BlockCompressedFootprintsRoundToWholeBlocks) {
    VkPhysicalDeviceFeatures features;
    vkGetPhysicalDeviceFeatures(static_cast<VulkanDevice&>(device()).physicalDevice, &features);
    if (!features.textureCompressionBC) GTEST_SKIP() << "no BC formats";
    uint8_t blocks[16];
    for (int i = 0; i < 16; i++) blocks[i] = uint8_t(i * 13 + 1);
    auto upload = context->uploadBuffer(blocks, sizeof(blocks), RenderBufferFlag::NONE);
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = 4;
    desc.height = 6;
    desc.format = RenderFormat::BC1_UNORM;
    auto texture = device().createTexture(desc);
    auto readback = device().createBuffer({16, RenderHeapType::READBACK, RenderBufferFlag::NONE, false});
    context->run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{texture.get(), RenderTextureLayout::COPY_DEST};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list.copyTextureRegion(RenderTextureCopyLocation::Subresource(texture.get()),
                               RenderTextureCopyLocation::PlacedFootprint(upload.get(), desc.format, 4, 6, 1, 4));
        barrier.layout = RenderTextureLayout::COPY_SOURCE;
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list.copyTextureToBuffer(RenderTextureCopyLocation::PlacedFootprint(readback.get(), desc.format, 4, 6, 1, 4),
                                 RenderTextureCopyLocation::Subresource(texture.get()));
    });
    const auto* bytes = static_cast<const uint8_t*>(readback->map());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, blocks, 16), 0);
    readback->unmap();
}

} // namespace
} // namespace keel
