// Command queues, fences (an ID3D12Fence and an auto-reset event) and semaphores (a fence the
// queues signal and wait on).
#include "d3d12_backend.hpp"
#include "d3d12_command_list.hpp"

namespace keel {

D3D12CommandFence::D3D12CommandFence(D3D12Device* device) : device(device) {
    const HRESULT result = device->d3d->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence));
    if (FAILED(result)) {
        reportD3D12Failure("CreateFence", result);
        fence = nullptr;
        return;
    }
    fenceEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    fenceValue = 1;
}

D3D12CommandFence::~D3D12CommandFence() {
    releaseCom(fence);
    if (fenceEvent != nullptr) {
        CloseHandle(fenceEvent);
    }
}

D3D12CommandSemaphore::D3D12CommandSemaphore(D3D12Device* device) : device(device) {
    const HRESULT result = device->d3d->CreateFence(1, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence));
    if (FAILED(result)) {
        reportD3D12Failure("CreateFence", result);
        fence = nullptr;
        return;
    }
    semaphoreValue = 1;
}

D3D12CommandSemaphore::~D3D12CommandSemaphore() { releaseCom(fence); }

D3D12CommandQueue::D3D12CommandQueue(D3D12Device* device, RenderCommandListType type) : device(device), type(type) {
    D3D12_COMMAND_QUEUE_DESC desc{};
    switch (type) {
    case RenderCommandListType::DIRECT: desc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT; break;
    case RenderCommandListType::COMPUTE: desc.Type = D3D12_COMMAND_LIST_TYPE_COMPUTE; break;
    case RenderCommandListType::COPY: desc.Type = D3D12_COMMAND_LIST_TYPE_COPY; break;
    default: return;
    }
    const HRESULT result = device->d3d->CreateCommandQueue(&desc, IID_PPV_ARGS(&queue));
    if (FAILED(result)) {
        reportD3D12Failure("CreateCommandQueue", result);
        queue = nullptr;
    }
}

D3D12CommandQueue::~D3D12CommandQueue() { releaseCom(queue); }

std::unique_ptr<RenderCommandList> D3D12CommandQueue::createCommandList() {
    return std::make_unique<D3D12CommandList>(this);
}

void D3D12CommandQueue::executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                                            RenderCommandSemaphore* const* waitSemaphores, uint32_t waitSemaphoreCount,
                                            RenderCommandSemaphore* const* signalSemaphores,
                                            uint32_t signalSemaphoreCount, RenderCommandFence* signalFence) {
    for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
        auto* semaphore = static_cast<D3D12CommandSemaphore*>(waitSemaphores[i]);
        queue->Wait(semaphore->fence, semaphore->semaphoreValue);
    }
    auto& lists = scratch<ID3D12CommandList*>();
    for (uint32_t i = 0; i < commandListCount; i++) {
        lists.push_back(static_cast<const D3D12CommandList*>(commandLists[i])->list);
    }
    if (!lists.empty()) {
        queue->ExecuteCommandLists(UINT(lists.size()), lists.data());
    }
    for (uint32_t i = 0; i < signalSemaphoreCount; i++) {
        auto* semaphore = static_cast<D3D12CommandSemaphore*>(signalSemaphores[i]);
        semaphore->semaphoreValue++;
        queue->Signal(semaphore->fence, semaphore->semaphoreValue);
    }
    if (signalFence != nullptr) {
        auto* fence = static_cast<D3D12CommandFence*>(signalFence);
        queue->Signal(fence->fence, fence->fenceValue);
        fence->fence->SetEventOnCompletion(fence->fenceValue, fence->fenceEvent);
        fence->fenceValue++;
    }
}

void D3D12CommandQueue::waitForCommandFence(RenderCommandFence* fence) {
    WaitForSingleObjectEx(static_cast<D3D12CommandFence*>(fence)->fenceEvent, INFINITE, FALSE);
}

std::unique_ptr<RenderCommandQueue> D3D12Device::createCommandQueue(RenderCommandListType type) {
    return std::make_unique<D3D12CommandQueue>(this, type);
}

std::unique_ptr<RenderCommandFence> D3D12Device::createCommandFence() {
    return std::make_unique<D3D12CommandFence>(this);
}

std::unique_ptr<RenderCommandSemaphore> D3D12Device::createCommandSemaphore() {
    return std::make_unique<D3D12CommandSemaphore>(this);
}

} // namespace keel
