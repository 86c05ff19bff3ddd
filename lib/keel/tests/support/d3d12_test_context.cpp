#include "d3d12_test_context.hpp"

#include <d3dcompiler.h>

#include <cstring>

#include "keel/render_format.hpp"

namespace keel::test {

std::unique_ptr<D3D12Context> D3D12Context::create() {
    auto context = std::make_unique<D3D12Context>();
    context->renderInterface = std::make_unique<D3D12Interface>(true);
    if (context->renderInterface->dxgiFactory == nullptr) {
        return nullptr;
    }
    context->device = context->renderInterface->createDevice({});
    if (context->device == nullptr) {
        return nullptr;
    }
    context->queue = context->device->createCommandQueue(RenderCommandListType::DIRECT);
    context->commandList = context->queue->createCommandList();
    context->fence = context->device->createCommandFence();
    return context;
}

D3D12Context::~D3D12Context() {
    fence.reset();
    commandList.reset();
    queue.reset();
    device.reset();
    renderInterface.reset();
}

void D3D12Context::run(const std::function<void(RenderCommandList&)>& record) {
    commandList->begin();
    record(*commandList);
    commandList->end();
    queue->executeCommandList(commandList.get(), fence.get());
    queue->waitForCommandFence(fence.get());
}

std::vector<uint8_t> D3D12Context::readback(RenderTexture& texture, RenderFormat format, uint32_t width,
                                            uint32_t height) {
    // Direct3D wants buffer rows of texture copies 256-byte aligned.
    const uint32_t texel = RenderFormatSize(format);
    const uint32_t rowWidth = (width * texel + 255) / 256 * 256 / texel;
    auto buffer = device->createBuffer({uint64_t(rowWidth) * texel * height, RenderHeapType::READBACK, 0, false});
    run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{&texture, RenderTextureLayout::COPY_SOURCE};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list.copyTextureToBuffer(
            RenderTextureCopyLocation::PlacedFootprint(buffer.get(), format, width, height, 1, rowWidth),
            RenderTextureCopyLocation::Subresource(&texture));
    });
    std::vector<uint8_t> pixels(size_t(width) * height * texel);
    const auto* data = static_cast<const uint8_t*>(buffer->map());
    if (data != nullptr) {
        for (uint32_t y = 0; y < height; y++) {
            std::memcpy(pixels.data() + size_t(y) * width * texel, data + size_t(y) * rowWidth * texel,
                        size_t(width) * texel);
        }
        buffer->unmap();
    }
    return pixels;
}

std::unique_ptr<RenderBuffer> D3D12Context::uploadBuffer(const void* data, uint64_t size, uint32_t flags) {
    auto buffer = device->createBuffer({size, RenderHeapType::UPLOAD, flags, false});
    void* mapped = buffer->map();
    if (mapped != nullptr) {
        std::memcpy(mapped, data, size);
        buffer->unmap();
    }
    return buffer;
}

std::unique_ptr<RenderShader> D3D12Context::compile(const char* source, const char* target) {
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT result = D3DCompile(source, std::strlen(source), nullptr, nullptr, nullptr, "main", target, 0, 0,
                                      &code, &errors);
    if (errors != nullptr) {
        ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    if (FAILED(result) || code == nullptr) {
        ADD_FAILURE() << "D3DCompile failed for " << target;
        return nullptr;
    }
    auto shader = device->createShader(code->GetBufferPointer(), code->GetBufferSize(), "main",
                                       RenderShaderFormat::DXIL);
    code->Release();
    return shader;
}

} // namespace keel::test
