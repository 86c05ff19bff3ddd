#pragma once
// The Direct3D 12 implementation of the render interface. One class per abstract class; the
// device owns the memory allocator and the four descriptor heaps every view lives in.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "d3d12_common.hpp"
#include "d3d12_memory.hpp"
#include "keel/descriptor_heap_ranges.hpp"
#include "keel/render_interface.hpp"

namespace keel {

struct D3D12Device;
struct D3D12CommandQueue;
struct D3D12Texture;
struct D3D12Pool;

// ---- Interface and device ----------------------------------------------------------------

struct D3D12Interface : RenderInterface {
    IDXGIFactory4* dxgiFactory = nullptr;
    RenderInterfaceCapabilities capabilities;
    std::vector<std::string> deviceNames;
    bool tearingAllowed = false;
    // Tests only: accept a device without ID3D12Device8 (Wine offers the base interface), so
    // that everything reachable through the older interfaces runs for real.
    bool acceptBaseDevice = false;

    explicit D3D12Interface(bool acceptBaseDevice = false);
    ~D3D12Interface() override;
    std::unique_ptr<RenderDevice> createDevice(const std::string& preferredDeviceName) override;
    const std::vector<std::string>& getDeviceNames() const override { return deviceNames; }
    const RenderInterfaceCapabilities& getCapabilities() const override { return capabilities; }
};

// One fixed heap and the runs handed out of it.
struct D3D12DescriptorHeap {
    ID3D12DescriptorHeap* heap = nullptr;
    std::unique_ptr<DescriptorHeapRanges> ranges;

    void create(ID3D12Device* device, uint32_t capacity, D3D12_DESCRIPTOR_HEAP_TYPE type);
    void release();
    D3D12_CPU_DESCRIPTOR_HANDLE cpuAt(uint32_t slot) const { return {SIZE_T(ranges->cpuHandleAt(slot))}; }
    D3D12_GPU_DESCRIPTOR_HANDLE gpuAt(uint32_t slot) const { return {ranges->gpuHandleAt(slot)}; }
};

struct D3D12Device : RenderDevice {
    ID3D12Device* d3d = nullptr;    // every call goes through the base interface
    ID3D12Device5* d3d5 = nullptr;  // ray tracing; null where the runtime lacks it
    ID3D12Device8* d3d8 = nullptr;  // required outside tests
    IDXGIAdapter1* adapter = nullptr;
    D3D12Interface* renderInterface = nullptr;
    std::unique_ptr<D3D12MemoryAllocator> allocator;
    D3D_SHADER_MODEL shaderModel = D3D_SHADER_MODEL_5_1;
    std::unique_ptr<RenderPipelineLayout> raytracingGlobalLayout;
    std::unique_ptr<RenderPipelineLayout> raytracingLocalLayout;
    D3D12DescriptorHeap viewHeap, samplerHeap, colorTargetHeap, depthTargetHeap;
    std::unique_ptr<D3D12Pool> umaPool;
    RenderDeviceCapabilities capabilities;
    RenderDeviceDescription description;
    uint64_t timestampFrequency = 1;
    bool unifiedMemory = false;

    D3D12Device(D3D12Interface* renderInterface, const std::string& preferredDeviceName);
    ~D3D12Device() override;
    void release();

    std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc& desc) override;
    std::unique_ptr<RenderShader> createShader(const void* data, uint64_t size, const char* entryPointName,
                                               RenderShaderFormat format) override;
    std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc& desc) override;
    std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc& desc) override;
    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc& desc) override;
    std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDesc& desc,
                                                             const RenderPipeline* previousPipeline) override;
    std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) override;
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& desc) override;
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc& desc) override;
    std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(
        const RenderAccelerationStructureDesc& desc) override;
    std::unique_ptr<RenderPool> createPool(const RenderPoolDesc& desc) override;
    std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc& desc) override;
    std::unique_ptr<RenderCommandFence> createCommandFence() override;
    std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() override;
    std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc& desc) override;
    std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) override;
    void setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo& buildInfo, const RenderBottomLevelASMesh* meshes,
                                   uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) override;
    void setTopLevelASBuildInfo(RenderTopLevelASBuildInfo& buildInfo, const RenderTopLevelASInstance* instances,
                                uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) override;
    void setShaderBindingTableInfo(RenderShaderBindingTableInfo& tableInfo, const RenderShaderBindingGroups& groups,
                                   const RenderPipeline* pipeline, RenderDescriptorSet** descriptorSets,
                                   uint32_t descriptorSetCount) override;
    const RenderDeviceCapabilities& getCapabilities() const override { return capabilities; }
    const RenderDeviceDescription& getDescription() const override { return description; }
    uint32_t getSampleCountsSupported(RenderFormat format) const override;
    bool reservedQueryA() const override { return false; }
    bool reservedQueryB() const override { return false; }
};

// ---- Resources ---------------------------------------------------------------------------

struct D3D12Pool : RenderPool {
    D3D12MemoryPool* pool = nullptr;
    D3D12Device* device = nullptr;
    RenderPoolDesc desc;

    D3D12Pool(D3D12Device* device, const RenderPoolDesc& desc, bool unifiedMemory);
    ~D3D12Pool() override;
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& desc) override;
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc& desc) override;
};

struct D3D12Buffer : RenderBuffer {
    ID3D12Resource* resource = nullptr;
    D3D12_RESOURCE_STATES resourceStates = D3D12_RESOURCE_STATE_COMMON;
    D3D12Device* device = nullptr;
    D3D12Allocation allocation;
    D3D12Pool* pool = nullptr;
    RenderBufferDesc desc;

    D3D12Buffer(D3D12Device* device, D3D12Pool* pool, const RenderBufferDesc& desc);
    ~D3D12Buffer() override;
    void* map(uint32_t subresource, const RenderRange* readRange) override;
    void unmap(uint32_t subresource, const RenderRange* writtenRange) override;
    std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) override;
    void setName(const std::string& name) override;
    uint64_t getDeviceAddress() const override;
};

struct D3D12BufferFormattedView : RenderBufferFormattedView {
    RenderFormat format = RenderFormat::UNDEFINED;
    D3D12Buffer* buffer = nullptr;
    D3D12BufferFormattedView(D3D12Buffer* buffer, RenderFormat format) : format(format), buffer(buffer) {}
};

struct D3D12Texture : RenderTexture {
    ID3D12Resource* resource = nullptr;
    D3D12_RESOURCE_STATES resourceStates = D3D12_RESOURCE_STATE_COMMON;
    RenderTextureLayout layout = RenderTextureLayout::UNDEFINED;
    D3D12Device* device = nullptr;
    D3D12Allocation allocation;
    bool ownsResource = true;  // swap-chain textures do not
    D3D12Pool* pool = nullptr;
    RenderTextureDesc desc;

    D3D12Texture(D3D12Device* device, D3D12Pool* pool, const RenderTextureDesc& desc);
    // A swap-chain back buffer: no resource until the chain hands one over.
    D3D12Texture(D3D12Device* device, const RenderTextureDesc& desc);
    ~D3D12Texture() override;
    std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDesc& desc) override;
    void setName(const std::string& name) override;
};

struct D3D12TextureView : RenderTextureView {
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    D3D12Texture* texture = nullptr;
    RenderTextureViewDesc desc;
    RenderTextureViewDimension dimension = RenderTextureViewDimension::UNDEFINED;
    uint32_t mipLevels = 0;
    uint32_t mipSlice = 0;
    uint32_t arraySize = 0;
    uint32_t arrayIndex = 0;
    uint32_t componentMapping = 0;

    D3D12TextureView(D3D12Texture* texture, const RenderTextureViewDesc& desc);
};

struct D3D12Sampler : RenderSampler {
    D3D12_SAMPLER_DESC samplerDesc{};
    D3D12Device* device = nullptr;
    RenderBorderColor borderColor = RenderBorderColor::UNDEFINED;
    RenderShaderVisibility shaderVisibility = RenderShaderVisibility::ALL;
    D3D12Sampler(D3D12Device* device, const RenderSamplerDesc& desc);
};

struct D3D12Shader : RenderShader {
    std::vector<uint8_t> bytes;
    std::string entryPointName;
    D3D12Device* device = nullptr;
    RenderShaderFormat format = RenderShaderFormat::UNDEFINED;
    D3D12Shader(D3D12Device* device, const void* data, uint64_t size, const char* entryPointName,
                RenderShaderFormat format);
    void reservedShaderOperation() override {}
    D3D12_SHADER_BYTECODE bytecode() const { return {bytes.data(), bytes.size()}; }
};

struct D3D12AccelerationStructure : RenderAccelerationStructure {
    D3D12Device* device = nullptr;
    const D3D12Buffer* buffer = nullptr;
    uint64_t offset = 0;
    uint64_t size = 0;
    RenderAccelerationStructureType type = RenderAccelerationStructureType::UNDEFINED;
    D3D12AccelerationStructure(D3D12Device* device, const RenderAccelerationStructureDesc& desc);
    uint64_t address() const;
};

// ---- Descriptor sets, layouts and pipelines -----------------------------------------------

struct D3D12DescriptorSet : RenderDescriptorSet {
    D3D12Device* device = nullptr;
    uint32_t viewFirst = 0, viewCount = 0;
    uint32_t samplerFirst = 0, samplerCount = 0;
    std::vector<RenderDescriptorRangeType> descriptorTypes;
    std::vector<uint32_t> runPositions;
    uint32_t lastIndex = 0;

    D3D12DescriptorSet(D3D12Device* device, const RenderDescriptorSetDesc& desc);
    ~D3D12DescriptorSet() override;
    void setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                   const RenderBufferStructuredView* bufferStructuredView,
                   const RenderBufferFormattedView* bufferFormattedView) override;
    void setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout textureLayout,
                    const RenderTextureView* textureView) override;
    void setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) override;
    void setAccelerationStructure(uint32_t descriptorIndex,
                                  const RenderAccelerationStructure* accelerationStructure) override;

    // The view-run or sampler-run slot of a descriptor; false when the set has no such slot.
    bool viewSlotOf(uint32_t descriptorIndex, uint32_t* slot) const;
    bool samplerSlotOf(uint32_t descriptorIndex, uint32_t* slot) const;
};

struct D3D12PipelineLayout : RenderPipelineLayout {
    ID3D12RootSignature* rootSignature = nullptr;
    D3D12Device* device = nullptr;
    std::vector<RenderPushConstantRange> pushConstantRanges;
    std::vector<uint32_t> setViewRootIndices;
    std::vector<uint32_t> setSamplerRootIndices;
    std::vector<uint32_t> rootDescriptorRootIndices;
    std::vector<RenderRootDescriptorType> rootDescriptorTypes;
    uint32_t setCount = 0;
    uint32_t rootCount = 0;

    D3D12PipelineLayout(D3D12Device* device, const RenderPipelineLayoutDesc& desc);
    ~D3D12PipelineLayout() override;
};

struct D3D12Pipeline : RenderPipeline {
    enum class Type { Unknown, Compute, Graphics, Raytracing };
    D3D12Device* device = nullptr;
    Type type = Type::Unknown;
    D3D12Pipeline(D3D12Device* device, Type type) : device(device), type(type) {}
};

struct D3D12ComputePipeline : D3D12Pipeline {
    ID3D12PipelineState* state = nullptr;
    D3D12ComputePipeline(D3D12Device* device, const RenderComputePipelineDesc& desc);
    ~D3D12ComputePipeline() override;
    void setName(const std::string& name) const override { setObjectName(state, name); }
    RenderPipelineProgram getProgram(const std::string& name) const override { return {}; }
};

struct D3D12GraphicsPipeline : D3D12Pipeline {
    ID3D12PipelineState* state = nullptr;
    std::vector<RenderInputSlot> inputSlots;
    D3D12_PRIMITIVE_TOPOLOGY topology = D3D_PRIMITIVE_TOPOLOGY_UNDEFINED;
    D3D12GraphicsPipeline(D3D12Device* device, const RenderGraphicsPipelineDesc& desc);
    ~D3D12GraphicsPipeline() override;
    void setName(const std::string& name) const override { setObjectName(state, name); }
    RenderPipelineProgram getProgram(const std::string& name) const override { return {}; }
};

struct D3D12RaytracingPipeline : D3D12Pipeline {
    ID3D12StateObject* stateObject = nullptr;
    ID3D12StateObjectProperties* properties = nullptr;
    std::vector<void*> programShaderIdentifiers;
    std::unordered_map<std::string, uint32_t> nameProgramMap;
    const D3D12PipelineLayout* pipelineLayout = nullptr;
    D3D12RaytracingPipeline(D3D12Device* device, const RenderRaytracingPipelineDesc& desc,
                            const RenderPipeline* previousPipeline);
    ~D3D12RaytracingPipeline() override;
    void setName(const std::string& name) const override { setObjectName(stateObject, name); }
    RenderPipelineProgram getProgram(const std::string& name) const override;
};

// ---- Framebuffers and queries -------------------------------------------------------------

struct D3D12Framebuffer : RenderFramebuffer {
    struct Target {
        const D3D12Texture* texture = nullptr;
        D3D12_CPU_DESCRIPTOR_HANDLE handle{};
        uint32_t slot = DescriptorHeapRanges::InvalidSlot;
    };
    D3D12Device* device = nullptr;
    uint32_t width = 0, height = 0;
    std::vector<Target> colorTargets;
    Target depthTarget;

    D3D12Framebuffer(D3D12Device* device, const RenderFramebufferDesc& desc);
    ~D3D12Framebuffer() override;
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
};

struct D3D12QueryPool : RenderQueryPool {
    D3D12Device* device = nullptr;
    ID3D12QueryHeap* queryHeap = nullptr;
    std::vector<uint64_t> results;
    std::unique_ptr<RenderBuffer> readbackBuffer;

    D3D12QueryPool(D3D12Device* device, uint32_t queryCount);
    ~D3D12QueryPool() override;
    void queryResults() override;
    const uint64_t* getResults() const override { return results.data(); }
    uint32_t getCount() const override { return uint32_t(results.size()); }
};

// ---- Queues, fences and semaphores --------------------------------------------------------

struct D3D12CommandFence : RenderCommandFence {
    ID3D12Fence* fence = nullptr;
    D3D12Device* device = nullptr;
    HANDLE fenceEvent = nullptr;
    uint64_t fenceValue = 0;
    explicit D3D12CommandFence(D3D12Device* device);
    ~D3D12CommandFence() override;
};

struct D3D12CommandSemaphore : RenderCommandSemaphore {
    ID3D12Fence* fence = nullptr;
    D3D12Device* device = nullptr;
    uint64_t semaphoreValue = 0;
    explicit D3D12CommandSemaphore(D3D12Device* device);
    ~D3D12CommandSemaphore() override;
};

struct D3D12CommandQueue : RenderCommandQueue {
    ID3D12CommandQueue* queue = nullptr;
    D3D12Device* device = nullptr;
    RenderCommandListType type = RenderCommandListType::UNDEFINED;

    D3D12CommandQueue(D3D12Device* device, RenderCommandListType type);
    ~D3D12CommandQueue() override;
    std::unique_ptr<RenderCommandList> createCommandList() override;
    std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDesc& desc) override;
    void executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                             RenderCommandSemaphore* const* waitSemaphores, uint32_t waitSemaphoreCount,
                             RenderCommandSemaphore* const* signalSemaphores, uint32_t signalSemaphoreCount,
                             RenderCommandFence* signalFence) override;
    void waitForCommandFence(RenderCommandFence* fence) override;
};

} // namespace keel
