// Ray tracing: build data and sizes of acceleration structures, their builds, ray-tracing
// pipelines with named programs, shader binding tables and traceRays.
#include <cstring>

#include "vulkan_backend.hpp"
#include "vulkan_rules.hpp"

namespace keel {

namespace {

VkBuildAccelerationStructureFlagsKHR buildFlags(bool preferFastBuild, bool preferFastTrace) {
    VkBuildAccelerationStructureFlagsKHR flags = 0;
    if (preferFastBuild) flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_BUILD_BIT_KHR;
    if (preferFastTrace) flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_TRACE_BIT_KHR;
    return flags;
}

VkDeviceAddress addressOf(const RenderBufferReference& reference) {
    if (reference.ref == nullptr) {
        return 0;
    }
    return reference.ref->getDeviceAddress() + reference.offset;
}

VkIndexType asIndexType(RenderFormat format) {
    switch (format) {
    case RenderFormat::R32_UINT: return VK_INDEX_TYPE_UINT32;
    case RenderFormat::R16_UINT: return VK_INDEX_TYPE_UINT16;
    case RenderFormat::R8_UINT: return VK_INDEX_TYPE_UINT8_EXT;
    default: return VK_INDEX_TYPE_MAX_ENUM;
    }
}

// Bottom-level build data: the geometries, then one primitive count per mesh. A build of
// several meshes needs one range per mesh; the counts travel with the geometries for that.
const VkAccelerationStructureGeometryKHR* geometriesOf(const RenderBottomLevelASBuildInfo& info) {
    return reinterpret_cast<const VkAccelerationStructureGeometryKHR*>(info.buildData.data());
}

const uint32_t* primitiveCountsOf(const RenderBottomLevelASBuildInfo& info) {
    return reinterpret_cast<const uint32_t*>(info.buildData.data() +
                                             info.meshCount * sizeof(VkAccelerationStructureGeometryKHR));
}

bool raytracingReady(const VulkanDevice* device) {
    if (device->capabilities.raytracing) {
        return true;
    }
    std::fprintf(stderr, "[gpu] Ray tracing is not available on this device.\n");
    return false;
}

} // namespace

void VulkanDevice::setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo& info, const RenderBottomLevelASMesh* meshes,
                                             uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) {
    if (!raytracingReady(this)) return;
    info.buildData.assign(meshCount * (sizeof(VkAccelerationStructureGeometryKHR) + sizeof(uint32_t)), 0);
    auto* geometries = reinterpret_cast<VkAccelerationStructureGeometryKHR*>(info.buildData.data());
    auto* counts = reinterpret_cast<uint32_t*>(info.buildData.data() + meshCount * sizeof(VkAccelerationStructureGeometryKHR));
    uint32_t primitiveTotal = 0;
    for (uint32_t i = 0; i < meshCount; i++) {
        const RenderBottomLevelASMesh& mesh = meshes[i];
        VkAccelerationStructureGeometryKHR& geometry = geometries[i];
        geometry.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR;
        geometry.geometryType = VK_GEOMETRY_TYPE_TRIANGLES_KHR;
        geometry.flags = VK_GEOMETRY_NO_DUPLICATE_ANY_HIT_INVOCATION_BIT_KHR;
        if (mesh.isOpaque) geometry.flags |= VK_GEOMETRY_OPAQUE_BIT_KHR;
        VkAccelerationStructureGeometryTrianglesDataKHR& triangles = geometry.geometry.triangles;
        triangles.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_TRIANGLES_DATA_KHR;
        triangles.vertexFormat = vkFormatOf(mesh.vertexFormat);
        triangles.vertexData.deviceAddress = addressOf(mesh.vertexBuffer);
        triangles.vertexStride = mesh.vertexStride;
        triangles.maxVertex = mesh.vertexCount > 0 ? mesh.vertexCount - 1 : 0;
        if (mesh.indexBuffer.ref != nullptr) {
            triangles.indexType = asIndexType(mesh.indexFormat);
            triangles.indexData.deviceAddress = addressOf(mesh.indexBuffer);
            counts[i] = mesh.indexCount / 3;
        } else {
            triangles.indexType = VK_INDEX_TYPE_NONE_KHR;
            counts[i] = mesh.vertexCount / 3;
        }
        primitiveTotal += counts[i];
    }
    info.meshCount = meshCount;
    info.primitiveCount = primitiveTotal;
    info.preferFastBuild = preferFastBuild;
    info.preferFastTrace = preferFastTrace;

    VkAccelerationStructureBuildGeometryInfoKHR buildInfo{VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR};
    buildInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
    buildInfo.flags = buildFlags(preferFastBuild, preferFastTrace);
    buildInfo.geometryCount = meshCount;
    buildInfo.pGeometries = geometries;
    VkAccelerationStructureBuildSizesInfoKHR sizes{VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR};
    vkGetAccelerationStructureBuildSizesKHR(device, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &buildInfo, counts,
                                            &sizes);
    info.scratchSize = rules::roundUp256(sizes.buildScratchSize);
    info.accelerationStructureSize = rules::roundUp256(sizes.accelerationStructureSize);
}

void VulkanDevice::setTopLevelASBuildInfo(RenderTopLevelASBuildInfo& info, const RenderTopLevelASInstance* instances,
                                          uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) {
    if (!raytracingReady(this)) return;
    static_assert(sizeof(VkAccelerationStructureInstanceKHR) == 64);
    info.instancesBufferData.assign(instanceCount * sizeof(VkAccelerationStructureInstanceKHR), 0);
    auto* out = reinterpret_cast<VkAccelerationStructureInstanceKHR*>(info.instancesBufferData.data());
    for (uint32_t i = 0; i < instanceCount; i++) {
        const RenderTopLevelASInstance& instance = instances[i];
        std::memcpy(out[i].transform.matrix, instance.transform, sizeof(out[i].transform.matrix));
        out[i].instanceCustomIndex = instance.instanceID & 0xFFFFFF;
        out[i].mask = instance.instanceMask & 0xFF;
        out[i].instanceShaderBindingTableRecordOffset = instance.instanceContributionToHitGroupIndex & 0xFFFFFF;
        out[i].flags = instance.cullDisable ? VK_GEOMETRY_INSTANCE_TRIANGLE_FACING_CULL_DISABLE_BIT_KHR : 0;
        out[i].accelerationStructureReference = addressOf(instance.bottomLevelAS);
    }
    info.instanceCount = instanceCount;
    info.preferFastBuild = preferFastBuild;
    info.preferFastTrace = preferFastTrace;

    VkAccelerationStructureGeometryKHR geometry{VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR};
    geometry.geometryType = VK_GEOMETRY_TYPE_INSTANCES_KHR;
    geometry.geometry.instances.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_INSTANCES_DATA_KHR;
    VkAccelerationStructureBuildGeometryInfoKHR buildInfo{VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR};
    buildInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
    buildInfo.flags = buildFlags(preferFastBuild, preferFastTrace);
    buildInfo.geometryCount = 1;
    buildInfo.pGeometries = &geometry;
    VkAccelerationStructureBuildSizesInfoKHR sizes{VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR};
    vkGetAccelerationStructureBuildSizesKHR(device, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &buildInfo,
                                            &instanceCount, &sizes);
    info.scratchSize = rules::roundUp256(sizes.buildScratchSize);
    info.accelerationStructureSize = rules::roundUp256(sizes.accelerationStructureSize);
}

void VulkanDevice::setShaderBindingTableInfo(RenderShaderBindingTableInfo& info, const RenderShaderBindingGroups& groups,
                                             const RenderPipeline* pipeline, RenderDescriptorSet**, uint32_t) {
    if (!raytracingReady(this)) return;
    const auto* rtPipeline = static_cast<const VulkanRaytracingPipeline*>(pipeline);
    const uint32_t handleSize = rtPipelineProperties.shaderGroupHandleSize;
    std::vector<uint8_t>& handles = scratch<uint8_t>();
    handles.resize(size_t(handleSize) * rtPipeline->groupCount);
    VkResult result = vkGetRayTracingShaderGroupHandlesKHR(device, rtPipeline->vk, 0, rtPipeline->groupCount,
                                                           handles.size(), handles.data());
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vkGetRayTracingShaderGroupHandlesKHR", result);
        return;
    }
    const RenderShaderBindingTableLayout layout = rules::shaderBindingTableLayout(
        handleSize, rtPipelineProperties.shaderGroupHandleAlignment, rtPipelineProperties.shaderGroupBaseAlignment,
        groups.rayGen.pipelineProgramsCount, groups.miss.pipelineProgramsCount,
        groups.hitGroup.pipelineProgramsCount, groups.callable.pipelineProgramsCount);
    info.groups = layout.groups;
    info.tableBufferData.assign(layout.tableSize, 0);
    const std::pair<const RenderShaderBindingGroup*, const RenderShaderBindingGroupInfo*> filled[] = {
        {&groups.rayGen, &info.groups.rayGen},
        {&groups.miss, &info.groups.miss},
        {&groups.hitGroup, &info.groups.hitGroup},
        {&groups.callable, &info.groups.callable}};
    for (const auto& [group, groupInfo] : filled) {
        for (uint32_t i = 0; i < group->pipelineProgramsCount; i++) {
            const uint32_t program = group->pipelinePrograms[i];
            if (program >= rtPipeline->groupCount) continue;  // not a group of this pipeline
            std::memcpy(info.tableBufferData.data() + groupInfo->offset + uint64_t(groupInfo->stride) * i,
                        handles.data() + size_t(handleSize) * program, handleSize);
        }
    }
}

VulkanRaytracingPipeline::VulkanRaytracingPipeline(VulkanDevice* device, const RenderRaytracingPipelineDesc& desc)
    : VulkanPipeline(device, Type::Raytracing) {
    if (!raytracingReady(device)) return;
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    std::vector<VkRayTracingShaderGroupCreateInfoKHR> groups;
    std::vector<std::unique_ptr<std::vector<VkSpecializationMapEntry>>> entryStore;
    std::vector<std::unique_ptr<std::vector<uint32_t>>> valueStore;
    std::vector<std::unique_ptr<VkSpecializationInfo>> infoStore;
    std::unordered_map<std::string, uint32_t> stageIndices;
    auto generalGroup = [](uint32_t stage) {
        VkRayTracingShaderGroupCreateInfoKHR group{VK_STRUCTURE_TYPE_RAY_TRACING_SHADER_GROUP_CREATE_INFO_KHR};
        group.type = VK_RAY_TRACING_SHADER_GROUP_TYPE_GENERAL_KHR;
        group.generalShader = stage;
        group.closestHitShader = VK_SHADER_UNUSED_KHR;
        group.anyHitShader = VK_SHADER_UNUSED_KHR;
        group.intersectionShader = VK_SHADER_UNUSED_KHR;
        return group;
    };
    for (uint32_t l = 0; l < desc.librariesCount; l++) {
        const RenderRaytracingPipelineLibrary& library = desc.libraries[l];
        const auto* shader = static_cast<const VulkanShader*>(library.shader);
        for (uint32_t s = 0; s < library.symbolsCount; s++) {
            const RenderRaytracingPipelineLibrarySymbol& symbol = library.symbols[s];
            VkPipelineShaderStageCreateInfo stage{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
            switch (symbol.shaderType) {
            case RenderRaytracingShaderType::RAYGEN: stage.stage = VK_SHADER_STAGE_RAYGEN_BIT_KHR; break;
            case RenderRaytracingShaderType::MISS: stage.stage = VK_SHADER_STAGE_MISS_BIT_KHR; break;
            case RenderRaytracingShaderType::CLOSEST_HIT: stage.stage = VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR; break;
            case RenderRaytracingShaderType::ANY_HIT: stage.stage = VK_SHADER_STAGE_ANY_HIT_BIT_KHR; break;
            case RenderRaytracingShaderType::INTERSECTION: stage.stage = VK_SHADER_STAGE_INTERSECTION_BIT_KHR; break;
            case RenderRaytracingShaderType::CALLABLE: stage.stage = VK_SHADER_STAGE_CALLABLE_BIT_KHR; break;
            default: stage.stage = VK_SHADER_STAGE_FLAG_BITS_MAX_ENUM; break;
            }
            stage.module = shader->vk;
            stage.pName = symbol.exportName;
            if (symbol.specConstantsCount > 0) {
                auto& entries = *entryStore.emplace_back(std::make_unique<std::vector<VkSpecializationMapEntry>>());
                auto& values = *valueStore.emplace_back(std::make_unique<std::vector<uint32_t>>());
                for (uint32_t c = 0; c < symbol.specConstantsCount; c++) {
                    entries.push_back({symbol.specConstants[c].index, 4 * c, 4});
                    values.push_back(symbol.specConstants[c].value);
                }
                auto& info = *infoStore.emplace_back(std::make_unique<VkSpecializationInfo>());
                info = {uint32_t(entries.size()), entries.data(), values.size() * 4, values.data()};
                stage.pSpecializationInfo = &info;
            }
            const uint32_t stageIndex = uint32_t(stages.size());
            stages.push_back(stage);
            const std::string name = symbol.importName != nullptr ? symbol.importName : symbol.exportName;
            stageIndices[name] = stageIndex;
            if (symbol.shaderType == RenderRaytracingShaderType::RAYGEN ||
                symbol.shaderType == RenderRaytracingShaderType::MISS) {
                programs[name] = uint32_t(groups.size());
                groups.push_back(generalGroup(stageIndex));
            }
        }
    }
    auto stageOf = [&](const char* name) {
        if (name == nullptr) return uint32_t(VK_SHADER_UNUSED_KHR);
        auto it = stageIndices.find(name);
        return it != stageIndices.end() ? it->second : uint32_t(VK_SHADER_UNUSED_KHR);
    };
    for (uint32_t h = 0; h < desc.hitGroupsCount; h++) {
        const RenderRaytracingPipelineHitGroup& hitGroup = desc.hitGroups[h];
        VkRayTracingShaderGroupCreateInfoKHR group{VK_STRUCTURE_TYPE_RAY_TRACING_SHADER_GROUP_CREATE_INFO_KHR};
        group.type = VK_RAY_TRACING_SHADER_GROUP_TYPE_TRIANGLES_HIT_GROUP_KHR;
        group.generalShader = VK_SHADER_UNUSED_KHR;
        group.closestHitShader = stageOf(hitGroup.closestHitName);
        group.anyHitShader = stageOf(hitGroup.anyHitName);
        group.intersectionShader = stageOf(hitGroup.intersectionName);
        programs[hitGroup.hitGroupName] = uint32_t(groups.size());
        groups.push_back(group);
    }
    VkRayTracingPipelineCreateInfoKHR info{VK_STRUCTURE_TYPE_RAY_TRACING_PIPELINE_CREATE_INFO_KHR};
    info.stageCount = uint32_t(stages.size());
    info.pStages = stages.data();
    info.groupCount = uint32_t(groups.size());
    info.pGroups = groups.data();
    info.maxPipelineRayRecursionDepth = desc.maxRecursionDepth;
    info.layout = desc.pipelineLayout != nullptr ? static_cast<const VulkanPipelineLayout*>(desc.pipelineLayout)->vk
                                                 : VK_NULL_HANDLE;
    VkResult result =
        vkCreateRayTracingPipelinesKHR(device->device, VK_NULL_HANDLE, VK_NULL_HANDLE, 1, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateRayTracingPipelinesKHR", result);
        return;
    }
    groupCount = uint32_t(groups.size());
}

RenderPipelineProgram VulkanRaytracingPipeline::getProgram(const std::string& name) const {
    auto it = programs.find(name);
    return {it != programs.end() ? it->second : 0};
}

std::unique_ptr<RenderPipeline> VulkanDevice::createRaytracingPipeline(const RenderRaytracingPipelineDesc& desc,
                                                                       const RenderPipeline*) {
    return std::make_unique<VulkanRaytracingPipeline>(this, desc);
}

void VulkanCommandList::buildBottomLevelAS(const RenderAccelerationStructure* destination, RenderBufferReference scratch,
                                           const RenderBottomLevelASBuildInfo& info) {
    if (!device->capabilities.raytracing) return;
    VkAccelerationStructureBuildGeometryInfoKHR buildInfo{VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR};
    buildInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
    buildInfo.flags = buildFlags(info.preferFastBuild, info.preferFastTrace);
    buildInfo.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
    buildInfo.dstAccelerationStructure = static_cast<const VulkanAccelerationStructure*>(destination)->vk;
    buildInfo.scratchData.deviceAddress = addressOf(scratch);
    buildInfo.geometryCount = info.meshCount;
    buildInfo.pGeometries = geometriesOf(info);
    std::vector<VkAccelerationStructureBuildRangeInfoKHR>& ranges = keel::scratch<VkAccelerationStructureBuildRangeInfoKHR>();
    const uint32_t* counts = primitiveCountsOf(info);
    for (uint32_t i = 0; i < info.meshCount; i++) {
        ranges.push_back({counts[i], 0, 0, 0});
    }
    const VkAccelerationStructureBuildRangeInfoKHR* rangePointer = ranges.data();
    vkCmdBuildAccelerationStructuresKHR(vk, 1, &buildInfo, &rangePointer);
}

void VulkanCommandList::buildTopLevelAS(const RenderAccelerationStructure* destination, RenderBufferReference scratch,
                                        RenderBufferReference instances, const RenderTopLevelASBuildInfo& info) {
    if (!device->capabilities.raytracing) return;
    VkAccelerationStructureGeometryKHR geometry{VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR};
    geometry.geometryType = VK_GEOMETRY_TYPE_INSTANCES_KHR;
    geometry.geometry.instances.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_INSTANCES_DATA_KHR;
    geometry.geometry.instances.data.deviceAddress = addressOf(instances);
    VkAccelerationStructureBuildGeometryInfoKHR buildInfo{VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR};
    buildInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
    // The sizes were computed with these preferences; building without them could need more.
    buildInfo.flags = buildFlags(info.preferFastBuild, info.preferFastTrace);
    buildInfo.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
    buildInfo.dstAccelerationStructure = static_cast<const VulkanAccelerationStructure*>(destination)->vk;
    buildInfo.scratchData.deviceAddress = addressOf(scratch);
    buildInfo.geometryCount = 1;
    buildInfo.pGeometries = &geometry;
    const VkAccelerationStructureBuildRangeInfoKHR range{info.instanceCount, 0, 0, 0};
    const VkAccelerationStructureBuildRangeInfoKHR* rangePointer = &range;
    vkCmdBuildAccelerationStructuresKHR(vk, 1, &buildInfo, &rangePointer);
}

void VulkanCommandList::traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference table,
                                  const RenderShaderBindingGroupsInfo& groups) {
    if (!device->capabilities.raytracing) return;
    const VkDeviceAddress base = addressOf(table);
    auto region = [base](const RenderShaderBindingGroupInfo& group) {
        VkStridedDeviceAddressRegionKHR r{};
        if (group.size != 0) {
            r.deviceAddress = base + group.offset + uint64_t(group.stride) * group.startIndex;
            r.stride = group.stride;
            r.size = group.size;
        }
        return r;
    };
    VkStridedDeviceAddressRegionKHR rayGen = region(groups.rayGen);
    rayGen.size = rayGen.stride;  // one ray-generation record
    const VkStridedDeviceAddressRegionKHR miss = region(groups.miss);
    const VkStridedDeviceAddressRegionKHR hit = region(groups.hitGroup);
    const VkStridedDeviceAddressRegionKHR callable = region(groups.callable);
    vkCmdTraceRaysKHR(vk, &rayGen, &miss, &hit, &callable, width, height, depth);
}

} // namespace keel
