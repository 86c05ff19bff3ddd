// 10,000 draws of a small triangle into a 320x240 target, recorded and submitted through the
// render interface and through a plain loop of Vulkan calls on the same device. Both record
// the same state changes per draw; the wait for the GPU is left out of the timing, so the
// figures compare CPU cost. Target: the interface costs at most 1.2x the raw loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "triangle_frag.h"
#include "triangle_vert.h"
#include "vulkan/vulkan_backend.hpp"
#include "vulkan_fixture.hpp"

namespace keel {
namespace {

constexpr uint32_t drawCount = 10000;
constexpr uint32_t width = 320, height = 240;

struct Scene {
    std::unique_ptr<test::VulkanContext> context;
    std::unique_ptr<RenderTexture> target;
    std::unique_ptr<RenderFramebuffer> framebuffer;
    std::unique_ptr<RenderPipelineLayout> layout;
    std::unique_ptr<RenderShader> vertexShader, pixelShader;
    std::unique_ptr<RenderPipeline> pipeline;
    std::unique_ptr<RenderBuffer> vertices;

    bool build() {
        context = test::VulkanContext::create(false);
        if (context == nullptr) return false;
        RenderDevice& device = *context->device;
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_2D;
        desc.width = width;
        desc.height = height;
        desc.format = RenderFormat::R8G8B8A8_UNORM;
        desc.flags = RenderTextureFlag::RENDER_TARGET;
        target = device.createTexture(desc);
        const RenderTexture* attachments[] = {target.get()};
        RenderFramebufferDesc framebufferDesc;
        framebufferDesc.colorAttachments = attachments;
        framebufferDesc.colorAttachmentsCount = 1;
        framebuffer = device.createFramebuffer(framebufferDesc);
        layout = device.createPipelineLayout({});
        vertexShader = context->shader(triangle_vert_spv, sizeof(triangle_vert_spv));
        pixelShader = context->shader(triangle_frag_spv, sizeof(triangle_frag_spv));
        static const RenderInputSlot slot{0, 20, RenderInputSlotClassification::PER_VERTEX};
        static const RenderInputElement elements[] = {{"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0},
                                                      {"COLOR", 0, 1, RenderFormat::R32G32B32_FLOAT, 0, 8}};
        RenderGraphicsPipelineDesc pipelineDesc;
        pipelineDesc.pipelineLayout = layout.get();
        pipelineDesc.vertexShader = vertexShader.get();
        pipelineDesc.pixelShader = pixelShader.get();
        pipelineDesc.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
        pipelineDesc.renderTargetCount = 1;
        pipelineDesc.inputSlots = &slot;
        pipelineDesc.inputSlotsCount = 1;
        pipelineDesc.inputElements = elements;
        pipelineDesc.inputElementsCount = 2;
        pipeline = device.createGraphicsPipeline(pipelineDesc);
        const float triangle[15] = {-0.02f, -0.02f, 1, 0, 0, 0.02f, -0.02f, 0, 1, 0, 0.0f, 0.02f, 0, 0, 1};
        vertices = context->uploadBuffer(triangle, sizeof(triangle), RenderBufferFlag::VERTEX);
        context->run([&](RenderCommandList& list) {
            RenderTextureBarrier barrier{target.get(), RenderTextureLayout::COLOR_WRITE};
            list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        });
        return true;
    }
};

Scene& scene() {
    static Scene instance;
    static const bool built = instance.build();
    (void)built;
    return instance;
}

void KeelDraws(benchmark::State& state) {
    Scene& s = scene();
    if (s.context == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    RenderCommandList& list = *s.context->commandList;
    const RenderViewport viewport{0, 0, float(width), float(height), 0, 1};
    const RenderRect scissor{0, 0, int32_t(width), int32_t(height)};
    const RenderVertexBufferView view{RenderBufferReference(s.vertices.get()), 60};
    for (auto _ : state) {
        list.begin();
        list.setFramebuffer(s.framebuffer.get());
        for (uint32_t i = 0; i < drawCount; i++) {
            list.setPipeline(s.pipeline.get());
            list.setGraphicsPipelineLayout(s.layout.get());
            list.setVertexBuffers(0, &view, 1, nullptr);
            list.setViewports(&viewport, 1);
            list.setScissors(&scissor, 1);
            list.drawInstanced(3, 1, 0, 0);
        }
        list.end();
        s.context->queue->executeCommandList(&list, s.context->fence.get());
        state.PauseTiming();
        s.context->queue->waitForCommandFence(s.context->fence.get());
        state.ResumeTiming();
    }
    state.counters["draws_per_second"] = benchmark::Counter(drawCount, benchmark::Counter::kIsIterationInvariantRate);
}

void RawVulkanDraws(benchmark::State& state) {
    Scene& s = scene();
    if (s.context == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    auto* list = static_cast<VulkanCommandList*>(s.context->commandList.get());
    auto* queue = static_cast<VulkanCommandQueue*>(s.context->queue.get());
    auto* framebuffer = static_cast<VulkanFramebuffer*>(s.framebuffer.get());
    const VkPipeline pipeline = static_cast<VulkanPipeline*>(s.pipeline.get())->vk;
    const VkBuffer vertexBuffer = static_cast<VulkanBuffer*>(s.vertices.get())->vk;
    const VkFence fence = static_cast<VulkanCommandFence*>(s.context->fence.get())->vk;
    const VkDevice device = static_cast<VulkanDevice*>(s.context->device.get())->device;
    const VkCommandBuffer commandBuffer = list->vk;
    const VkViewport viewport{0, 0, float(width), float(height), 0, 1};
    const VkRect2D scissor{{0, 0}, {width, height}};
    const VkDeviceSize offset = 0;
    for (auto _ : state) {
        vkResetCommandBuffer(commandBuffer, 0);
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(commandBuffer, &begin);
        VkRenderPassBeginInfo pass{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
        pass.renderPass = framebuffer->renderPass;
        pass.framebuffer = framebuffer->vk;
        pass.renderArea = {{0, 0}, {width, height}};
        vkCmdBeginRenderPass(commandBuffer, &pass, VK_SUBPASS_CONTENTS_INLINE);
        for (uint32_t i = 0; i < drawCount; i++) {
            vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
            vkCmdBindVertexBuffers(commandBuffer, 0, 1, &vertexBuffer, &offset);
            vkCmdSetViewport(commandBuffer, 0, 1, &viewport);
            vkCmdSetScissor(commandBuffer, 0, 1, &scissor);
            vkCmdDraw(commandBuffer, 3, 1, 0, 0);
        }
        vkCmdEndRenderPass(commandBuffer);
        vkEndCommandBuffer(commandBuffer);
        VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commandBuffer;
        {
            std::lock_guard lock(*queue->queue->mutex);
            vkQueueSubmit(queue->queue->queue, 1, &submit, fence);
        }
        state.PauseTiming();
        vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX);
        vkResetFences(device, 1, &fence);
        state.ResumeTiming();
    }
    state.counters["draws_per_second"] = benchmark::Counter(drawCount, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(RawVulkanDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KeelDraws)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the cost ratio of the two runs after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0) {
                perIteration[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto raw = perIteration.find("RawVulkanDraws/real_time");
        auto keel = perIteration.find("KeelDraws/real_time");
        if (raw != perIteration.end() && keel != perIteration.end() && raw->second > 0) {
            std::printf("keel / raw Vulkan CPU cost: %.3f (target at most 1.2)\n", keel->second / raw->second);
        }
    }

private:
    std::map<std::string, double> perIteration;
};

} // namespace
} // namespace keel

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    keel::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
