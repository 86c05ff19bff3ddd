// DXGI flip-model swap chain on a Win32 window, paced by its frame-latency waitable object.
#include <memory>
#include <vector>

#include "d3d12_backend.hpp"
#include "d3d12_rules.hpp"

namespace keel {

namespace {

constexpr UINT WaitableObjectFlag = DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT;

void clientSize(HWND window, uint32_t* width, uint32_t* height) {
    RECT rect{};
    GetClientRect(window, &rect);
    *width = uint32_t(rect.right - rect.left);
    *height = uint32_t(rect.bottom - rect.top);
}

} // namespace

struct D3D12SwapChain : RenderSwapChain {
    RenderSwapChainDesc desc;
    IDXGISwapChain3* swapChain = nullptr;
    HANDLE waitableObject = nullptr;
    D3D12CommandQueue* queue = nullptr;
    std::vector<std::unique_ptr<D3D12Texture>> textures;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    uint32_t width = 0, height = 0;
    uint32_t refreshRate = 0;
    bool vsyncEnabled = true;
    UINT flags = 0;

    D3D12SwapChain(D3D12CommandQueue* queue, const RenderSwapChainDesc& desc) : desc(desc), queue(queue) {
        format = dxgiFormatOf(desc.format);
        clientSize(desc.window, &width, &height);
        flags = WaitableObjectFlag;
        if (queue->device->renderInterface->tearingAllowed) {
            flags |= DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING;
        }
        DXGI_SWAP_CHAIN_DESC1 chainDesc{};
        chainDesc.Width = width;
        chainDesc.Height = height;
        chainDesc.Format = format;
        chainDesc.SampleDesc = {1, 0};
        chainDesc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        chainDesc.BufferCount = desc.textureCount;
        chainDesc.Scaling = DXGI_SCALING_STRETCH;
        chainDesc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
        chainDesc.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
        chainDesc.Flags = flags;
        IDXGIFactory4* factory = queue->device->renderInterface->dxgiFactory;
        IDXGISwapChain1* chain1 = nullptr;
        HRESULT result =
            factory->CreateSwapChainForHwnd(queue->queue, desc.window, &chainDesc, nullptr, nullptr, &chain1);
        if (FAILED(result)) {
            reportD3D12Failure("CreateSwapChainForHwnd", result);
            return;
        }
        result = factory->MakeWindowAssociation(desc.window, DXGI_MWA_NO_ALT_ENTER);
        if (FAILED(result)) {
            reportD3D12Failure("MakeWindowAssociation", result);
            chain1->Release();
            return;
        }
        result = chain1->QueryInterface(IID_PPV_ARGS(&swapChain));
        chain1->Release();
        if (FAILED(result)) {
            reportD3D12Failure("QueryInterface", result);
            swapChain = nullptr;
            return;
        }
        swapChain->SetMaximumFrameLatency(desc.maxFrameLatency);
        waitableObject = swapChain->GetFrameLatencyWaitableObject();

        RenderTextureDesc textureDesc;
        textureDesc.dimension = RenderTextureDimension::TEXTURE_2D;
        textureDesc.format = desc.format;
        textureDesc.depth = 1;
        textureDesc.mipLevels = 1;
        textureDesc.arraySize = 1;
        textureDesc.flags = RenderTextureFlag::RENDER_TARGET;
        for (uint32_t i = 0; i < desc.textureCount; i++) {
            textures.push_back(std::make_unique<D3D12Texture>(queue->device, textureDesc));
        }
        takeBuffers();
    }

    ~D3D12SwapChain() override {
        releaseBuffers();
        releaseCom(swapChain);
        if (waitableObject != nullptr) {
            CloseHandle(waitableObject);
        }
        textures.clear();
    }

    void takeBuffers() {
        for (uint32_t i = 0; i < textures.size(); i++) {
            D3D12Texture& texture = *textures[i];
            if (FAILED(swapChain->GetBuffer(i, IID_PPV_ARGS(&texture.resource)))) {
                texture.resource = nullptr;
            }
            texture.desc.width = width;
            texture.desc.height = height;
            texture.resourceStates = D3D12_RESOURCE_STATE_COMMON;
            texture.layout = RenderTextureLayout::PRESENT;
        }
    }

    void releaseBuffers() {
        for (auto& texture : textures) {
            releaseCom(texture->resource);
        }
    }

    bool present(uint32_t textureIndex, RenderCommandSemaphore** waitSemaphores, uint32_t waitSemaphoreCount) override {
        const d3d12::PresentParameters parameters = d3d12::presentParametersOf(
            vsyncEnabled, desc.presentWaitEnabled != 0, (flags & DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING) != 0);
        return SUCCEEDED(swapChain->Present(parameters.syncInterval, parameters.flags));
    }

    void wait() override {
        if (waitableObject != nullptr) {
            WaitForSingleObject(waitableObject, INFINITE);
        }
    }

    bool resize() override {
        clientSize(desc.window, &width, &height);
        if (width == 0 || height == 0 || swapChain == nullptr) {
            return false;
        }
        releaseBuffers();
        const HRESULT result = swapChain->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, flags);
        if (FAILED(result)) {
            reportD3D12Failure("ResizeBuffers", result);
            return false;
        }
        takeBuffers();
        return true;
    }

    bool needsResize() const override {
        uint32_t clientWidth = 0, clientHeight = 0;
        clientSize(desc.window, &clientWidth, &clientHeight);
        return swapChain == nullptr || clientWidth != width || clientHeight != height;
    }

    void setVsyncEnabled(bool enabled) override { vsyncEnabled = enabled; }
    bool isVsyncEnabled() const override { return vsyncEnabled; }
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    RenderTexture* getTexture(uint32_t textureIndex) override { return textures[textureIndex].get(); }
    uint32_t getTextureCount() const override { return desc.textureCount; }

    bool acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) override {
        *textureIndex = swapChain->GetCurrentBackBufferIndex();
        return true;
    }

    RenderWindow getWindow() const override { return desc.window; }
    bool isEmpty() const override { return swapChain == nullptr || width == 0 || height == 0; }
    uint32_t getRefreshRate() const override { return refreshRate; }
};

std::unique_ptr<RenderSwapChain> D3D12CommandQueue::createSwapChain(const RenderSwapChainDesc& desc) {
    return std::make_unique<D3D12SwapChain>(this, desc);
}

} // namespace keel
