#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "keel/keel.hpp"
#include "vulkan/vulkan_backend.hpp"
#include "vulkan_test_base.hpp"

namespace keel {
namespace {

TEST(VulkanFactory, MissingLoaderGivesNullAndTheVolkMessage) {
    setenv("VESSIK_VULKAN_LOADER", "libvulkan-that-does-not-exist.so", 1);
    testing::internal::CaptureStderr();
    auto renderInterface = makeVulkanBackend();
    const std::string output = testing::internal::GetCapturedStderr();
    unsetenv("VESSIK_VULKAN_LOADER");
    EXPECT_EQ(renderInterface, nullptr);
    EXPECT_NE(output.find("volkInitialize failed with error code 0xFFFFFFFD."), std::string::npos) << output;
}

TEST(D3D12Factory, UnavailableHereGivesNull) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(makeD3D12Backend(), nullptr);
    testing::internal::GetCapturedStderr();
}

using VulkanDeviceTest = test::VulkanTest;

TEST_F(VulkanDeviceTest, DescribesTheAdapter) {
    const auto& names = context->renderInterface->getDeviceNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(context->renderInterface->getCapabilities().shaderFormat, RenderShaderFormat::SPIRV);
    const RenderDeviceDescription& description = device().getDescription();
    EXPECT_NE(description.name, "Unknown");
    const RenderDeviceCapabilities& capabilities = device().getCapabilities();
    EXPECT_TRUE(capabilities.regionResolve);
    EXPECT_TRUE(capabilities.reservedFlagA && capabilities.reservedFlagB && capabilities.reservedFlagC);
    EXPECT_FALSE(capabilities.raytracingStateUpdate);
    EXPECT_GE(capabilities.maxTextureSize, 4096u);
    EXPECT_FALSE(device().reservedQueryA());
    EXPECT_FALSE(device().reservedQueryB());

    // The device named by the user is taken even when unnamed choice would pick the same.
    auto named = context->renderInterface->createDevice(names.front());
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getDescription().name, names.front());
}

TEST_F(VulkanDeviceTest, SampleCountsComeFromTheDepthOrColourLimit) {
    auto* vulkan = static_cast<VulkanDevice*>(&device());
    const VkPhysicalDeviceLimits& limits = vulkan->physicalDeviceProperties.limits;
    EXPECT_EQ(device().getSampleCountsSupported(RenderFormat::D16_UNORM), limits.framebufferDepthSampleCounts);
    EXPECT_EQ(device().getSampleCountsSupported(RenderFormat::R32_FLOAT), limits.framebufferColorSampleCounts);
    // The null vertex buffer exists exactly when null descriptors are missing.
    EXPECT_EQ(vulkan->nullBuffer == nullptr, vulkan->nullDescriptorSupported);
}

TEST_F(VulkanDeviceTest, WritesOutsideTheSetAreRefused) {
    RenderDescriptorRange range{RenderDescriptorRangeType::SAMPLER, 1, 0, nullptr};
    RenderDescriptorSetDesc setDesc{&range, 1, false, 0};
    auto set = device().createDescriptorSet(setDesc);
    EXPECT_NE(static_cast<VulkanDescriptorSet*>(set.get())->vk, VkDescriptorSet(VK_NULL_HANDLE));
    // Writing past the set is refused with a message instead of reading outside its tables.
    testing::internal::CaptureStderr();
    set->setSampler(5, nullptr);
    auto sampler = device().createSampler({});
    set->setSampler(5, sampler.get());
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Descriptor index 5 is outside the set."), std::string::npos) << output;
}

TEST_F(VulkanDeviceTest, DescriptorIndicesAreFlatOverRanges) {
    RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::TEXTURE, 4, 0, nullptr},
                                      {RenderDescriptorRangeType::SAMPLER, 2, 1, nullptr}};
    auto set = device().createDescriptorSet({ranges, 2, false, 0});
    const auto& layout = *static_cast<VulkanDescriptorSet*>(set.get())->setLayout;
    ASSERT_EQ(layout.descriptorBindingIndices.size(), 6u);
    EXPECT_EQ(layout.descriptorBindingIndices[5], 1u);
    EXPECT_EQ(5 - layout.descriptorIndexBases[5], 1u);
    EXPECT_EQ(layout.descriptorBindingIndices[3], 0u);
    EXPECT_EQ(3 - layout.descriptorIndexBases[3], 3u);
}

TEST_F(VulkanDeviceTest, BufferUsageFollowsFlags) {
    EXPECT_EQ(vulkanBufferUsage(RenderBufferFlag::FORMATTED, false), VkBufferUsageFlags(VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT));
    EXPECT_EQ(vulkanBufferUsage(RenderBufferFlag::FORMATTED | RenderBufferFlag::STORAGE, false),
              VkBufferUsageFlags(VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT |
                                 VK_BUFFER_USAGE_STORAGE_BUFFER_BIT));
    EXPECT_TRUE(vulkanBufferUsage(RenderBufferFlag::CONSTANT, true) & VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT);
    EXPECT_FALSE(vulkanBufferUsage(RenderBufferFlag::VERTEX, true) & VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT);
}

TEST_F(VulkanDeviceTest, TextureViewsOfCubesAndClampedRanges) {
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = desc.height = 8;
    desc.arraySize = 12;
    desc.mipLevels = 2;
    desc.format = RenderFormat::R8G8B8A8_UNORM;
    desc.flags = RenderTextureFlag::CUBE;
    auto texture = device().createTexture(desc);
    RenderTextureViewDesc viewDesc;
    viewDesc.format = RenderFormat::R8G8B8A8_UNORM;
    viewDesc.dimension = RenderTextureViewDimension::TEXTURE_CUBE;
    viewDesc.arraySize = 6;
    viewDesc.mipLevels = 2;
    auto cube = texture->createTextureView(viewDesc);
    EXPECT_NE(static_cast<VulkanTextureView*>(cube.get())->vk, VkImageView(VK_NULL_HANDLE));
    // Asking for more levels than remain after the first gives only those that remain.
    viewDesc.dimension = RenderTextureViewDimension::TEXTURE_2D;
    viewDesc.arraySize = 1;
    viewDesc.mipSlice = 1;
    viewDesc.mipLevels = 5;
    auto clamped = texture->createTextureView(viewDesc);
    EXPECT_NE(static_cast<VulkanTextureView*>(clamped.get())->vk, VkImageView(VK_NULL_HANDLE));
}

} // namespace
} // namespace keel

namespace keel {
namespace {

// Layouts, sets and framebuffers made on several threads at once: each thread's scratch lists
// are its own, so every object comes out whole.
TEST_F(VulkanDeviceTest, ObjectsAreMadeOnSeveralThreadsAtOnce) {
    auto sampler = device().createSampler({});
    RenderTextureDesc textureDesc;
    textureDesc.dimension = RenderTextureDimension::TEXTURE_2D;
    textureDesc.width = textureDesc.height = 4;
    textureDesc.format = RenderFormat::R8G8B8A8_UNORM;
    textureDesc.flags = RenderTextureFlag::RENDER_TARGET;
    auto target = device().createTexture(textureDesc);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            const RenderSampler* samplers[] = {sampler.get(), sampler.get()};
            for (int i = 0; i < 40; i++) {
                const RenderDescriptorRange ranges[] = {
                    {RenderDescriptorRangeType::SAMPLER, 2, 0, samplers},
                    {RenderDescriptorRangeType::TEXTURE, uint32_t(1 + (i + t) % 5), 1, nullptr},
                    {RenderDescriptorRangeType::CONSTANT_BUFFER, 1, 2, nullptr}};
                const RenderDescriptorSetDesc setDescs[] = {{ranges, 3, false, 0}, {ranges + 1, 2, false, 0}};
                RenderPipelineLayoutDesc layoutDesc;
                layoutDesc.descriptorSetDescs = setDescs;
                layoutDesc.descriptorSetDescsCount = 2;
                auto layout = device().createPipelineLayout(layoutDesc);
                auto set = device().createDescriptorSet(setDescs[0]);
                set->setTexture(2, target.get(), RenderTextureLayout::SHADER_READ);
                const RenderTexture* attachments[] = {target.get()};
                RenderFramebufferDesc framebufferDesc;
                framebufferDesc.colorAttachments = attachments;
                framebufferDesc.colorAttachmentsCount = 1;
                auto framebuffer = device().createFramebuffer(framebufferDesc);
                if (static_cast<VulkanPipelineLayout*>(layout.get())->vk == VK_NULL_HANDLE ||
                    static_cast<VulkanDescriptorSet*>(set.get())->vk == VK_NULL_HANDLE ||
                    static_cast<VulkanFramebuffer*>(framebuffer.get())->vk == VK_NULL_HANDLE) {
                    failures++;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace keel
