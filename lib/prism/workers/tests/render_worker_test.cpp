#include <gtest/gtest.h>

#include <cstring>

#include "prism/workers/render_worker.hpp"
#include "vulkan_test_base.hpp"

namespace Prism {
namespace {

using RenderWorkerTest = keel::test::VulkanTest;

// An execution scope submits what was recorded in it and returns once the GPU has run it.
TEST_F(RenderWorkerTest, ExecutionScopeRecordsSubmitsAndWaits) {
    for (keel::RenderCommandListType type : {keel::RenderCommandListType::DIRECT, keel::RenderCommandListType::COPY}) {
        RenderWorker worker(&device(), "Texture Copy", type);
        EXPECT_EQ(worker.name, "Texture Copy");
        const uint32_t words[4] = {1, 2, 3, 4};
        auto source = context->uploadBuffer(words, sizeof words, keel::RenderBufferFlag::NONE);
        auto readback = device().createBuffer({sizeof words, keel::RenderHeapType::READBACK, keel::RenderBufferFlag::NONE, false});
        for (int round = 0; round < 2; round++) {  // a list is begun again after it ended
            {
                RenderWorkerExecution execution(&worker);
                worker.commandList->copyBufferRegion(readback->at(0), source->at(0), sizeof words);
            }
            uint32_t copied[4] = {};
            std::memcpy(copied, readback->map(), sizeof copied);
            readback->unmap();
            EXPECT_EQ(copied[3], 4u);
        }
    }
}

} // namespace
} // namespace Prism
