// 10,000 draws of a small triangle into a 320x240 target, recorded and submitted through the
// render interface and through a plain loop of Vulkan calls on the same device. Both record
// the same state changes per draw; the wait for the GPU is left out of the timing, so the
// figures compare CPU cost. Target: the interface costs at most 1.2x the raw loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <mutex>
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

// One recording and submission of the whole frame through the interface; returns the
// nanoseconds spent before the wait for the GPU.
int64_t keelFrame(Scene& s) {
    RenderCommandList& list = *s.context->commandList;
    static const RenderViewport viewport{0, 0, float(width), float(height), 0, 1};
    static const RenderRect scissor{0, 0, int32_t(width), int32_t(height)};
    const RenderVertexBufferView view{RenderBufferReference(s.vertices.get()), 60};
    const auto start = std::chrono::steady_clock::now();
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
    const auto elapsed = std::chrono::steady_clock::now() - start;
    s.context->queue->waitForCommandFence(s.context->fence.get());
    return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
}

// The same frame as a plain loop of Vulkan calls on the objects behind the interface.
int64_t rawFrame(Scene& s) {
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
    const auto start = std::chrono::steady_clock::now();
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
    const auto elapsed = std::chrono::steady_clock::now() - start;
    vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX);
    vkResetFences(device, 1, &fence);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
}

void runFrames(benchmark::State& state, int64_t (*frame)(Scene&)) {
    Scene& s = scene();
    if (s.context == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    for (auto _ : state) {
        state.SetIterationTime(double(frame(s)) * 1e-9);
    }
    state.counters["draws_per_second"] = benchmark::Counter(drawCount, benchmark::Counter::kIsIterationInvariantRate);
}

void RawVulkanDraws(benchmark::State& state) { runFrames(state, rawFrame); }
void KeelDraws(benchmark::State& state) { runFrames(state, keelFrame); }

// Both frames in turn in every iteration, so that load from other programs falls on both
// alike; reports the ratio of the summed times.
void KeelOverRaw(benchmark::State& state) {
    Scene& s = scene();
    if (s.context == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    // The frame recorded second in a pair runs measurably slower on a software driver, so the
    // order alternates between iterations.
    int64_t keelTotal = 0, rawTotal = 0;
    bool rawFirst = true;
    for (auto _ : state) {
        int64_t raw, keel;
        if (rawFirst) {
            raw = rawFrame(s);
            keel = keelFrame(s);
        } else {
            keel = keelFrame(s);
            raw = rawFrame(s);
        }
        rawFirst = !rawFirst;
        rawTotal += raw;
        keelTotal += keel;
        state.SetIterationTime(double(raw + keel) * 1e-9);
    }
    state.counters["keel_over_raw"] = rawTotal > 0 ? double(keelTotal) / double(rawTotal) : 0.0;
}

BENCHMARK(RawVulkanDraws)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(KeelDraws)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(KeelOverRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Prints the interleaved ratio once more under the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto ratio = run.counters.find("keel_over_raw");
            if (ratio != run.counters.end()) keelOverRaw = ratio->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (keelOverRaw > 0) {
            std::printf("keel / raw Vulkan CPU cost: %.3f (target at most 1.2)\n", keelOverRaw);
        }
    }

private:
    double keelOverRaw = 0;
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
