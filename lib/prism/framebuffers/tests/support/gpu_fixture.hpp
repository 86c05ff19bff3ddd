#pragma once
// The framebuffer tests' lavapipe context: the fixed pipelines for one and four samples, a render
// worker per test, recording through it, and reading a colour texture back as words.
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/workers/render_worker.hpp"
#include "vulkan_test_base.hpp"

namespace Prism::test {

class FramebufferGpuTest : public keel::test::VulkanTest {
protected:
    static void SetUpTestSuite() {
        VulkanTest::SetUpTestSuite();
        if (context == nullptr) return;
        for (uint32_t samples : {1u, 4u}) {
            auto& set = samples == 1 ? single : multi;
            set = std::make_unique<FixedPipelineSet>(false, false);
            set->buildCorePipelines(context->renderInterface.get(), context->device.get());
            keel::RenderMultisampling ms;
            ms.sampleCount = samples;
            set->buildSampleCountPipelines(context->renderInterface.get(), context->device.get(), ms);
        }
    }
    static void TearDownTestSuite() {
        single.reset();
        multi.reset();
        VulkanTest::TearDownTestSuite();
    }

    void SetUp() override {
        VulkanTest::SetUp();
        if (context != nullptr) {
            worker = std::make_unique<RenderWorker>(&device(), "Test", keel::RenderCommandListType::DIRECT);
        }
    }

    void record(const std::function<void()>& work) {
        RenderWorkerExecution execution(worker.get());
        work();
    }

    template <class T>
    std::vector<T> read(keel::RenderTexture* texture, keel::RenderFormat format, uint32_t width, uint32_t height) {
        std::vector<uint8_t> bytes = context->readback(*texture, format, width, height);
        std::vector<T> values(width * height);
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
        return values;
    }
    std::vector<uint32_t> readColor(keel::RenderTexture* texture, uint32_t width, uint32_t height) {
        return read<uint32_t>(texture, keel::RenderFormat::R8G8B8A8_UNORM, width, height);
    }

    static inline std::unique_ptr<FixedPipelineSet> single, multi;
    std::unique_ptr<RenderWorker> worker;
};

} // namespace Prism::test
