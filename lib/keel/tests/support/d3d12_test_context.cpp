#include "d3d12_test_context.hpp"

#include <d3dcompiler.h>

#include <cstring>

namespace keel::test {

std::unique_ptr<D3D12Context> D3D12Context::create() {
    auto context = std::make_unique<D3D12Context>();
    auto renderInterface = std::make_unique<D3D12Interface>(true);
    if (renderInterface->dxgiFactory == nullptr) {
        return nullptr;
    }
    context->renderInterface = std::move(renderInterface);
    context->device = context->renderInterface->createDevice({});
    if (context->device == nullptr) {
        return nullptr;
    }
    context->openQueue();
    return context;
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
