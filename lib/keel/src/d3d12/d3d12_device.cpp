// The Direct3D 12 interface (the DXGI factory and its adapters) and device.
#include <cstdio>

#include "d3d12_backend.hpp"
#include "d3d12_rules.hpp"
#include "keel/keel.hpp"

namespace keel {

namespace {

constexpr uint32_t ViewHeapSize = 65536;
constexpr uint32_t SamplerHeapSize = 1024;
constexpr uint32_t TargetHeapSize = 16384;

bool usableAdapter(const DXGI_ADAPTER_DESC1& desc) {
    return (desc.Flags & (DXGI_ADAPTER_FLAG_REMOTE | DXGI_ADAPTER_FLAG_SOFTWARE)) == 0;
}

} // namespace

// ---- Interface ---------------------------------------------------------------------------

D3D12Interface::D3D12Interface(bool acceptBaseDevice) : acceptBaseDevice(acceptBaseDevice) {
    HRESULT result = CreateDXGIFactory2(0, IID_PPV_ARGS(&dxgiFactory));
    if (FAILED(result)) {
        reportD3D12Failure("CreateDXGIFactory2", result);
        dxgiFactory = nullptr;
        return;
    }
    IDXGIFactory5* factory5 = nullptr;
    if (SUCCEEDED(dxgiFactory->QueryInterface(IID_PPV_ARGS(&factory5)))) {
        BOOL tearing = FALSE;
        result = factory5->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &tearing, sizeof(tearing));
        tearingAllowed = SUCCEEDED(result) && tearing;
        factory5->Release();
    }
    capabilities.shaderFormat = RenderShaderFormat::DXIL;
    IDXGIAdapter1* adapter = nullptr;
    for (UINT i = 0; dxgiFactory->EnumAdapters1(i, &adapter) != DXGI_ERROR_NOT_FOUND; i++) {
        DXGI_ADAPTER_DESC1 desc{};
        adapter->GetDesc1(&desc);
        if (usableAdapter(desc)) {
            deviceNames.push_back(toUtf8(desc.Description));
        }
        adapter->Release();
    }
}

D3D12Interface::~D3D12Interface() { releaseCom(dxgiFactory); }

std::unique_ptr<RenderDevice> D3D12Interface::createDevice(const std::string& preferredDeviceName) {
    auto device = std::make_unique<D3D12Device>(this, preferredDeviceName);
    if (device->d3d == nullptr) {
        return nullptr;
    }
    return device;
}

std::unique_ptr<RenderInterface> makeD3D12Backend() {
    auto renderInterface = std::make_unique<D3D12Interface>();
    if (renderInterface->dxgiFactory == nullptr) {
        return nullptr;
    }
    return renderInterface;
}

// ---- Descriptor heaps --------------------------------------------------------------------

void D3D12DescriptorHeap::create(ID3D12Device* device, uint32_t capacity, D3D12_DESCRIPTOR_HEAP_TYPE type) {
    const bool shaderVisible =
        type == D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV || type == D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER;
    D3D12_DESCRIPTOR_HEAP_DESC desc{};
    desc.Type = type;
    desc.NumDescriptors = capacity;
    desc.Flags = shaderVisible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
    const HRESULT result = device->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&heap));
    if (FAILED(result)) {
        reportD3D12Failure("CreateDescriptorHeap", result);
        heap = nullptr;
        ranges = std::make_unique<DescriptorHeapRanges>(capacity, nullptr);
        return;
    }
    DescriptorHeapHandles handles;
    D3D12_CPU_DESCRIPTOR_HANDLE cpu{};
    heap->GetCPUDescriptorHandleForHeapStart(&cpu);
    handles.cpuStart = cpu.ptr;
    if (shaderVisible) {
        D3D12_GPU_DESCRIPTOR_HANDLE gpu{};
        heap->GetGPUDescriptorHandleForHeapStart(&gpu);
        handles.gpuStart = gpu.ptr;
    }
    handles.increment = device->GetDescriptorHandleIncrementSize(type);
    ranges = std::make_unique<DescriptorHeapRanges>(capacity, &handles);
}

void D3D12DescriptorHeap::release() {
    releaseCom(heap);
    ranges.reset();
}

// ---- Device ------------------------------------------------------------------------------

D3D12Device::D3D12Device(D3D12Interface* renderInterface, const std::string& preferredDeviceName)
    : renderInterface(renderInterface) {
    description.name = "Unknown";
    timestampFrequency = 1;
    RenderDeviceCapabilities checked;
    IDXGIAdapter1* candidate = nullptr;
    for (UINT i = 0; renderInterface->dxgiFactory->EnumAdapters1(i, &candidate) != DXGI_ERROR_NOT_FOUND; i++) {
        DXGI_ADAPTER_DESC1 adapterDesc{};
        candidate->GetDesc1(&adapterDesc);
        if (!usableAdapter(adapterDesc)) {
            candidate->Release();
            continue;
        }
        ID3D12Device* candidateDevice = nullptr;
        ID3D12Device8* candidateDevice8 = nullptr;
        if (FAILED(D3D12CreateDevice(candidate, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&candidateDevice)))) {
            candidate->Release();
            continue;
        }
        if (FAILED(candidateDevice->QueryInterface(IID_PPV_ARGS(&candidateDevice8)))) {
            candidateDevice8 = nullptr;
        }
        D3D12_FEATURE_DATA_SHADER_MODEL shaderModelData{D3D_SHADER_MODEL_6_0};
        const HRESULT modelResult =
            candidateDevice->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &shaderModelData, sizeof(shaderModelData));
        const bool required = candidateDevice8 != nullptr || renderInterface->acceptBaseDevice;
        if (!required || (FAILED(modelResult) && modelResult != E_INVALIDARG)) {
            releaseCom(candidateDevice8);
            candidateDevice->Release();
            candidate->Release();
            continue;
        }

        D3D12_FEATURE_DATA_D3D12_OPTIONS2 options2{};
        D3D12_FEATURE_DATA_D3D12_OPTIONS5 options5{};
        D3D12_FEATURE_DATA_ARCHITECTURE1 architecture{};
        const bool hasOptions2 = SUCCEEDED(
            candidateDevice->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS2, &options2, sizeof(options2)));
        const bool hasOptions5 = SUCCEEDED(
            candidateDevice->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &options5, sizeof(options5)));
        const bool hasArchitecture = SUCCEEDED(
            candidateDevice->CheckFeatureSupport(D3D12_FEATURE_ARCHITECTURE1, &architecture, sizeof(architecture)));
        RenderDeviceCapabilities found;
        found.raytracing = hasOptions5 && options5.RaytracingTier > 9;
        found.raytracingStateUpdate = hasOptions5 && options5.RaytracingTier > 10;
        found.sampleLocations = hasOptions2 && options2.ProgrammableSamplePositionsTier > 0;
        found.regionResolve = hasOptions2;
        found.programmableSamplePositions = found.sampleLocations;
        found.uma = hasArchitecture && architecture.UMA;
        found.gpuUploadHeap = found.uma;

        const std::string name = toUtf8(adapterDesc.Description);
        const bool nameMatches = name == preferredDeviceName;
        if (!d3d12::takesAdapter(d3d != nullptr, adapterDesc.DedicatedVideoMemory,
                                 description.dedicatedVideoMemory, nameMatches)) {
            releaseCom(candidateDevice8);
            candidateDevice->Release();
            candidate->Release();
            continue;
        }
        release();
        d3d = candidateDevice;
        d3d8 = candidateDevice8;
        adapter = candidate;
        checked = found;
        shaderModel = SUCCEEDED(modelResult) ? shaderModelData.HighestShaderModel : D3D_SHADER_MODEL_5_1;
        description.name = name;
        description.dedicatedVideoMemory = adapterDesc.DedicatedVideoMemory;
        description.vendorId = adapterDesc.VendorId;
        LARGE_INTEGER driverVersion{};
        if (SUCCEEDED(adapter->CheckInterfaceSupport(__uuidof(IDXGIDevice), &driverVersion))) {
            description.driverVersion = uint64_t(driverVersion.QuadPart);
        }
        if (nameMatches) {
            break;
        }
    }
    if (d3d == nullptr) {
        std::fprintf(stderr, "Unable to create a D3D12 device with the required features.\n");
        return;
    }
    if (FAILED(d3d->QueryInterface(IID_PPV_ARGS(&d3d5)))) {
        d3d5 = nullptr;
    }
    allocator = std::make_unique<D3D12MemoryAllocator>(d3d);

    capabilities = checked;
    capabilities.geometryShader = true;
    capabilities.descriptorIndexing = true;
    capabilities.scalarBlockLayout = true;
    capabilities.bufferDeviceAddress = true;
    capabilities.samplerMirrorOnce = true;
    capabilities.presentWait = true;
    capabilities.displayTiming = false;
    capabilities.maxTextureSize = 16384;
    capabilities.preferHDR = description.dedicatedVideoMemory > 0x20000000ull;
    capabilities.reservedFlagA = false;
    capabilities.reservedFlagB = false;
    capabilities.reservedFlagC = true;
    unifiedMemory = capabilities.uma;

    if (capabilities.raytracing) {
        raytracingGlobalLayout = createPipelineLayout({});
        RenderPipelineLayoutDesc localDesc;
        localDesc.isLocal = true;
        raytracingLocalLayout = createPipelineLayout(localDesc);
    }

    viewHeap.create(d3d, ViewHeapSize, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    samplerHeap.create(d3d, SamplerHeapSize, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
    colorTargetHeap.create(d3d, TargetHeapSize, D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    depthTargetHeap.create(d3d, TargetHeapSize, D3D12_DESCRIPTOR_HEAP_TYPE_DSV);

    if (unifiedMemory) {
        RenderPoolDesc poolDesc;
        poolDesc.heapType = RenderHeapType::GPU_UPLOAD;
        umaPool = std::make_unique<D3D12Pool>(this, poolDesc, true);
    }

    D3D12_COMMAND_QUEUE_DESC queueDesc{};
    ID3D12CommandQueue* queue = nullptr;
    HRESULT result = d3d->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue));
    if (FAILED(result)) {
        reportD3D12Failure("CreateCommandQueue", result);
        return;
    }
    UINT64 frequency = 0;
    result = queue->GetTimestampFrequency(&frequency);
    if (FAILED(result) || frequency == 0) {
        std::fprintf(stderr, "GetTimestampFrequency failed with error code 0x%lX. Timestamps will be inaccurate.\n",
                     static_cast<unsigned long>(result));
    } else {
        timestampFrequency = frequency;
    }
    queue->Release();
}

D3D12Device::~D3D12Device() {
    raytracingGlobalLayout.reset();
    raytracingLocalLayout.reset();
    viewHeap.release();
    samplerHeap.release();
    colorTargetHeap.release();
    depthTargetHeap.release();
    umaPool.reset();
    allocator.reset();
    release();
}

void D3D12Device::release() {
    releaseCom(d3d5);
    releaseCom(d3d8);
    releaseCom(d3d);
    releaseCom(adapter);
}

uint32_t D3D12Device::getSampleCountsSupported(RenderFormat format) const {
    uint32_t mask = 0;
    for (uint32_t n = 0; n < 7; n++) {
        D3D12_FEATURE_DATA_MULTISAMPLE_QUALITY_LEVELS levels{};
        levels.Format = dxgiFormatOf(format);
        levels.SampleCount = 1u << n;
        levels.Flags = D3D12_MULTISAMPLE_QUALITY_LEVELS_FLAG_NONE;
        if (SUCCEEDED(d3d->CheckFeatureSupport(D3D12_FEATURE_MULTISAMPLE_QUALITY_LEVELS, &levels, sizeof(levels))) &&
            levels.NumQualityLevels != 0) {
            mask |= 1u << n;
        }
    }
    return mask;
}

} // namespace keel
