// Acceleration structures, a ray-tracing pipeline with named programs, its binding table and
// traceRays, checked against which rays of a grid must hit a triangle.
#include <gtest/gtest.h>

#include <cstring>

#include "trace_rchit.h"
#include "trace_rgen.h"
#include "trace_rmiss.h"
#include "vulkan/vulkan_rules.hpp"
#include "vulkan_test_base.hpp"

namespace keel {
namespace {

TEST(VulkanRaytracingRules, BindingTableLayout) {
    // 1 ray-generation and 2 miss programs, handle size 32, base alignment 64.
    const RenderShaderBindingTableLayout layout = rules::shaderBindingTableLayout(32, 32, 64, 1, 2, 0, 0);
    EXPECT_EQ(layout.groups.rayGen.offset, 0u);
    EXPECT_EQ(layout.groups.rayGen.size, 64u);
    EXPECT_EQ(layout.groups.rayGen.stride, 64u);
    EXPECT_EQ(layout.groups.miss.offset, 64u);
    EXPECT_EQ(layout.groups.miss.size, 128u);
    EXPECT_EQ(layout.groups.hitGroup.size, 0u);  // an empty group is all zeros
    EXPECT_EQ(layout.groups.hitGroup.stride, 0u);
    EXPECT_EQ(layout.tableSize, 256u);
}

using VulkanRaytracingTest = test::VulkanTest;

TEST_F(VulkanRaytracingTest, RaysHitTheTriangleOfTheTopLevelInstance) {
    if (!device().getCapabilities().raytracing) GTEST_SKIP() << "no ray tracing";
    RenderDevice& dev = device();

    // Bottom level: one triangle at z = 0 below the line x + y = 0.1, which passes between the
    // ray grid's cell centres; unindexed.
    const float vertices[9] = {-1, -1, 0, 1.1f, -1, 0, -1, 1.1f, 0};
    auto vertexBuffer =
        context->uploadBuffer(vertices, sizeof(vertices), RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT);
    RenderBottomLevelASMesh mesh;
    mesh.vertexBuffer = RenderBufferReference(vertexBuffer.get());
    mesh.vertexFormat = RenderFormat::R32G32B32_FLOAT;
    mesh.vertexCount = 3;
    mesh.vertexStride = 12;
    mesh.isOpaque = true;
    // A second, indexed mesh in the same structure: the corner where x + y > 1.4.
    const float cornerVertices[9] = {0.35f, 1.05f, 0, 1.05f, 1.05f, 0, 1.05f, 0.35f, 0};
    const uint16_t cornerIndices[3] = {0, 1, 2};
    auto cornerBuffer =
        context->uploadBuffer(cornerVertices, sizeof(cornerVertices), RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT);
    auto indexBuffer =
        context->uploadBuffer(cornerIndices, sizeof(cornerIndices), RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT);
    RenderBottomLevelASMesh meshes[2] = {mesh, mesh};
    meshes[1].vertexBuffer = RenderBufferReference(cornerBuffer.get());
    meshes[1].indexBuffer = RenderBufferReference(indexBuffer.get());
    meshes[1].indexFormat = RenderFormat::R16_UINT;
    meshes[1].indexCount = 3;
    // An unindexed mesh counts a primitive per three vertices.
    RenderBottomLevelASMesh nine = mesh;
    nine.vertexCount = 9;
    RenderBottomLevelASBuildInfo nineInfo;
    dev.setBottomLevelASBuildInfo(nineInfo, &nine, 1, true, false);
    EXPECT_EQ(nineInfo.primitiveCount, 3u);

    RenderBottomLevelASBuildInfo bottomInfo;
    dev.setBottomLevelASBuildInfo(bottomInfo, meshes, 2, false, true);
    EXPECT_EQ(bottomInfo.meshCount, 2u);
    EXPECT_EQ(bottomInfo.primitiveCount, 2u);
    EXPECT_EQ(bottomInfo.scratchSize % 256, 0u);
    EXPECT_EQ(bottomInfo.accelerationStructureSize % 256, 0u);
    auto bottomStorage = dev.createBuffer(
        {bottomInfo.accelerationStructureSize, RenderHeapType::DEFAULT, RenderBufferFlag::ACCELERATION_STRUCTURE, false});
    auto bottom = dev.createAccelerationStructure(
        {RenderAccelerationStructureType::BOTTOM_LEVEL, RenderBufferReference(bottomStorage.get()),
         bottomInfo.accelerationStructureSize});

    // Top level: one instance, custom index 4, identity transform.
    RenderTopLevelASInstance instance;
    instance.bottomLevelAS = RenderBufferReference(bottomStorage.get());
    instance.instanceID = 0x1000004;  // only the low 24 bits count
    instance.instanceMask = 0xFF;
    instance.transform[0][0] = instance.transform[1][1] = instance.transform[2][2] = 1.0f;
    RenderTopLevelASBuildInfo topInfo;
    dev.setTopLevelASBuildInfo(topInfo, &instance, 1, false, true);
    ASSERT_EQ(topInfo.instancesBufferData.size(), 64u);
    auto instances = context->uploadBuffer(topInfo.instancesBufferData.data(), topInfo.instancesBufferData.size(),
                                           RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT);
    auto topStorage = dev.createBuffer(
        {topInfo.accelerationStructureSize, RenderHeapType::DEFAULT, RenderBufferFlag::ACCELERATION_STRUCTURE, false});
    auto top = dev.createAccelerationStructure({RenderAccelerationStructureType::TOP_LEVEL,
                                                RenderBufferReference(topStorage.get()), topInfo.accelerationStructureSize});
    auto scratch = dev.createBuffer({std::max(bottomInfo.scratchSize, topInfo.scratchSize), RenderHeapType::DEFAULT,
                                     RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH, false});

    // Pipeline: every module's entry point is "main"; the programs are named by import name.
    auto rayGen = context->shader(trace_rgen_spv, sizeof(trace_rgen_spv));
    auto miss = context->shader(trace_rmiss_spv, sizeof(trace_rmiss_spv));
    auto closestHit = context->shader(trace_rchit_spv, sizeof(trace_rchit_spv));
    const RenderRaytracingPipelineLibrarySymbol rayGenSymbol{"main", RenderRaytracingShaderType::RAYGEN, "RayGen"};
    const RenderRaytracingPipelineLibrarySymbol missSymbol{"main", RenderRaytracingShaderType::MISS, "Miss"};
    const RenderRaytracingPipelineLibrarySymbol hitSymbol{"main", RenderRaytracingShaderType::CLOSEST_HIT, "Hit"};
    const RenderRaytracingPipelineLibrary libraries[] = {
        {rayGen.get(), &rayGenSymbol, 1}, {miss.get(), &missSymbol, 1}, {closestHit.get(), &hitSymbol, 1}};
    const RenderRaytracingPipelineHitGroup hitGroup{"HitGroup", "Hit", nullptr, nullptr};
    const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::ACCELERATION_STRUCTURE, 1, 0, nullptr},
                                            {RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER, 1, 1, nullptr}};
    const RenderDescriptorSetDesc setDesc{ranges, 2, false, 0};
    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.descriptorSetDescs = &setDesc;
    layoutDesc.descriptorSetDescsCount = 1;
    auto layout = dev.createPipelineLayout(layoutDesc);
    RenderRaytracingPipelineDesc pipelineDesc;
    pipelineDesc.libraries = libraries;
    pipelineDesc.librariesCount = 3;
    pipelineDesc.hitGroups = &hitGroup;
    pipelineDesc.hitGroupsCount = 1;
    pipelineDesc.pipelineLayout = layout.get();
    pipelineDesc.maxRecursionDepth = 1;
    auto pipeline = dev.createRaytracingPipeline(pipelineDesc);
    EXPECT_EQ(pipeline->getProgram("RayGen").programIndex, 0u);
    EXPECT_EQ(pipeline->getProgram("Miss").programIndex, 1u);
    EXPECT_EQ(pipeline->getProgram("HitGroup").programIndex, 2u);

    const uint32_t rayGenPrograms[] = {0}, missPrograms[] = {1}, hitPrograms[] = {2};
    RenderShaderBindingGroups groups;
    groups.rayGen = {rayGenPrograms, 1};
    groups.miss = {missPrograms, 1};
    groups.hitGroup = {hitPrograms, 1};
    RenderShaderBindingTableInfo tableInfo;
    dev.setShaderBindingTableInfo(tableInfo, groups, pipeline.get(), nullptr, 0);
    ASSERT_FALSE(tableInfo.tableBufferData.empty());
    EXPECT_EQ(tableInfo.groups.callable.size, 0u);
    auto table = dev.createBuffer({tableInfo.tableBufferData.size(), RenderHeapType::UPLOAD,
                                   RenderBufferFlag::SHADER_BINDING_TABLE, false});
    std::memcpy(table->map(), tableInfo.tableBufferData.data(), tableInfo.tableBufferData.size());
    table->unmap();

    constexpr uint32_t grid = 8;
    auto result = dev.createBuffer({grid * grid * 4, RenderHeapType::READBACK, RenderBufferFlag::STORAGE, false});
    auto set = dev.createDescriptorSet(setDesc);
    set->setAccelerationStructure(0, top.get());
    set->setBuffer(1, result.get());

    context->run([&](RenderCommandList& list) {
        RenderBufferBarrier barrier{scratch.get(), RenderBufferAccess::WRITE};
        list.barriers(RenderBarrierStage::COMPUTE, &barrier, 1, nullptr, 0);
        list.buildBottomLevelAS(bottom.get(), RenderBufferReference(scratch.get()), bottomInfo);
        RenderBufferBarrier built[] = {{bottomStorage.get(), RenderBufferAccess::READ},
                                       {scratch.get(), RenderBufferAccess::WRITE}};
        list.barriers(RenderBarrierStage::COMPUTE, built, 2, nullptr, 0);
        list.buildTopLevelAS(top.get(), RenderBufferReference(scratch.get()), RenderBufferReference(instances.get()),
                             topInfo);
        RenderBufferBarrier ready[] = {{topStorage.get(), RenderBufferAccess::READ},
                                       {result.get(), RenderBufferAccess::WRITE}};
        list.barriers(RenderBarrierStage::COMPUTE, ready, 2, nullptr, 0);
        list.setPipeline(pipeline.get());
        list.setRaytracingPipelineLayout(layout.get());
        list.setRaytracingDescriptorSet(set.get(), 0);
        list.traceRays(grid, grid, 1, RenderBufferReference(table.get()), tableInfo.groups);
    });
    const auto* values = static_cast<const uint32_t*>(result->map());
    ASSERT_NE(values, nullptr);
    for (uint32_t y = 0; y < grid; y++) {
        for (uint32_t x = 0; x < grid; x++) {
            const float cx = (x + 0.5f) / grid * 2 - 1, cy = (y + 0.5f) / grid * 2 - 1;
            const bool inside = cx + cy < 0.1f || cx + cy > 1.4f;
            const uint32_t expected = inside ? 5u : 0u;  // hit: 1 + custom index 4
            EXPECT_EQ(values[y * grid + x], expected) << "cell " << x << "," << y;
        }
    }
    result->unmap();
}

} // namespace
} // namespace keel
