// The Direct3D 12 back end's device, resources, descriptors, layouts, queues and queries under
// Wine, whose Direct3D 12 offers the base device interface and command lists up to list 2.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "d3d12/d3d12_command_list.hpp"
#include "d3d12_test_context.hpp"

namespace keel {
namespace {

TEST(D3D12Factory, FactoryAndDeviceRefusals) {
    testing::internal::CaptureStderr();
    auto renderInterface = makeD3D12Backend();
    std::unique_ptr<RenderDevice> device;
    if (renderInterface != nullptr) {
        device = renderInterface->createDevice({});
    }
    const std::string output = testing::internal::GetCapturedStderr();
    if (test::noDisplay) {
        // Without a display DXGI is unusable: the renderer gets null and falls back to Vulkan.
        EXPECT_EQ(renderInterface, nullptr);
        EXPECT_NE(output.find("CreateDXGIFactory2 failed with error code 0x887A0004."), std::string::npos) << output;
        return;
    }
    ASSERT_NE(renderInterface, nullptr) << output;
    EXPECT_EQ(renderInterface->getCapabilities().shaderFormat, RenderShaderFormat::DXIL);
    EXPECT_FALSE(renderInterface->getDeviceNames().empty());
    auto* d3d12Interface = static_cast<D3D12Interface*>(renderInterface.get());
    std::unique_ptr<D3D12Device> probe = std::make_unique<D3D12Device>(d3d12Interface, std::string());
    if (probe->d3d8 == nullptr) {
        // A runtime without ID3D12Device8 gives no device outside tests.
        EXPECT_EQ(device, nullptr);
        EXPECT_NE(output.find("Unable to create a D3D12 device with the required features.\n"), std::string::npos);
    } else {
        EXPECT_NE(device, nullptr);
    }
}

class D3D12DeviceTest : public test::D3D12Test {
protected:
    D3D12Device& d3d12() { return context->d3d12(); }
};

TEST_F(D3D12DeviceTest, CapabilitiesAndDescription) {
    const RenderDeviceCapabilities& caps = device().getCapabilities();
    EXPECT_TRUE(caps.geometryShader);
    EXPECT_TRUE(caps.descriptorIndexing);
    EXPECT_TRUE(caps.presentWait);
    EXPECT_FALSE(caps.displayTiming);
    EXPECT_EQ(caps.maxTextureSize, 16384u);
    EXPECT_FALSE(caps.reservedFlagA);
    EXPECT_TRUE(caps.reservedFlagC);
    EXPECT_EQ(caps.gpuUploadHeap, caps.uma);
    EXPECT_EQ(caps.programmableSamplePositions, caps.sampleLocations);
    // No ray tracing behind the base interface: no ray-tracing layouts either.
    EXPECT_EQ(caps.raytracing, d3d12().raytracingGlobalLayout != nullptr);
    EXPECT_NE(device().getDescription().name, "Unknown");
    EXPECT_EQ(device().getDescription().name, context->renderInterface->getDeviceNames().front());
    EXPECT_GT(d3d12().timestampFrequency, 1u);
    EXPECT_TRUE(device().getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM) & 1);
    EXPECT_EQ(device().getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM) & ~0x7Fu, 0u);
}

TEST_F(D3D12DeviceTest, MebibyteRoundTripThroughUploadDefaultAndReadback) {
    constexpr uint64_t size = 1 << 20;
    std::vector<uint32_t> words(size / 4);
    std::iota(words.begin(), words.end(), 0x1234u);
    auto upload = context->uploadBuffer(words.data(), size, 0);
    auto middle = device().createBuffer({size, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE, false});
    auto readback = device().createBuffer({size, RenderHeapType::READBACK, 0, true});
    EXPECT_EQ(static_cast<D3D12Buffer*>(upload.get())->resourceStates, D3D12_RESOURCE_STATE_GENERIC_READ);
    context->run([&](RenderCommandList& list) {
        RenderBufferBarrier toDestination{middle.get(), RenderBufferAccess::WRITE};
        list.barriers(RenderBarrierStage::COPY, &toDestination, 1, nullptr, 0);
        list.copyBufferRegion(middle->at(0), upload->at(0), size);
        RenderBufferBarrier toSource{middle.get(), RenderBufferAccess::READ};
        list.barriers(RenderBarrierStage::COPY, &toSource, 1, nullptr, 0);
        list.copyBuffer(readback.get(), middle.get());
    });
    const void* data = readback->map();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, words.data(), size), 0);
    readback->unmap();
    EXPECT_NE(middle->getDeviceAddress(), 0u);
}

TEST_F(D3D12DeviceTest, ConstantBuffersRoundUpAndPlacedBuffersShareHeaps) {
    auto constant = device().createBuffer({100, RenderHeapType::UPLOAD, RenderBufferFlag::CONSTANT, false});
    auto vertex = device().createBuffer({100, RenderHeapType::UPLOAD, RenderBufferFlag::VERTEX, false});
    D3D12_RESOURCE_DESC constantDesc{}, vertexDesc{};
    static_cast<D3D12Buffer*>(constant.get())->resource->GetDesc(&constantDesc);
    static_cast<D3D12Buffer*>(vertex.get())->resource->GetDesc(&vertexDesc);
    EXPECT_EQ(constantDesc.Width, 256u);
    EXPECT_EQ(vertexDesc.Width, 100u);
    const size_t blocks = d3d12().allocator->blockCount();
    std::vector<std::unique_ptr<RenderBuffer>> many;
    for (int i = 0; i < 64; i++) {
        many.push_back(device().createBuffer({4096, RenderHeapType::UPLOAD, RenderBufferFlag::VERTEX, false}));
    }
    EXPECT_LE(d3d12().allocator->blockCount(), blocks + 1);
    many.clear();
    constant.reset();
    vertex.reset();
    EXPECT_LT(d3d12().allocator->blockCount(), blocks + 1);
}

TEST_F(D3D12DeviceTest, ShaderVisibleHeapOf8192KeepsItsRanges) {
    D3D12DescriptorHeap heap;
    heap.create(d3d12().d3d, 8192, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    ASSERT_NE(heap.heap, nullptr);
    DescriptorHeapRanges& ranges = *heap.ranges;
    EXPECT_NE(heap.gpuAt(0).ptr, 0u);
    EXPECT_EQ(heap.cpuAt(3).ptr - heap.cpuAt(2).ptr,
              d3d12().d3d->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV));
    EXPECT_EQ(ranges.allocate(4096), 0u);
    EXPECT_EQ(ranges.allocate(4096), 4096u);
    EXPECT_EQ(ranges.allocate(1), DescriptorHeapRanges::InvalidSlot);
    ranges.free(0, 4096);
    ranges.free(0, 4096);  // a second release of the same run is refused
    EXPECT_EQ(ranges.getFreeCount(), 4096u);
    ranges.free(4096, 4096);
    EXPECT_EQ(ranges.getFreeRangeCount(), 1u);
    // Views written into the heap through its handles.
    auto buffer = device().createBuffer({1024, RenderHeapType::DEFAULT, RenderBufferFlag::CONSTANT, false});
    D3D12_CONSTANT_BUFFER_VIEW_DESC cbv{buffer->getDeviceAddress(), 1024};
    d3d12().d3d->CreateConstantBufferView(&cbv, heap.cpuAt(8191));
    heap.release();
}

TEST_F(D3D12DeviceTest, DescriptorSetsReserveRunsAndRefuseForeignIndices) {
    auto sampler = device().createSampler({});
    const RenderSampler* immutable[] = {sampler.get()};
    const RenderDescriptorRange ranges[] = {
        {RenderDescriptorRangeType::CONSTANT_BUFFER, 2, 0, nullptr},
        {RenderDescriptorRangeType::TEXTURE, 3, 0, nullptr},
        {RenderDescriptorRangeType::SAMPLER, 1, 0, nullptr},
        {RenderDescriptorRangeType::SAMPLER, 1, 4, immutable},
    };
    RenderDescriptorSetDesc desc{ranges, 4, false, 0};
    const uint32_t viewFree = d3d12().viewHeap.ranges->getFreeCount();
    const uint32_t samplerFree = d3d12().samplerHeap.ranges->getFreeCount();
    {
        auto set = device().createDescriptorSet(desc);
        auto* d3dSet = static_cast<D3D12DescriptorSet*>(set.get());
        EXPECT_EQ(d3dSet->viewCount, 6u);  // the immutable sampler takes a view position
        EXPECT_EQ(d3dSet->samplerCount, 1u);
        uint32_t slot = 0;
        ASSERT_TRUE(d3dSet->viewSlotOf(3, &slot));
        EXPECT_EQ(slot, d3dSet->viewFirst + 3);
        auto texture = device().createTexture({RenderTextureDimension::TEXTURE_2D, 4, 4, 1, 1, 1, {},
                                               RenderFormat::R8G8B8A8_UNORM});
        auto buffer = device().createBuffer({300, RenderHeapType::DEFAULT, RenderBufferFlag::CONSTANT, false});
        set->setBuffer(0, buffer.get());
        set->setTexture(2, texture.get(), RenderTextureLayout::SHADER_READ);
        set->setTexture(3, nullptr, RenderTextureLayout::SHADER_READ);
        set->setSampler(5, sampler.get());
        testing::internal::CaptureStderr();
        set->setTexture(9, texture.get(), RenderTextureLayout::SHADER_READ);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Descriptor index 9 is outside the set."),
                  std::string::npos);
    }
    EXPECT_EQ(d3d12().viewHeap.ranges->getFreeCount(), viewFree);
    EXPECT_EQ(d3d12().samplerHeap.ranges->getFreeCount(), samplerFree);

    const RenderDescriptorRange boundless[] = {
        {RenderDescriptorRangeType::CONSTANT_BUFFER, 1, 0, nullptr},
        {RenderDescriptorRangeType::TEXTURE, 1, 1, nullptr},
    };
    auto boundlessSet = device().createDescriptorSet({boundless, 2, true, 1000});
    auto* d3dBoundless = static_cast<D3D12DescriptorSet*>(boundlessSet.get());
    EXPECT_EQ(d3dBoundless->viewCount, 1001u);
    uint32_t slot = 0;
    ASSERT_TRUE(d3dBoundless->viewSlotOf(500, &slot));
    EXPECT_EQ(slot, d3dBoundless->viewFirst + 500);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(d3dBoundless->viewSlotOf(1001, &slot));
    testing::internal::GetCapturedStderr();
}

TEST_F(D3D12DeviceTest, RootSignaturesOfEveryKind) {
    auto sampler = device().createSampler({});
    const RenderSampler* immutable[] = {sampler.get(), sampler.get()};
    const RenderPushConstantRange push{0, 0, 0, 12, RenderShaderStageFlag::PIXEL};
    const RenderDescriptorRange setRanges[] = {
        {RenderDescriptorRangeType::TEXTURE, 2, 0, nullptr},
        {RenderDescriptorRangeType::SAMPLER, 1, 0, nullptr},
    };
    const RenderDescriptorRange staticRanges[] = {{RenderDescriptorRangeType::SAMPLER, 2, 4, immutable}};
    const RenderDescriptorRange boundlessRanges[] = {{RenderDescriptorRangeType::TEXTURE, 1, 0, nullptr}};
    const RenderDescriptorSetDesc sets[] = {
        {setRanges, 2, false, 0},
        {staticRanges, 1, false, 0},
        {boundlessRanges, 1, true, 8192},
    };
    const RenderRootDescriptorDesc root{0, 5, RenderRootDescriptorType::CONSTANT_BUFFER};
    RenderPipelineLayoutDesc desc;
    desc.pushConstantRanges = &push;
    desc.pushConstantRangesCount = 1;
    desc.descriptorSetDescs = sets;
    desc.descriptorSetDescsCount = 3;
    desc.rootDescriptorDescs = &root;
    desc.rootDescriptorDescsCount = 1;
    desc.allowInputLayout = true;
    auto layout = device().createPipelineLayout(desc);
    auto* d3dLayout = static_cast<D3D12PipelineLayout*>(layout.get());
    EXPECT_NE(d3dLayout->rootSignature, nullptr);
    EXPECT_EQ(d3dLayout->setViewRootIndices, (std::vector<uint32_t>{1, 3, 3}));
    EXPECT_EQ(d3dLayout->setSamplerRootIndices, (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(d3dLayout->rootDescriptorRootIndices, (std::vector<uint32_t>{4}));
    EXPECT_EQ(d3dLayout->rootCount, 5u);

    // The empty global and the local layout of ray tracing, and a compute layout of one set.
    auto empty = device().createPipelineLayout({});
    EXPECT_NE(static_cast<D3D12PipelineLayout*>(empty.get())->rootSignature, nullptr);
    RenderPipelineLayoutDesc localDesc;
    localDesc.isLocal = true;
    testing::internal::CaptureStderr();
    auto local = device().createPipelineLayout(localDesc);
    testing::internal::GetCapturedStderr();
    const RenderDescriptorRange uav[] = {{RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER, 1, 0, nullptr}};
    const RenderDescriptorSetDesc computeSet{uav, 1, false, 0};
    RenderPipelineLayoutDesc computeDesc;
    computeDesc.pushConstantRanges = &push;
    computeDesc.pushConstantRangesCount = 1;
    computeDesc.descriptorSetDescs = &computeSet;
    computeDesc.descriptorSetDescsCount = 1;
    auto compute = device().createPipelineLayout(computeDesc);
    EXPECT_NE(static_cast<D3D12PipelineLayout*>(compute.get())->rootSignature, nullptr);
}

TEST_F(D3D12DeviceTest, GraphicsPipelinesWithoutCullModeHaveNoState) {
    auto layout = device().createPipelineLayout({});
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.cullMode = RenderCullMode::UNDEFINED;
    desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_FAN;
    auto pipeline = device().createGraphicsPipeline(desc);
    auto* graphics = static_cast<D3D12GraphicsPipeline*>(pipeline.get());
    EXPECT_EQ(graphics->state, nullptr);
    EXPECT_EQ(graphics->topology, D3D_PRIMITIVE_TOPOLOGY_UNDEFINED);
    EXPECT_EQ(pipeline->getProgram("anything").programIndex, 0u);
}

TEST_F(D3D12DeviceTest, FencesAndSemaphoresOrderWork) {
    auto fence = device().createCommandFence();
    auto* d3dFence = static_cast<D3D12CommandFence*>(fence.get());
    EXPECT_EQ(d3dFence->fenceValue, 1u);
    context->queue->executeCommandLists(nullptr, 0, nullptr, 0, nullptr, 0, fence.get());
    context->queue->waitForCommandFence(fence.get());
    EXPECT_EQ(d3dFence->fence->GetCompletedValue(), 1u);
    EXPECT_EQ(d3dFence->fenceValue, 2u);

    // A copy on a second queue waits for the first queue's fill through a semaphore.
    auto semaphore = device().createCommandSemaphore();
    auto* d3dSemaphore = static_cast<D3D12CommandSemaphore*>(semaphore.get());
    auto copyQueue = device().createCommandQueue(RenderCommandListType::COPY);
    auto copyList = copyQueue->createCommandList();
    constexpr uint32_t value = 0xC0FFEEu;
    std::vector<uint32_t> words(1024, value);
    auto upload = context->uploadBuffer(words.data(), 4096, 0);
    auto middle = device().createBuffer({4096, RenderHeapType::DEFAULT, 0, false});
    auto readback = device().createBuffer({4096, RenderHeapType::READBACK, 0, false});
    context->commandList->begin();
    RenderBufferBarrier toDestination{middle.get(), RenderBufferAccess::WRITE};
    context->commandList->barriers(RenderBarrierStage::COPY, &toDestination, 1, nullptr, 0);
    context->commandList->copyBufferRegion(middle->at(0), upload->at(0), 4096);
    RenderBufferBarrier toCommon{middle.get(), RenderBufferAccess::NONE};
    context->commandList->barriers(RenderBarrierStage::COMPUTE, &toCommon, 1, nullptr, 0);
    context->commandList->end();
    copyList->begin();
    copyList->copyBuffer(readback.get(), middle.get());
    copyList->end();
    const RenderCommandList* first = context->commandList.get();
    const RenderCommandList* second = copyList.get();
    RenderCommandSemaphore* semaphores[] = {semaphore.get()};
    auto copyFence = device().createCommandFence();
    // The signal is submitted first (the wait takes the value current at submission); the GPU
    // still runs the copy only after the fill.
    context->queue->executeCommandLists(&first, 1, nullptr, 0, semaphores, 1, nullptr);
    EXPECT_EQ(d3dSemaphore->semaphoreValue, 2u);
    copyQueue->executeCommandLists(&second, 1, semaphores, 1, nullptr, 0, copyFence.get());
    copyQueue->waitForCommandFence(copyFence.get());
    const auto* data = static_cast<const uint32_t*>(readback->map());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], value);
    EXPECT_EQ(data[1023], value);
    readback->unmap();
    context->queue->executeCommandLists(nullptr, 0, nullptr, 0, semaphores, 1, context->fence.get());
    context->queue->waitForCommandFence(context->fence.get());
    EXPECT_EQ(d3dSemaphore->semaphoreValue, 3u);

    auto undefined = device().createCommandQueue(RenderCommandListType::UNDEFINED);
    EXPECT_EQ(static_cast<D3D12CommandQueue*>(undefined.get())->queue, nullptr);
}

TEST_F(D3D12DeviceTest, TimestampsBracketWork) {
    auto pool = device().createQueryPool(2);
    constexpr uint64_t size = 8 << 20;
    auto source = device().createBuffer({size, RenderHeapType::DEFAULT, 0, false});
    auto target = device().createBuffer({size, RenderHeapType::DEFAULT, 0, false});
    context->run([&](RenderCommandList& list) {
        list.resetQueryPool(pool.get(), 0, 2);
        list.writeTimestamp(pool.get(), 0);
        list.copyBuffer(target.get(), source.get());
        list.writeTimestamp(pool.get(), 1);
        testing::internal::CaptureStderr();
        list.writeTimestamp(pool.get(), 2);  // past the pool: refused
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Query 2 is not in the pool."), std::string::npos);
    });
    pool->queryResults();
    ASSERT_EQ(pool->getCount(), 2u);
    EXPECT_GT(pool->getResults()[0], 0u);
    EXPECT_GE(pool->getResults()[1], pool->getResults()[0]);
}

TEST_F(D3D12DeviceTest, BarriersTrackStatesAndCopyQueuesOnlyRecord) {
    auto buffer = device().createBuffer({256, RenderHeapType::DEFAULT, RenderBufferFlag::VERTEX, false});
    auto* d3dBuffer = static_cast<D3D12Buffer*>(buffer.get());
    context->run([&](RenderCommandList& list) {
        RenderBufferBarrier barrier{buffer.get(), RenderBufferAccess::READ};
        list.barriers(RenderBarrierStage::GRAPHICS, &barrier, 1, nullptr, 0);
        list.barriers(RenderBarrierStage::GRAPHICS, &barrier, 1, nullptr, 0);
    });
    EXPECT_EQ(d3dBuffer->resourceStates, D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER);

    auto copyQueue = device().createCommandQueue(RenderCommandListType::COPY);
    auto copyList = copyQueue->createCommandList();
    copyList->begin();
    RenderBufferBarrier write{buffer.get(), RenderBufferAccess::WRITE};
    copyList->barriers(RenderBarrierStage::COPY, &write, 1, nullptr, 0);
    copyList->end();
    EXPECT_EQ(d3dBuffer->resourceStates, D3D12_RESOURCE_STATE_COPY_DEST);
    // Back to common through the direct queue so that the buffer is released in a known state.
    d3dBuffer->resourceStates = D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER;
}

TEST_F(D3D12DeviceTest, PushConstantRangesOutsideTheLayoutAreRefused) {
    auto layout = device().createPipelineLayout({});
    testing::internal::CaptureStderr();
    context->run([&](RenderCommandList& list) {
        list.setComputePipelineLayout(layout.get());
        const uint32_t data[4] = {};
        list.setComputePushConstants(0, data);
        list.setComputeDescriptorSet(nullptr, 0);
    });
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Push-constant range 0 is not in the bound layout."), std::string::npos);
    EXPECT_NE(output.find("Descriptor set 0 is not in the bound layout."), std::string::npos);
}

TEST_F(D3D12DeviceTest, RayTracingNeedsNewerInterfacesAndIsRefused) {
    if (d3d12().d3d5 != nullptr) GTEST_SKIP() << "this runtime has ray tracing";
    RenderRaytracingPipelineDesc desc;
    testing::internal::CaptureStderr();
    auto pipeline = device().createRaytracingPipeline(desc, nullptr);
    RenderBottomLevelASBuildInfo info;
    device().setBottomLevelASBuildInfo(info, nullptr, 0, true, false);
    context->run([&](RenderCommandList& list) { list.traceRays(1, 1, 1, {}, {}); });
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<D3D12RaytracingPipeline*>(pipeline.get())->stateObject, nullptr);
    EXPECT_NE(output.find("CreateStateObject needs ID3D12Device5"), std::string::npos) << output;
    EXPECT_NE(output.find("DispatchRays needs"), std::string::npos) << output;
    EXPECT_EQ(info.scratchSize, 0u);
    EXPECT_TRUE(info.preferFastBuild);
}

} // namespace
} // namespace keel

namespace keel {
namespace {

class D3D12FramebufferTest : public test::D3D12Test {
protected:
    D3D12Device& d3d12() { return context->d3d12(); }
    std::unique_ptr<RenderTexture> texture(RenderFormat format, uint32_t flags, uint32_t samples = 1,
                                           uint32_t arraySize = 1) {
        RenderTextureDesc desc;
        desc.dimension = RenderTextureDimension::TEXTURE_2D;
        desc.width = 320;
        desc.height = 240;
        desc.arraySize = arraySize;
        desc.format = format;
        desc.flags = flags;
        desc.multisampling.sampleCount = samples;
        return device().createTexture(desc);
    }
};

TEST_F(D3D12FramebufferTest, TargetsTakeSlotsAndGiveThemBack) {
    auto first = texture(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    auto second = texture(RenderFormat::R16G16B16A16_UNORM, RenderTextureFlag::RENDER_TARGET, 1, 6);
    auto depth = texture(RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET);
    const uint32_t colorFree = d3d12().colorTargetHeap.ranges->getFreeCount();
    const uint32_t depthFree = d3d12().depthTargetHeap.ranges->getFreeCount();
    {
        const RenderTexture* attachments[] = {first.get(), second.get()};
        RenderFramebufferDesc desc;
        desc.colorAttachments = attachments;
        desc.colorAttachmentsCount = 2;
        desc.depthAttachment = depth.get();
        auto framebuffer = device().createFramebuffer(desc);
        auto* d3dFramebuffer = static_cast<D3D12Framebuffer*>(framebuffer.get());
        EXPECT_EQ(framebuffer->getWidth(), 320u);
        EXPECT_EQ(framebuffer->getHeight(), 240u);
        EXPECT_EQ(d3dFramebuffer->colorTargets.size(), 2u);
        EXPECT_NE(d3dFramebuffer->depthTarget.slot, DescriptorHeapRanges::InvalidSlot);
        EXPECT_EQ(d3d12().colorTargetHeap.ranges->getFreeCount(), colorFree - 2);
        EXPECT_EQ(d3d12().depthTargetHeap.ranges->getFreeCount(), depthFree - 1);
        // Both targets cleared through their views in one recording.
        context->run([&](RenderCommandList& list) {
            RenderTextureBarrier barriers[] = {{first.get(), RenderTextureLayout::COLOR_WRITE},
                                               {second.get(), RenderTextureLayout::COLOR_WRITE},
                                               {depth.get(), RenderTextureLayout::DEPTH_WRITE}};
            list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 3);
            list.setFramebuffer(framebuffer.get());
            list.clearColor(1, {0.5f, 0.5f, 0.5f, 1.0f});
            list.clearDepth(true, false, 1.0f, 0);
            testing::internal::CaptureStderr();
            list.clearColor(2, {});
            EXPECT_NE(testing::internal::GetCapturedStderr().find("Colour attachment 2 is not in the bound framebuffer."),
                      std::string::npos);
        });
    }
    EXPECT_EQ(d3d12().colorTargetHeap.ranges->getFreeCount(), colorFree);
    EXPECT_EQ(d3d12().depthTargetHeap.ranges->getFreeCount(), depthFree);

    RenderFramebufferDesc depthOnly;
    auto small = device().createTexture({RenderTextureDimension::TEXTURE_2D, 64, 32, 1, 1, 1, {}, RenderFormat::D16_UNORM,
                                         RenderTextureArrangement::UNDEFINED, nullptr, RenderTextureFlag::DEPTH_TARGET});
    depthOnly.depthAttachment = small.get();
    auto framebuffer = device().createFramebuffer(depthOnly);
    EXPECT_EQ(framebuffer->getWidth(), 64u);
    EXPECT_EQ(framebuffer->getHeight(), 32u);
}

TEST_F(D3D12FramebufferTest, AFullViewHeapLeavesTheNextSetWithoutRuns) {
    const RenderDescriptorRange range{RenderDescriptorRangeType::TEXTURE, 1, 0, nullptr};
    const uint32_t free = d3d12().viewHeap.ranges->getFreeCount();
    auto whole = device().createDescriptorSet({&range, 1, true, free});
    testing::internal::CaptureStderr();
    auto next = device().createDescriptorSet({&range, 1, false, 0});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Allocator was unable to find free space for the set.");
    auto* d3dNext = static_cast<D3D12DescriptorSet*>(next.get());
    EXPECT_EQ(d3dNext->viewCount, 0u);
    testing::internal::CaptureStderr();
    next->setTexture(0, nullptr, RenderTextureLayout::SHADER_READ);  // writes nothing anywhere
    testing::internal::GetCapturedStderr();
    whole.reset();
    next.reset();
    EXPECT_EQ(d3d12().viewHeap.ranges->getFreeCount(), free);
}

} // namespace
} // namespace keel
