// A compute dispatch on the Direct3D 12 back end under Wine: root constants, a descriptor set
// with a typed read-write buffer, and UAV barriers, checked against the shader's formula.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d12_test_context.hpp"
#include "fill_buffer_dxbc.h"

namespace keel {
namespace {

class D3D12ComputeTest : public test::D3D12Test {};

TEST_F(D3D12ComputeTest, DispatchWritesTheBufferThroughASet) {
    constexpr uint32_t capacity = 256, count = 200, base = 7;
    // The shader's constant buffer is one 16-byte register: count, base and two unused words.
    const RenderPushConstantRange constants{0, 0, 0, 16, RenderShaderStageFlag::COMPUTE};
    const RenderDescriptorRange range{RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER, 1, 0, nullptr};
    const RenderDescriptorSetDesc setDesc{&range, 1, false, 0};
    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.pushConstantRanges = &constants;
    layoutDesc.pushConstantRangesCount = 1;
    layoutDesc.descriptorSetDescs = &setDesc;
    layoutDesc.descriptorSetDescsCount = 1;
    auto layout = device().createPipelineLayout(layoutDesc);
    auto shader = device().createShader(fill_buffer_dxbc, sizeof(fill_buffer_dxbc), "main", RenderShaderFormat::DXIL);
    auto pipeline = device().createComputePipeline({layout.get(), shader.get()});
    ASSERT_NE(static_cast<D3D12ComputePipeline*>(pipeline.get())->state, nullptr);

    const uint32_t flags = RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS;
    auto buffer = device().createBuffer({capacity * 4, RenderHeapType::DEFAULT, flags, false});
    auto view = buffer->createBufferFormattedView(RenderFormat::R32_UINT);
    auto set = device().createDescriptorSet(setDesc);
    set->setBuffer(0, buffer.get(), 0, nullptr, view.get());
    const std::vector<uint32_t> untouched(capacity, 0xFFFFFFFFu);
    auto upload = context->uploadBuffer(untouched.data(), capacity * 4, 0);
    auto readback = device().createBuffer({capacity * 4, RenderHeapType::READBACK, 0, false});

    context->run([&](RenderCommandList& list) {
        RenderBufferBarrier toCopy{buffer.get(), RenderBufferAccess::WRITE};
        list.barriers(RenderBarrierStage::COPY, &toCopy, 1, nullptr, 0);
        list.copyBufferRegion(buffer->at(0), upload->at(0), capacity * 4);
        RenderBufferBarrier toWrite{buffer.get(), RenderBufferAccess::WRITE};
        list.barriers(RenderBarrierStage::COMPUTE, &toWrite, 1, nullptr, 0);
        list.setPipeline(pipeline.get());
        list.setComputePipelineLayout(layout.get());
        list.setComputeDescriptorSet(set.get(), 0);
        const uint32_t values[4] = {count, base, 0, 0};
        list.setComputePushConstants(0, values);
        list.dispatch((capacity + 63) / 64, 1, 1);
        list.barriers(RenderBarrierStage::COMPUTE, &toWrite, 1, nullptr, 0);  // same state: a UAV barrier
        RenderBufferBarrier toRead{buffer.get(), RenderBufferAccess::READ};
        list.barriers(RenderBarrierStage::COPY, &toRead, 1, nullptr, 0);
        list.copyBuffer(readback.get(), buffer.get());
    });
    const auto* data = static_cast<const uint32_t*>(readback->map());
    ASSERT_NE(data, nullptr);
    for (uint32_t i = 0; i < capacity; i++) {
        ASSERT_EQ(data[i], i < count ? i * 3 + base : 0xFFFFFFFFu) << "element " << i;
    }
    readback->unmap();
}

} // namespace
} // namespace keel
