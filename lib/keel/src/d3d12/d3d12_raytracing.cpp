// Ray tracing: DXR state objects, acceleration-structure build infos, shader binding tables and
// the command-list operations. Every Direct3D call here needs ID3D12Device5 or
// ID3D12GraphicsCommandList4; where the runtime lacks them the operation is refused with a line.
#include <cstdio>
#include <cstring>
#include <list>
#include <unordered_set>

#include "d3d12_backend.hpp"
#include "d3d12_command_list.hpp"
#include "d3d12_rules.hpp"

namespace keel {

namespace {

void reportMissing(const char* what) {
    std::fprintf(stderr, "%s needs ID3D12Device5 or ID3D12GraphicsCommandList4, which this runtime lacks.\n", what);
}

D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAGS buildFlagsOf(bool preferFastBuild, bool preferFastTrace) {
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAGS flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_NONE;
    if (preferFastBuild) flags |= D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_BUILD;
    if (preferFastTrace) flags |= D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE;
    return flags;
}

uint64_t addressOf(const RenderBufferReference& reference) {
    return reference.ref != nullptr ? reference.ref->getDeviceAddress() + reference.offset : 0;
}

D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS buildInputsOf(
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE type, bool preferFastBuild, bool preferFastTrace, uint32_t count) {
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs{};
    inputs.Type = type;
    inputs.Flags = buildFlagsOf(preferFastBuild, preferFastTrace);
    inputs.NumDescs = count;
    inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
    return inputs;
}

// Scratch and structure sizes of a build, each rounded up to 256 bytes; nothing without DXR.
void prebuildSizes(ID3D12Device5* device, const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& inputs,
                   uint64_t* scratchSize, uint64_t* structureSize) {
    if (device == nullptr) {
        reportMissing("GetRaytracingAccelerationStructurePrebuildInfo");
        return;
    }
    D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO prebuild{};
    device->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &prebuild);
    *scratchSize = roundUp(prebuild.ScratchDataSizeInBytes, 256);
    *structureSize = roundUp(prebuild.ResultDataMaxSizeInBytes, 256);
}

} // namespace

D3D12RaytracingPipeline::D3D12RaytracingPipeline(D3D12Device* device, const RenderRaytracingPipelineDesc& desc,
                                                 const RenderPipeline* previousPipeline)
    : D3D12Pipeline(device, Type::Raytracing),
      pipelineLayout(static_cast<const D3D12PipelineLayout*>(desc.pipelineLayout)) {
    if (device->d3d5 == nullptr) {
        reportMissing("CreateStateObject");
        return;
    }
    std::vector<D3D12_STATE_SUBOBJECT> subobjects;
    subobjects.reserve(desc.librariesCount + desc.hitGroupsCount + 8);
    std::list<std::wstring> strings;  // stable addresses until the state object exists
    auto wide = [&](const char* text) { return strings.emplace_back(toWide(text)).c_str(); };
    std::list<std::vector<D3D12_EXPORT_DESC>> exportLists;
    std::list<D3D12_DXIL_LIBRARY_DESC> libraries;
    std::list<D3D12_HIT_GROUP_DESC> hitGroups;
    std::unordered_set<std::wstring> exportSet;
    std::vector<LPCWSTR> libraryExports;

    for (uint32_t i = 0; i < desc.librariesCount; i++) {
        const RenderRaytracingPipelineLibrary& library = desc.libraries[i];
        auto& exports = exportLists.emplace_back();
        for (uint32_t s = 0; s < library.symbolsCount; s++) {
            const RenderRaytracingPipelineLibrarySymbol& symbol = library.symbols[s];
            const LPCWSTR name = wide(symbol.exportName);
            exports.push_back({name, symbol.importName != nullptr ? wide(symbol.importName) : name,
                               D3D12_EXPORT_FLAG_NONE});
            exportSet.insert(name);
            libraryExports.push_back(name);
        }
        D3D12_DXIL_LIBRARY_DESC& libraryDesc = libraries.emplace_back();
        libraryDesc.DXILLibrary = static_cast<const D3D12Shader*>(library.shader)->bytecode();
        libraryDesc.NumExports = UINT(exports.size());
        libraryDesc.pExports = exports.data();
        subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_DXIL_LIBRARY, &libraryDesc});
    }
    for (uint32_t i = 0; i < desc.hitGroupsCount; i++) {
        const RenderRaytracingPipelineHitGroup& group = desc.hitGroups[i];
        D3D12_HIT_GROUP_DESC& groupDesc = hitGroups.emplace_back();
        groupDesc.HitGroupExport = wide(group.hitGroupName);
        groupDesc.Type = D3D12_HIT_GROUP_TYPE_TRIANGLES;
        groupDesc.ClosestHitShaderImport = group.closestHitName != nullptr ? wide(group.closestHitName) : nullptr;
        groupDesc.AnyHitShaderImport = group.anyHitName != nullptr ? wide(group.anyHitName) : nullptr;
        groupDesc.IntersectionShaderImport = group.intersectionName != nullptr ? wide(group.intersectionName) : nullptr;
        subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_HIT_GROUP, &groupDesc});
        exportSet.insert(groupDesc.HitGroupExport);
        for (LPCWSTR imported : {groupDesc.ClosestHitShaderImport, groupDesc.AnyHitShaderImport,
                                 groupDesc.IntersectionShaderImport}) {
            if (imported != nullptr) exportSet.erase(imported);
        }
    }
    std::vector<LPCWSTR> configExports;
    for (const std::wstring& name : exportSet) configExports.push_back(name.c_str());

    D3D12_RAYTRACING_SHADER_CONFIG shaderConfig{desc.maxPayloadSize, desc.maxAttributeSize};
    subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_RAYTRACING_SHADER_CONFIG, &shaderConfig});
    D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION configAssociation{&subobjects.back(), UINT(configExports.size()),
                                                            configExports.data()};
    subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_SUBOBJECT_TO_EXPORTS_ASSOCIATION, &configAssociation});
    D3D12_LOCAL_ROOT_SIGNATURE localSignature{pipelineLayout != nullptr ? pipelineLayout->rootSignature : nullptr};
    subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_LOCAL_ROOT_SIGNATURE, &localSignature});
    D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION localAssociation{&subobjects.back(), UINT(libraryExports.size()),
                                                           libraryExports.data()};
    subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_SUBOBJECT_TO_EXPORTS_ASSOCIATION, &localAssociation});
    auto signatureOf = [](const std::unique_ptr<RenderPipelineLayout>& layout) {
        return layout != nullptr ? static_cast<const D3D12PipelineLayout*>(layout.get())->rootSignature : nullptr;
    };
    D3D12_GLOBAL_ROOT_SIGNATURE globalEmpty{signatureOf(device->raytracingGlobalLayout)};
    subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_GLOBAL_ROOT_SIGNATURE, &globalEmpty});
    D3D12_LOCAL_ROOT_SIGNATURE localEmpty{signatureOf(device->raytracingLocalLayout)};
    subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_LOCAL_ROOT_SIGNATURE, &localEmpty});
    D3D12_STATE_OBJECT_CONFIG stateConfig{desc.stateUpdateEnabled ? D3D12_STATE_OBJECT_FLAG_ALLOW_STATE_OBJECT_ADDITIONS
                                                                   : D3D12_STATE_OBJECT_FLAG_NONE};
    subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_STATE_OBJECT_CONFIG, &stateConfig});
    D3D12_RAYTRACING_PIPELINE_CONFIG pipelineConfig{desc.maxRecursionDepth};
    subobjects.push_back({D3D12_STATE_SUBOBJECT_TYPE_RAYTRACING_PIPELINE_CONFIG, &pipelineConfig});

    D3D12_STATE_OBJECT_DESC stateDesc{D3D12_STATE_OBJECT_TYPE_RAYTRACING_PIPELINE, UINT(subobjects.size()),
                                      subobjects.data()};
    const auto* previous = static_cast<const D3D12RaytracingPipeline*>(previousPipeline);
    HRESULT result;
    if (previous != nullptr && desc.stateUpdateEnabled) {
        ID3D12Device7* device7 = nullptr;
        result = device->d3d->QueryInterface(IID_PPV_ARGS(&device7));
        if (SUCCEEDED(result)) {
            result = device7->AddToStateObject(&stateDesc, previous->stateObject, IID_PPV_ARGS(&stateObject));
            device7->Release();
        }
        if (FAILED(result)) {
            reportD3D12Failure("AddToStateObject", result);
            stateObject = nullptr;
            return;
        }
    } else {
        result = device->d3d5->CreateStateObject(&stateDesc, IID_PPV_ARGS(&stateObject));
        if (FAILED(result)) {
            reportD3D12Failure("CreateStateObject", result);
            stateObject = nullptr;
            return;
        }
    }
    result = stateObject->QueryInterface(IID_PPV_ARGS(&properties));
    if (FAILED(result)) {
        reportD3D12Failure("QueryInterface", result);
        properties = nullptr;
        return;
    }
    for (const std::wstring& name : exportSet) {
        nameProgramMap[toUtf8(name.c_str())] = uint32_t(programShaderIdentifiers.size());
        programShaderIdentifiers.push_back(properties->GetShaderIdentifier(name.c_str()));
    }
}

D3D12RaytracingPipeline::~D3D12RaytracingPipeline() {
    releaseCom(properties);
    releaseCom(stateObject);
}

RenderPipelineProgram D3D12RaytracingPipeline::getProgram(const std::string& name) const {
    auto it = nameProgramMap.find(name);
    return {it != nameProgramMap.end() ? it->second : 0};
}

std::unique_ptr<RenderPipeline> D3D12Device::createRaytracingPipeline(const RenderRaytracingPipelineDesc& desc,
                                                                      const RenderPipeline* previousPipeline) {
    return std::make_unique<D3D12RaytracingPipeline>(this, desc, previousPipeline);
}

void D3D12Device::setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo& buildInfo,
                                            const RenderBottomLevelASMesh* meshes, uint32_t meshCount,
                                            bool preferFastBuild, bool preferFastTrace) {
    buildInfo.buildData.assign(sizeof(D3D12_RAYTRACING_GEOMETRY_DESC) * meshCount, 0);
    auto* geometries = reinterpret_cast<D3D12_RAYTRACING_GEOMETRY_DESC*>(buildInfo.buildData.data());
    for (uint32_t i = 0; i < meshCount; i++) {
        const RenderBottomLevelASMesh& mesh = meshes[i];
        D3D12_RAYTRACING_GEOMETRY_DESC& geometry = geometries[i];
        geometry.Type = D3D12_RAYTRACING_GEOMETRY_TYPE_TRIANGLES;
        geometry.Flags = D3D12_RAYTRACING_GEOMETRY_FLAG_NO_DUPLICATE_ANYHIT_INVOCATION;
        if (mesh.isOpaque) geometry.Flags |= D3D12_RAYTRACING_GEOMETRY_FLAG_OPAQUE;
        geometry.Triangles.IndexFormat = dxgiFormatOf(mesh.indexFormat);
        geometry.Triangles.VertexFormat = dxgiFormatOf(mesh.vertexFormat);
        geometry.Triangles.IndexCount = mesh.indexCount;
        geometry.Triangles.VertexCount = mesh.vertexCount;
        geometry.Triangles.IndexBuffer = addressOf(mesh.indexBuffer);
        geometry.Triangles.VertexBuffer = {addressOf(mesh.vertexBuffer), mesh.vertexStride};
    }
    buildInfo.meshCount = meshCount;
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
    auto inputs = buildInputsOf(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL, preferFastBuild,
                                preferFastTrace, meshCount);
    inputs.pGeometryDescs = geometries;
    prebuildSizes(d3d5, inputs, &buildInfo.scratchSize, &buildInfo.accelerationStructureSize);
}

void D3D12Device::setTopLevelASBuildInfo(RenderTopLevelASBuildInfo& buildInfo,
                                         const RenderTopLevelASInstance* instances, uint32_t instanceCount,
                                         bool preferFastBuild, bool preferFastTrace) {
    buildInfo.instancesBufferData.assign(
        roundUp(uint64_t(instanceCount) * sizeof(D3D12_RAYTRACING_INSTANCE_DESC), 256), 0);
    auto* descs = reinterpret_cast<D3D12_RAYTRACING_INSTANCE_DESC*>(buildInfo.instancesBufferData.data());
    for (uint32_t i = 0; i < instanceCount; i++) {
        const RenderTopLevelASInstance& instance = instances[i];
        D3D12_RAYTRACING_INSTANCE_DESC& desc = descs[i];
        std::memcpy(desc.Transform, instance.transform, sizeof(desc.Transform));
        desc.InstanceID = instance.instanceID & 0xFFFFFF;
        desc.InstanceMask = instance.instanceMask & 0xFF;
        desc.InstanceContributionToHitGroupIndex = instance.instanceContributionToHitGroupIndex & 0xFFFFFF;
        desc.Flags = instance.cullDisable & 0xFF;
        desc.AccelerationStructure = addressOf(instance.bottomLevelAS);
    }
    buildInfo.instanceCount = instanceCount;
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
    const auto inputs = buildInputsOf(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL, preferFastBuild,
                                      preferFastTrace, instanceCount);
    prebuildSizes(d3d5, inputs, &buildInfo.scratchSize, &buildInfo.accelerationStructureSize);
}

void D3D12Device::setShaderBindingTableInfo(RenderShaderBindingTableInfo& tableInfo,
                                            const RenderShaderBindingGroups& groups, const RenderPipeline* pipeline,
                                            RenderDescriptorSet** descriptorSets, uint32_t descriptorSetCount) {
    const auto* raytracing = static_cast<const D3D12RaytracingPipeline*>(pipeline);
    const D3D12PipelineLayout* layout = raytracing->pipelineLayout;
    const uint32_t rootCount = layout != nullptr ? layout->rootCount : 0;
    const uint32_t stride = uint32_t(roundUp(D3D12_SHADER_IDENTIFIER_SIZE_IN_BYTES + 8ull * rootCount,
                                                    D3D12_RAYTRACING_SHADER_TABLE_BYTE_ALIGNMENT));
    const RenderShaderBindingGroup* source[4] = {&groups.rayGen, &groups.miss, &groups.hitGroup, &groups.callable};
    const RenderShaderBindingTableLayout tableLayout =
        bindingTableLayout(stride, groups.rayGen.pipelineProgramsCount, groups.miss.pipelineProgramsCount,
                           groups.hitGroup.pipelineProgramsCount, groups.callable.pipelineProgramsCount);
    tableInfo.groups = tableLayout.groups;
    const RenderShaderBindingGroupInfo* target[4] = {&tableInfo.groups.rayGen, &tableInfo.groups.miss,
                                                     &tableInfo.groups.hitGroup, &tableInfo.groups.callable};
    tableInfo.tableBufferData.assign(tableLayout.tableSize, 0);

    auto& arguments = scratch<uint64_t>();
    arguments.assign(rootCount, 0);
    const uint32_t sets = layout != nullptr && descriptorSetCount > layout->setCount ? layout->setCount
                                                                                       : descriptorSetCount;
    for (uint32_t i = 0; layout != nullptr && i < sets; i++) {
        const auto* set = static_cast<const D3D12DescriptorSet*>(descriptorSets[i]);
        if (set == nullptr) continue;
        if (set->viewCount > 0) arguments[layout->setViewRootIndices[i]] = viewHeap.gpuAt(set->viewFirst).ptr;
        if (set->samplerCount > 0) arguments[layout->setSamplerRootIndices[i]] = samplerHeap.gpuAt(set->samplerFirst).ptr;
    }
    for (int g = 0; g < 4; g++) {
        for (uint32_t j = 0; j < source[g]->pipelineProgramsCount; j++) {
            uint8_t* record = tableInfo.tableBufferData.data() + target[g]->offset + uint64_t(j) * stride;
            const uint32_t program = source[g]->pipelinePrograms[j];
            // A program index the pipeline does not have would read past its identifier list.
            if (program < raytracing->programShaderIdentifiers.size() &&
                raytracing->programShaderIdentifiers[program] != nullptr) {
                std::memcpy(record, raytracing->programShaderIdentifiers[program], D3D12_SHADER_IDENTIFIER_SIZE_IN_BYTES);
            }
            if (rootCount > 0) {
                std::memcpy(record + D3D12_SHADER_IDENTIFIER_SIZE_IN_BYTES, arguments.data(), 8ull * rootCount);
            }
        }
    }
}

void D3D12CommandList::traceRays(uint32_t width, uint32_t height, uint32_t depth,
                                 RenderBufferReference shaderBindingTable,
                                 const RenderShaderBindingGroupsInfo& groups) {
    if (list4 == nullptr) {
        reportMissing("DispatchRays");
        return;
    }
    const uint64_t base = addressOf(shaderBindingTable);
    auto start = [&](const RenderShaderBindingGroupInfo& group) {
        return group.size != 0 ? base + group.offset + uint64_t(group.stride) * group.startIndex : 0;
    };
    D3D12_DISPATCH_RAYS_DESC desc{};
    desc.RayGenerationShaderRecord = {start(groups.rayGen), groups.rayGen.size};
    desc.MissShaderTable = {start(groups.miss), groups.miss.size, groups.miss.stride};
    desc.HitGroupTable = {start(groups.hitGroup), groups.hitGroup.size, groups.hitGroup.stride};
    desc.CallableShaderTable = {start(groups.callable), groups.callable.size, groups.callable.stride};
    desc.Width = width;
    desc.Height = height;
    desc.Depth = depth;
    list4->DispatchRays(&desc);
}

void D3D12CommandList::buildBottomLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                                          RenderBufferReference scratchBuffer,
                                          const RenderBottomLevelASBuildInfo& buildInfo) {
    if (list4 == nullptr) {
        reportMissing("BuildRaytracingAccelerationStructure");
        return;
    }
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC desc{};
    desc.DestAccelerationStructureData =
        static_cast<const D3D12AccelerationStructure*>(dstAccelerationStructure)->address();
    desc.Inputs = buildInputsOf(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL, buildInfo.preferFastBuild,
                                buildInfo.preferFastTrace, buildInfo.meshCount);
    desc.Inputs.pGeometryDescs = reinterpret_cast<const D3D12_RAYTRACING_GEOMETRY_DESC*>(buildInfo.buildData.data());
    desc.ScratchAccelerationStructureData = addressOf(scratchBuffer);
    list4->BuildRaytracingAccelerationStructure(&desc, 0, nullptr);
}

void D3D12CommandList::buildTopLevelAS(const RenderAccelerationStructure* dstAccelerationStructure,
                                       RenderBufferReference scratchBuffer, RenderBufferReference instancesBuffer,
                                       const RenderTopLevelASBuildInfo& buildInfo) {
    if (list4 == nullptr) {
        reportMissing("BuildRaytracingAccelerationStructure");
        return;
    }
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC desc{};
    desc.DestAccelerationStructureData =
        static_cast<const D3D12AccelerationStructure*>(dstAccelerationStructure)->address();
    desc.Inputs = buildInputsOf(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL, buildInfo.preferFastBuild,
                                buildInfo.preferFastTrace, buildInfo.instanceCount);
    desc.Inputs.InstanceDescs = addressOf(instancesBuffer);
    desc.ScratchAccelerationStructureData = addressOf(scratchBuffer);
    list4->BuildRaytracingAccelerationStructure(&desc, 0, nullptr);
}

} // namespace keel
