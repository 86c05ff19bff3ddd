#include <gtest/gtest.h>

#include "vulkan/vulkan_common.hpp"
#include "vulkan/vulkan_rules.hpp"

namespace keel {
namespace {

using rules::AdapterInfo;
using rules::NoChoice;

TEST(VulkanRules, AdapterChoice) {
    struct Case {
        std::vector<AdapterInfo> adapters;
        std::string preferred;
        uint32_t expected;
    };
    const Case cases[] = {
        {{{"igpu", 1}, {"dgpu", 2}}, "", 1},           // discrete beats integrated
        {{{"igpu", 1}, {"dgpu", 2}}, "igpu", 0},       // unless the integrated one is named
        {{{"first", 2}, {"second", 2}}, "", 0},        // ties keep the earlier
        {{{"other", 0}}, "", NoChoice},                // kind "other" only by name
        {{{"other", 0}}, "other", 0},
        {{{"", 4}}, "", 0},                            // both names empty count as equal
        {{{"cpu", 4}, {"virt", 3}}, "missing", 1},     // unknown name: best by kind
        {{{"odd", 9}, {"cpu", 4}}, "odd", 1},          // types above CPU are skipped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::chooseAdapter(c.adapters, c.preferred), c.expected) << c.preferred;
    }
}

TEST(VulkanRules, QueueFamiliesPreferDedicatedFamilies) {
    uint32_t chosen[3];
    // graphics+compute+transfer, compute+transfer, transfer only
    rules::chooseQueueFamilies({{0xF, 1}, {0x6, 2}, {0x4, 1}}, chosen);
    EXPECT_EQ(chosen[0], 0u);
    EXPECT_EQ(chosen[1], 1u);
    EXPECT_EQ(chosen[2], 2u);
    // One family does everything (a software driver).
    rules::chooseQueueFamilies({{0x7, 1}}, chosen);
    EXPECT_EQ(chosen[0], 0u);
    EXPECT_EQ(chosen[1], 0u);
    EXPECT_EQ(chosen[2], 0u);
    // Equal flags: an unused family replaces one chosen for an earlier role.
    rules::chooseQueueFamilies({{0x7, 1}, {0x7, 1}}, chosen);
    EXPECT_EQ(chosen[0], 0u);
    EXPECT_EQ(chosen[1], 1u);
}

TEST(VulkanRules, HardwareQueuesFillEvenly) {
    std::vector<uint32_t> attached = {0, 0};
    std::vector<uint32_t> picks;
    for (int i = 0; i < 3; i++) {
        const uint32_t pick = rules::chooseHardwareQueue(attached);
        picks.push_back(pick);
        attached[pick]++;
    }
    EXPECT_EQ(picks, (std::vector<uint32_t>{0, 1, 0}));
}

TEST(VulkanRules, SwapChainImageCount) {
    EXPECT_EQ(rules::clampImageCount(3, 2, 0), 2u);  // maximum 0 counts as the minimum
    EXPECT_EQ(rules::clampImageCount(3, 2, 8), 3u);
    EXPECT_EQ(rules::clampImageCount(1, 2, 8), 2u);
    EXPECT_EQ(rules::clampImageCount(9, 2, 8), 8u);
}

TEST(VulkanRules, SampleLocationsAndTimestamps) {
    EXPECT_FLOAT_EQ(rules::sampleLocationCoordinate(-8, 0.0f, 0.9375f), 0.0f);
    EXPECT_FLOAT_EQ(rules::sampleLocationCoordinate(7, 0.0f, 0.9375f), 0.9375f);
    EXPECT_EQ(rules::ticksToNanoseconds(1000, 1.0f), 1000u);
    // The driver's float period 52.08f is 52.0800018 ns; 1/65536 ns truncation keeps 52080.
    EXPECT_EQ(rules::ticksToNanoseconds(1000, 52.08f), 52080u);
    EXPECT_EQ(rules::ticksToNanoseconds(1000, 1.00001f), 1000u);  // 1.0000066 ns truncates to 1.0
    // The 128-bit product keeps large tick counts from wrapping.
    EXPECT_EQ(rules::ticksToNanoseconds(uint64_t(1) << 50, 2.0f), uint64_t(1) << 51);
}

TEST(VulkanRules, ViewCountsStayInsideTheTexture) {
    EXPECT_EQ(rules::viewCount(4, 1, 8), 3u);
    EXPECT_EQ(rules::viewCount(4, 0, 2), 2u);
    EXPECT_EQ(rules::viewCount(4, 6, 1), 0u);
    EXPECT_EQ(rules::roundUp256(1000), 1024u);
    EXPECT_EQ(rules::roundUp256(1024), 1024u);
}

TEST(VulkanConversions, FormatsAndEnumerations) {
    EXPECT_EQ(vkFormatOf(RenderFormat::UNDEFINED), VK_FORMAT_UNDEFINED);
    EXPECT_EQ(vkFormatOf(RenderFormat(75)), VK_FORMAT_UNDEFINED);
    EXPECT_EQ(vkFormatOf(RenderFormat::R32G32_UINT), VK_FORMAT_R32G32_UINT);
    EXPECT_EQ(vkFormatOf(RenderFormat::R32G32_SINT), VK_FORMAT_R32G32_SINT);
    EXPECT_EQ(vkFormatOf(RenderFormat::R8G8B8A8_TYPELESS), VK_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(vkFormatOf(RenderFormat::B8G8R8A8_UNORM), VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(vkFormatOf(RenderFormat::D32_FLOAT_S8_UINT), VK_FORMAT_D32_SFLOAT_S8_UINT);
    EXPECT_EQ(vkFormatOf(RenderFormat::BC6H_SF16), VK_FORMAT_BC6H_SFLOAT_BLOCK);
    EXPECT_EQ(vkFormatOf(RenderFormat::BC1_UNORM_SRGB), VK_FORMAT_BC1_RGBA_SRGB_BLOCK);
    EXPECT_EQ(vkImageLayoutOf(RenderTextureLayout::RESOLVE_SOURCE), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    EXPECT_EQ(vkImageLayoutOf(RenderTextureLayout(11)), VK_IMAGE_LAYOUT_UNDEFINED);
    EXPECT_EQ(vkDescriptorTypeOf(RenderDescriptorRangeType::UNDEFINED), VK_DESCRIPTOR_TYPE_MAX_ENUM);
    EXPECT_EQ(vkDescriptorTypeOf(RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER), VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
    EXPECT_EQ(vkAddressModeOf(RenderTextureAddressMode(6)), VK_SAMPLER_ADDRESS_MODE_MAX_ENUM);
    EXPECT_EQ(vkAddressModeOf(RenderTextureAddressMode::MIRROR_ONCE), VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE);
    EXPECT_EQ(vkSwizzleOf(RenderSwizzle(7)), VK_COMPONENT_SWIZZLE_IDENTITY);
    EXPECT_EQ(vkSwizzleOf(RenderSwizzle::A), VK_COMPONENT_SWIZZLE_A);
    EXPECT_EQ(vkShaderStagesOf(0x100), 0u);  // bit 0x100 names no stage
    EXPECT_EQ(vkShaderStagesOf(RenderShaderStageFlag::PIXEL | RenderShaderStageFlag::CALLABLE),
              VkShaderStageFlags(VK_SHADER_STAGE_FRAGMENT_BIT | VK_SHADER_STAGE_CALLABLE_BIT_KHR));
    EXPECT_EQ(vkBlendFactorOf(RenderBlend::INV_SRC1_ALPHA), VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA);
    EXPECT_EQ(vkCompareOpOf(RenderComparisonFunction::ALWAYS), VK_COMPARE_OP_ALWAYS);
    EXPECT_EQ(vkIndexTypeOf(RenderFormat::R16_UINT), VK_INDEX_TYPE_UINT16);
    EXPECT_EQ(vkIndexTypeOf(RenderFormat::R32_FLOAT), VK_INDEX_TYPE_MAX_ENUM);
}

} // namespace
} // namespace keel

namespace keel {
namespace {

TEST(VulkanRules, MissingRequiredExtensionsAreNamed) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(rules::requiredExtensionsPresent({"VK_KHR_swapchain"}, {"VK_EXT_robustness2", "VK_KHR_swapchain"},
                                                 "device"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rules::requiredExtensionsPresent({"VK_KHR_swapchain"}, {"VK_EXT_robustness2"}, "device"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Missing required extension: VK_KHR_swapchain.\n"
              "Unable to create device. Required extensions are missing.\n");
}

} // namespace
} // namespace keel

namespace keel {
namespace {

TEST(VulkanConversions, FailedCallsAreReportedInOneLine) {
    testing::internal::CaptureStderr();
    reportVulkanFailure("vkCreateFence", VK_ERROR_OUT_OF_HOST_MEMORY);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vkCreateFence failed with error code 0xFFFFFFFF.\n");
}

} // namespace
} // namespace keel
