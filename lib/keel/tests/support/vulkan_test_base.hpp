#pragma once
// One validated Vulkan context per test suite; every test fails when the validation layer
// reported an error while it ran.
#include <gtest/gtest.h>

#include <cstdio>

#include "keel/vulkan_diagnostics.hpp"
#include "vulkan_fixture.hpp"

namespace keel::test {

class VulkanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context = VulkanContext::create(true); }
    static void TearDownTestSuite() { context.reset(); }

    void SetUp() override {
        if (context == nullptr) {
            GTEST_SKIP() << "no Vulkan device";
        }
        errorsBefore = vulkanValidationErrorCount();
        if (!vulkanValidationActive()) {
            std::printf("[gpu] running without the validation layer\n");
        }
    }
    void TearDown() override {
        if (context != nullptr) {
            EXPECT_EQ(vulkanValidationErrorCount(), errorsBefore) << "validation errors (see stderr)";
        }
    }

    RenderDevice& device() { return *context->device; }

    static inline std::unique_ptr<VulkanContext> context;
    uint32_t errorsBefore = 0;
};

} // namespace keel::test
