// Specialised raster shaders and the ubershader on the recording device: the pipeline state a
// description fixes, the modules a build specialises, the sample positions, the fingerprints, and
// the ubershader's build threads.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "prism/render/shader_records.hpp"
#include "prism/shaders/embedded_shaders.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/raster_shader.hpp"
#include "prism/shaders/shader_compiler.hpp"
#include "prism/shaders/spirv_specializer.hpp"
#include "prism/shaders/ubershader.hpp"
#include "support/recording_device.hpp"
#include "support/spirv_reader.hpp"

namespace Prism {
namespace {

using namespace keel;
using test::recorded;
using test::RecordedPipeline;

constexpr uint32_t ForceBlend = 1u << 14;
constexpr uint32_t MemoryBlend = 1u << 30; // first cycle P = memory colour, A = pixel alpha

const RecordedPipeline& asRecorded(const std::unique_ptr<RenderPipeline>& pipeline) {
    const RecordedPipeline* result = recorded(pipeline);
    EXPECT_NE(result, nullptr);
    return *result;
}

TEST(RasterPipeline, DescriptionFixesThePipelineState) {
    const struct {
        const char* name;
        ShaderDescription description;
        bool blend, cull, depth, depthWrite, depthClip, coverageAdd, hdr;
        RenderComparisonFunction function;
    } cases[] = {
        {"plain", {0, 0, 0, 0, 0}, false, false, false, false, true, false, false, RenderComparisonFunction::ALWAYS},
        {"depth compare and update, culled",
         {0, 0, 0x30, 0, ShaderDescription::Culling}, false, true, true, true, true, false, false,
         RenderComparisonFunction::LESS},
        {"update without compare", {0, 0, 0x20, 0, 0}, false, false, true, true, true, false, false,
         RenderComparisonFunction::ALWAYS},
        {"decal compare tests nothing", {0, 0, 0x10 | 0xC00, 0, 0}, false, false, false, false, true, false, false,
         RenderComparisonFunction::ALWAYS},
        {"blender reading memory", {0, 0, MemoryBlend | ForceBlend, 0, ShaderDescription::NoDepthClip}, true, false,
         false, false, false, false, false, RenderComparisonFunction::ALWAYS},
        {"copy keeps only coverage add, depth clip and HDR",
         {0, 0, 0x30 | 0x100 | MemoryBlend | ForceBlend, 2u << 20,
          ShaderDescription::Culling | ShaderDescription::NoDepthClip | ShaderDescription::UsesHDR},
         false, false, false, false, false, true, true, RenderComparisonFunction::ALWAYS},
    };
    test::RecordingDevice device;
    for (const auto& c : cases) {
        PipelineCreation creation = rasterPipelineStateFor(c.description);
        creation.device = &device;
        const std::unique_ptr<RenderPipeline> pipeline = createRasterPipeline(creation);
        const RenderGraphicsPipelineDesc& desc = asRecorded(pipeline).desc;
        const RenderBlendDesc& blend = desc.renderTargetBlend[0];
        EXPECT_EQ(desc.cullMode, c.cull ? RenderCullMode::FRONT : RenderCullMode::NONE) << c.name;
        EXPECT_EQ(desc.depthEnabled, c.depth) << c.name;
        EXPECT_EQ(desc.depthWriteEnabled, c.depthWrite) << c.name;
        EXPECT_EQ(desc.depthFunction, c.function) << c.name;
        EXPECT_EQ(desc.depthClipEnabled, c.depthClip) << c.name;
        EXPECT_EQ(desc.renderTargetFormat[0], c.hdr ? RenderFormat::R16G16B16A16_UNORM : RenderFormat::R8G8B8A8_UNORM)
            << c.name;
        EXPECT_EQ(blend.blendEnabled != 0, c.blend || c.coverageAdd) << c.name;
        EXPECT_EQ(blend.srcBlend, c.blend ? RenderBlend::SRC1_ALPHA : RenderBlend::ONE) << c.name;
        EXPECT_EQ(blend.dstBlend, c.blend ? RenderBlend::INV_SRC1_ALPHA : RenderBlend::ZERO) << c.name;
        EXPECT_EQ(blend.dstBlendAlpha, c.coverageAdd ? RenderBlend::ONE : RenderBlend::ZERO) << c.name;
        EXPECT_EQ(desc.depthTargetFormat, RenderFormat::D32_FLOAT);
        EXPECT_EQ(desc.frontFace, RenderFrontFace::CLOCKWISE);
        EXPECT_EQ(desc.renderTargetCount, 1u);
    }

    // The vertex input every raster pipeline takes.
    const std::unique_ptr<RenderPipeline> pipeline = createRasterPipeline({&device});
    const RecordedPipeline& result = asRecorded(pipeline);
    ASSERT_EQ(result.inputElements.size(), 3u);
    const char* semantics[] = {"POSITION", "TEXCOORD", "COLOR"};
    const RenderFormat formats[] = {RenderFormat::R32G32B32A32_FLOAT, RenderFormat::R32G32_FLOAT,
                                    RenderFormat::R32G32B32A32_FLOAT};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_STREQ(result.inputElements[i].semanticName, semantics[i]);
        EXPECT_EQ(result.inputElements[i].location, i);
        EXPECT_EQ(result.inputElements[i].slotIndex, i);
        EXPECT_EQ(result.inputElements[i].format, formats[i]);
    }
}

TEST(RasterPipeline, SampleLocations) {
    auto positions = [](const RenderMultisampling& m) {
        std::vector<std::pair<int, int>> result;
        for (const RenderMultisamplingLocation& l : m.sampleLocations) result.emplace_back(l.x, l.y);
        return result;
    };
    const std::vector<std::pair<int, int>> zero(16, {0, 0});

    RenderMultisampling unsupported = sampleLocationsFor(8, false);
    EXPECT_EQ(unsupported.sampleCount, 1u);
    EXPECT_FALSE(unsupported.sampleLocationsEnabled);
    EXPECT_EQ(positions(unsupported), zero);

    RenderMultisampling one = sampleLocationsFor(1, true);
    EXPECT_EQ(one.sampleCount, 1u);
    EXPECT_FALSE(one.sampleLocationsEnabled);

    RenderMultisampling sixteen = sampleLocationsFor(16, true);
    EXPECT_EQ(sixteen.sampleCount, 16u);
    EXPECT_TRUE(sixteen.sampleLocationsEnabled);
    EXPECT_EQ(positions(sixteen), zero);

    RenderMultisampling four = sampleLocationsFor(4, true);
    EXPECT_TRUE(four.sampleLocationsEnabled);
    const std::vector<std::pair<int, int>> expectedFour = {{3, 1}, {7, 3}, {1, 5}, {5, 7}};
    const std::vector<std::pair<int, int>> fourPositions = positions(four);
    EXPECT_EQ(std::vector(fourPositions.begin(), fourPositions.begin() + 4), expectedFour);

    // Eight samples use each of 0 to 7 once per axis.
    RenderMultisampling eight = sampleLocationsFor(8, true);
    std::set<int> xs, ys;
    for (int i = 0; i < 8; i++) {
        xs.insert(eight.sampleLocations[i].x);
        ys.insert(eight.sampleLocations[i].y);
    }
    EXPECT_EQ(xs.size(), 8u);
    EXPECT_EQ(ys.size(), 8u);
    EXPECT_EQ(*xs.rbegin(), 7);
}

TEST(RasterPipeline, FingerprintsDifferByFormatAndMultisampling) {
    const uint64_t spirv = rasterShaderFingerprint(RenderShaderFormat::SPIRV, false);
    EXPECT_EQ(spirv, rasterShaderFingerprint(RenderShaderFormat::SPIRV, false));
    EXPECT_NE(spirv, rasterShaderFingerprint(RenderShaderFormat::SPIRV, true));
    EXPECT_NE(spirv, rasterShaderFingerprint(RenderShaderFormat::DXIL, false));
    EXPECT_NE(rasterShaderFingerprint(RenderShaderFormat::DXIL, false),
              rasterShaderFingerprint(RenderShaderFormat::DXIL, true));
    EXPECT_NE(rasterShaderFingerprint(ShaderFormatMetal, false), rasterShaderFingerprint(RenderShaderFormat::DXIL, false));
}

TEST(RasterShader, SlotsFollowShadingSamplesAndBlender) {
    const ShaderDescription smooth{0, 0, 0, 0, ShaderDescription::SmoothShade};
    const ShaderDescription flatBlending{0, 0, MemoryBlend, 0, 0};
    EXPECT_EQ(rasterSlotsFor(smooth, false).vertex, 0u);
    EXPECT_EQ(rasterSlotsFor(smooth, false).pixel, 2u);
    EXPECT_EQ(rasterSlotsFor(smooth, true).pixel, 3u);
    EXPECT_EQ(rasterSlotsFor(flatBlending, true).vertex, 1u);
    EXPECT_EQ(rasterSlotsFor(flatBlending, true).pixel, 11u);
    EXPECT_EQ(rasterSlotsFor(flatBlending, false).pixel, 8u);
    EXPECT_EQ(rasterSlotsFor({0, 0, 0, 0, 0}, true).pixel, 9u);
}

// A shader device that keeps a copy of each module it is given.
struct CopyingDevice : test::RecordingDevice {
    std::vector<std::vector<uint8_t>> modules;
    std::unique_ptr<RenderShader> createShader(const void* data, uint64_t size, const char* entry,
                                               RenderShaderFormat format) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        modules.emplace_back(bytes, bytes + size);
        return RecordingDevice::createShader(data, size, entry, format);
    }
};

TEST(RasterShader, SpirvBuildSpecialisesTheSlotsModules) {
    SpirvRasterLibrary library;
    library.load();
    for (uint32_t slot : {0u, 1u, 2u, 3u, 8u, 9u, 10u, 11u}) {
        EXPECT_NE(library.slots[slot].words, nullptr) << slot;
    }
    for (uint32_t slot : {4u, 5u, 6u, 7u}) {
        EXPECT_EQ(library.slots[slot].words, nullptr) << slot;
    }

    CopyingDevice device;
    const ShaderDescription description{0x00FC1234u, 0xFFFFF9F8u, 0x00000030u, 0x00102C00u, ShaderDescription::Culling};
    RenderMultisampling four;
    four.sampleCount = 4;
    ShaderBytes output;
    const RasterShader shader(&device, description, nullptr, RenderShaderFormat::SPIRV, four, nullptr, &library,
                              nullptr, &output);
    ASSERT_NE(shader.pipeline, nullptr);
    EXPECT_TRUE(output.vertex.empty() && output.pixel.empty());
    EXPECT_EQ(asRecorded(shader.pipeline).desc.multisampling.sampleCount, 4u);
    ASSERT_EQ(device.modules.size(), 2u);

    // The same as specialising slots 1 and 9 with omL, omH, ccL, ccH and the flags.
    const SpirvSpecConstant constants[] = {{0, {description.omL}}, {1, {description.omH}}, {2, {description.ccL}},
                                           {3, {description.ccH}}, {4, {description.flags}}};
    for (const auto& [module, slot] : {std::pair{0, 1u}, std::pair{1, 9u}}) {
        std::vector<uint8_t> expected;
        ASSERT_TRUE(specializeSpirv(library.slots[slot], constants, 5, expected, true));
        EXPECT_EQ(device.modules[module], expected) << slot;
        const test::SpirvReader reader(device.modules[module].data(), device.modules[module].size());
        EXPECT_TRUE(reader.withOpcode(spv::Op::OpSpecConstant).empty());
        EXPECT_TRUE(test::validSpirv(reinterpret_cast<const uint32_t*>(device.modules[module].data()),
                                     device.modules[module].size()));
    }
}

TEST(RasterShader, DxilUsesStoredBytesOnlyAndOtherFormatsBuildNothing) {
    test::RecordingDevice device;
    const ShaderCompiler compiler;
    const ShaderDescription description{1, 2, 3, 4, 5};
    const RenderMultisampling one;
    const ShaderBytes stored{{1, 2, 3}, {4, 5}};
    ShaderBytes output;
    const RasterShader fromBytes(&device, description, nullptr, RenderShaderFormat::DXIL, one, &compiler, nullptr,
                                 &stored, &output);
    ASSERT_NE(fromBytes.pipeline, nullptr);
    EXPECT_EQ(asRecorded(fromBytes.pipeline).pixelShader.size, 2u);
    EXPECT_TRUE(output.vertex.empty());

    // One empty vector: there is nothing to compile with, so no shader and no pipeline.
    const ShaderBytes half{{}, {4, 5}};
    EXPECT_EQ(RasterShader(&device, description, nullptr, RenderShaderFormat::DXIL, one, &compiler, nullptr, &half,
                           &output).pipeline, nullptr);
    EXPECT_EQ(RasterShader(&device, description, nullptr, ShaderFormatMetal, one, &compiler, nullptr, &stored,
                           &output).pipeline, nullptr);
    EXPECT_EQ(device.alive->load(), 1);
}

class UbershaderTest : public testing::Test {
protected:
    test::RecordingInterface renderInterface{RenderShaderFormat::SPIRV};
    test::RecordingDevice device;
    FixedPipelineSet fixedPipelines{false, false};
    void SetUp() override { fixedPipelines.buildCorePipelines(&renderInterface, &device); }
};

TEST_F(UbershaderTest, JobListsByThreadCount) {
    const RenderMultisampling one;
    const struct {
        uint32_t threads;
        std::vector<std::vector<uint32_t>> lists;
    } cases[] = {
        {1, {{0, 1, 2, 3, 4, 5, 6, 7}}},
        {3, {{0, 3, 6}, {1, 4, 7}, {2, 5}}},
        {20, {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}}},
        {0, {{0, 1, 2, 3, 4, 5, 6, 7}}}, // 0 counts as 1
    };
    for (const auto& c : cases) {
        Ubershader ubershader(&device, RenderShaderFormat::SPIRV, one, fixedPipelines, c.threads);
        EXPECT_EQ(ubershader.jobIndices(), c.lists) << c.threads;
        ubershader.waitForPipelines();
        ubershader.waitForPipelines();
        EXPECT_TRUE(ubershader.jobIndices().empty());
        for (bool test : {false, true}) {
            for (bool write : {false, true}) {
                for (bool add : {false, true}) {
                    const auto* pipeline = dynamic_cast<const RecordedPipeline*>(ubershader.getPipeline(test, write, add));
                    ASSERT_NE(pipeline, nullptr);
                    const RenderGraphicsPipelineDesc& desc = pipeline->desc;
                    EXPECT_EQ(desc.depthFunction, test ? RenderComparisonFunction::LESS : RenderComparisonFunction::ALWAYS);
                    EXPECT_EQ(desc.depthWriteEnabled, write);
                    EXPECT_EQ(desc.renderTargetBlend[0].dstBlendAlpha, add ? RenderBlend::ONE : RenderBlend::ZERO);
                    EXPECT_EQ(desc.renderTargetBlend[0].srcBlend, RenderBlend::SRC1_ALPHA);
                    EXPECT_EQ(desc.cullMode, RenderCullMode::NONE);
                    EXPECT_FALSE(desc.depthClipEnabled);
                }
            }
        }
    }
}

TEST_F(UbershaderTest, PipelineFiveTestsDepthAddsCoverageAndWritesNoDepth) {
    RenderMultisampling four;
    four.sampleCount = 4;
    Ubershader ubershader(&device, RenderShaderFormat::SPIRV, four, fixedPipelines, 3);
    ubershader.waitForPipelines();
    const auto* pipeline = dynamic_cast<const RecordedPipeline*>(ubershader.getPipeline(true, false, true));
    ASSERT_NE(pipeline, nullptr);
    EXPECT_TRUE(pipeline->desc.depthEnabled);
    EXPECT_FALSE(pipeline->desc.depthWriteEnabled);
    EXPECT_EQ(pipeline->desc.renderTargetBlend[0].dstBlendAlpha, RenderBlend::ONE);
    EXPECT_EQ(pipeline->pixelShader.code, shaders::ubershaderPSMS.spirv);
    EXPECT_EQ(pipeline->vertexShader.code, shaders::ubershaderVS.spirv);
    EXPECT_NE(ubershader.pipelineLayout(), nullptr);

    // The dither-noise passes add, subtract and subtract alone, keeping the destination alpha.
    const struct {
        RenderPipeline* pipeline;
        const void* code;
        RenderBlendOperation operation;
    } noise[] = {{ubershader.ditherNoiseAddPipeline(), shaders::ditherNoiseAddPS.spirv, RenderBlendOperation::ADD},
                 {ubershader.ditherNoiseSubtractPipeline(), shaders::ditherNoiseSubtractPS.spirv,
                  RenderBlendOperation::REV_SUBTRACT},
                 {ubershader.ditherNoiseNegativePipeline(), shaders::ditherNoiseNegativePS.spirv,
                  RenderBlendOperation::REV_SUBTRACT}};
    for (const auto& n : noise) {
        const auto* recordedNoise = dynamic_cast<const RecordedPipeline*>(n.pipeline);
        ASSERT_NE(recordedNoise, nullptr);
        EXPECT_EQ(recordedNoise->pixelShader.code, n.code);
        const RenderBlendDesc& blend = recordedNoise->desc.renderTargetBlend[0];
        EXPECT_EQ(blend.blendOp, n.operation);
        EXPECT_EQ(blend.srcBlend, RenderBlend::ONE);
        EXPECT_EQ(blend.dstBlend, RenderBlend::ONE);
        EXPECT_EQ(blend.srcBlendAlpha, RenderBlend::ZERO);
        EXPECT_EQ(blend.dstBlendAlpha, RenderBlend::ONE);
        EXPECT_FALSE(recordedNoise->desc.depthEnabled);
        EXPECT_EQ(recordedNoise->desc.multisampling.sampleCount, 4u);
    }
}

TEST_F(UbershaderTest, OtherFormatsMakeAnEmptyObject) {
    Ubershader ubershader(&device, ShaderFormatMetal, RenderMultisampling{}, fixedPipelines, 4);
    ubershader.waitForPipelines();
    EXPECT_EQ(ubershader.getPipeline(false, false, false), nullptr);
    EXPECT_EQ(ubershader.ditherNoiseAddPipeline(), nullptr);
    EXPECT_EQ(ubershader.pipelineLayout(), nullptr);
}

// Member offsets of a struct type by name, and the strides of the arrays of it.
std::vector<uint32_t> memberOffsets(const test::SpirvReader& module, const std::string& name, uint32_t* stride) {
    std::vector<uint32_t> offsets;
    for (const test::Words& inst : module.withOpcode(spv::Op::OpName)) {
        if (test::SpirvReader::text(inst, 2) != name) continue;
        const uint32_t type = inst[1];
        for (const test::Words& decoration : module.withOpcode(spv::Op::OpMemberDecorate)) {
            if (decoration[1] != type || decoration[3] != uint32_t(spv::Decoration::Offset)) continue;
            if (offsets.size() <= decoration[2]) offsets.resize(decoration[2] + 1);
            offsets[decoration[2]] = decoration[4];
        }
        for (const test::Words& array : module.withOpcode(spv::Op::OpTypeRuntimeArray)) {
            if (array[2] != type) continue;
            for (const test::Words& d : module.decorations(array[1])) {
                if (d[0] == uint32_t(spv::Decoration::ArrayStride)) *stride = d[1];
            }
        }
        if (!offsets.empty()) break;
    }
    return offsets;
}

// The raster shaders and the C++ side must lay the records out alike.
TEST(RasterRecords, ShaderLayoutsMatchTheCppRecords) {
    const test::SpirvReader module(shaders::ubershaderPS.spirv, shaders::ubershaderPS.spirvBytes);
    struct Case {
        const char* name;
        std::vector<uint32_t> offsets;
        uint32_t size;
    };
    const Case cases[] = {
        {"RenderParams", {0, 4, 8, 12, 16}, sizeof(RenderParams)},
        {"RDPParams",
         {offsetof(RDPParams, primColor), offsetof(RDPParams, primLOD), offsetof(RDPParams, primDepth),
          offsetof(RDPParams, envColor), offsetof(RDPParams, fogColor), offsetof(RDPParams, blendColor),
          offsetof(RDPParams, keyCenter), offsetof(RDPParams, keyScale), offsetof(RDPParams, convertK)},
         sizeof(RDPParams)},
        {"RDPTile",
         {offsetof(RDPTile, fmt), offsetof(RDPTile, siz), offsetof(RDPTile, stride), offsetof(RDPTile, address),
          offsetof(RDPTile, palette), offsetof(RDPTile, masks), offsetof(RDPTile, maskt), offsetof(RDPTile, shifts),
          offsetof(RDPTile, shiftt), offsetof(RDPTile, uls), offsetof(RDPTile, ult), offsetof(RDPTile, lrs),
          offsetof(RDPTile, lrt), offsetof(RDPTile, cms), offsetof(RDPTile, cmt), offsetof(RDPTile, nativeSampler)},
         sizeof(RDPTile)},
        {"GPUTile",
         {offsetof(GPUTile, ulScale), offsetof(GPUTile, tcScale), offsetof(GPUTile, texelShift),
          offsetof(GPUTile, texelMask), offsetof(GPUTile, textureIndex), offsetof(GPUTile, textureDimensions),
          offsetof(GPUTile, flags)},
         sizeof(GPUTile)},
        {"RenderIndices", {0, 4, 8, 12, 16}, sizeof(RenderIndices)},
    };
    for (const Case& c : cases) {
        uint32_t stride = 0;
        EXPECT_EQ(memberOffsets(module, c.name, &stride), c.offsets) << c.name;
        EXPECT_EQ(stride, c.size) << c.name;
    }
    // The constant blocks are named after their variables.
    uint32_t unused = 0;
    EXPECT_EQ(memberOffsets(module, "FrParams", &unused),
              (std::vector<uint32_t>{offsetof(FrameParams, frameCount), offsetof(FrameParams, viewUbershaders),
                                     offsetof(FrameParams, ditherNoiseStrength)}));
    EXPECT_EQ(memberOffsets(module, "gConstants", &unused),
              (std::vector<uint32_t>{0, 4, 8, 12, offsetof(RasterParams, screenScale), offsetof(RasterParams, screenOffset),
                                     offsetof(RasterParams, particleLight)}));
    EXPECT_EQ(memberOffsets(module, "FbParams", &unused),
              (std::vector<uint32_t>{offsetof(FramebufferParams, resolution), offsetof(FramebufferParams, resolutionScale),
                                     offsetof(FramebufferParams, horizontalMisalignment)}));
}

} // namespace
} // namespace Prism
