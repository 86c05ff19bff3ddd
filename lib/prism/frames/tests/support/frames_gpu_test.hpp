#pragma once
// The frame workload's lavapipe context: the fixed pipelines without multisampling (the core ones
// and those of the targets' sample count), built once a suite, and a render worker per test.
#include <memory>

#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/workers/render_worker.hpp"
#include "vulkan_test_base.hpp"

namespace Prism::test {

class FramesGpuTest : public keel::test::VulkanTest {
protected:
    static void SetUpTestSuite() {
        VulkanTest::SetUpTestSuite();
        if (context == nullptr) return;
        pipelines = std::make_unique<FixedPipelineSet>(false, false);
        pipelines->buildCorePipelines(context->renderInterface.get(), context->device.get());
        pipelines->buildSampleCountPipelines(context->renderInterface.get(), context->device.get(), {});
    }
    static void TearDownTestSuite() {
        pipelines.reset();
        VulkanTest::TearDownTestSuite();
    }
    void SetUp() override {
        VulkanTest::SetUp();
        if (context != nullptr) {
            worker = std::make_unique<RenderWorker>(&device(), "Frames", keel::RenderCommandListType::DIRECT);
        }
    }

    static inline std::unique_ptr<FixedPipelineSet> pipelines;
    std::unique_ptr<RenderWorker> worker;
};

} // namespace Prism::test
