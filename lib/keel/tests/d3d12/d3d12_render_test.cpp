// Drawing through the interface on the Direct3D 12 back end under Wine, read back and checked
// against the CPU reference the Vulkan back end's test uses for the same triangle.
#include <gtest/gtest.h>

#include "d3d12_test_context.hpp"
#include "triangle_reference.hpp"

namespace keel {
namespace {

using test::Vertex;

// Positions come in the Vulkan convention of the reference; Direct3D's y axis points up.
constexpr const char* triangleVertexSource = R"(
struct Output { float4 position : SV_Position; float3 color : COLOR; };
Output main(float2 position : POSITION, float3 color : COLOR) {
    Output output;
    output.position = float4(position.x, -position.y, 0.0, 1.0);
    output.color = color;
    return output;
})";

constexpr const char* trianglePixelSource = R"(
float4 main(float4 position : SV_Position, float3 color : COLOR) : SV_Target {
    return float4(color, 1.0);
})";

class D3D12RenderTest : public test::D3D12Test {};

TEST_F(D3D12RenderTest, TriangleMatchesTheReferenceImage) {
    constexpr uint32_t width = 32, height = 24;
    const Vertex vertices[3] = {{-0.83f, -0.91f, 1, 0, 0}, {0.87f, -0.61f, 0, 1, 0}, {0.07f, 0.89f, 0, 0, 1}};
    RenderTextureDesc targetDesc;
    targetDesc.dimension = RenderTextureDimension::TEXTURE_2D;
    targetDesc.width = width;
    targetDesc.height = height;
    targetDesc.format = RenderFormat::R8G8B8A8_UNORM;
    targetDesc.flags = RenderTextureFlag::RENDER_TARGET;
    auto target = device().createTexture(targetDesc);
    const RenderTexture* attachments[] = {target.get()};
    RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments = attachments;
    framebufferDesc.colorAttachmentsCount = 1;
    auto framebuffer = device().createFramebuffer(framebufferDesc);
    ASSERT_EQ(framebuffer->getWidth(), width);
    ASSERT_EQ(framebuffer->getHeight(), height);

    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.allowInputLayout = true;
    auto layout = device().createPipelineLayout(layoutDesc);
    auto vertexShader = context->compile(triangleVertexSource, "vs_5_0");
    auto pixelShader = context->compile(trianglePixelSource, "ps_5_0");
    ASSERT_NE(vertexShader, nullptr);
    ASSERT_NE(pixelShader, nullptr);
    const RenderInputSlot slot{0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX};
    const RenderInputElement elements[] = {
        {"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0},
        {"COLOR", 0, 1, RenderFormat::R32G32B32_FLOAT, 0, 8},
    };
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
    auto pipeline = device().createGraphicsPipeline(pipelineDesc);
    ASSERT_NE(static_cast<D3D12GraphicsPipeline*>(pipeline.get())->state, nullptr);
    auto vertexBuffer = context->uploadBuffer(vertices, sizeof(vertices), RenderBufferFlag::VERTEX);

    context->run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{target.get(), RenderTextureLayout::COLOR_WRITE};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        list.setFramebuffer(framebuffer.get());
        RenderViewport viewport{0, 0, float(width), float(height), 0, 1};
        list.setViewports(&viewport, 1);
        RenderRect scissor{0, 0, int32_t(width), int32_t(height)};
        list.setScissors(&scissor, 1);
        list.clearColor(0, {0.0f, 0.0f, 0.0f, 1.0f});
        list.setPipeline(pipeline.get());
        list.setGraphicsPipelineLayout(layout.get());
        RenderVertexBufferView view{RenderBufferReference(vertexBuffer.get()), sizeof(vertices)};
        list.setVertexBuffers(0, &view, 1, &slot);
        list.drawInstanced(3, 1, 0, 0);
    });
    const std::vector<uint8_t> pixels = context->readback(*target, RenderFormat::R8G8B8A8_UNORM, width, height);
    test::expectTriangleImage(pixels, vertices, width, height);
}

} // namespace
} // namespace keel
