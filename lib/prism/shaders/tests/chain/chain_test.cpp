// The shader build's repairs of glslang's output, checked on the modules the build made from
// the small shaders beside this test.
#include <gtest/gtest.h>

#include <algorithm>

#include "prism/shaders/embedded_shaders.hpp"
#include "prism/shaders/fixed_pipeline_records.hpp"
#include "prism/shaders/fixture_shaders.hpp"
#include "prism/shaders/spirv_specializer.hpp"
#include "support/spirv_reader.hpp"

namespace Prism {
namespace {

using test::SpirvReader;
using test::Words;

SpirvReader read(const fixtures::EmbeddedShader& shader) { return SpirvReader(shader.spirv, shader.spirvBytes); }

bool contains(const std::vector<Words>& list, const Words& wanted) {
    return std::find(list.begin(), list.end(), wanted) != list.end();
}

TEST(ShaderChain, EveryEmbeddedModuleIsValidSpirv10) {
    auto check = [](const auto& shaders) {
        for (const auto* shader : shaders) {
            std::string log;
            EXPECT_TRUE(test::validSpirv(shader->spirv, shader->spirvBytes, &log)) << shader->entry << ": " << log;
            ASSERT_GE(shader->spirvBytes, 20u);
            EXPECT_LE(shader->spirv[1], 0x10000u) << "above SPIR-V 1.0";
            EXPECT_EQ(shader->dxil, nullptr);
            EXPECT_EQ(shader->dxilBytes, 0u);
        }
    };
    check(shaders::embeddedShaders);
    check(fixtures::embeddedShaders);
}

TEST(ShaderChain, SecondBlendIndexSharesLocationZero) {
    const SpirvReader module = read(fixtures::dualSourcePS);
    const uint32_t color = module.idNamed("@entryPointOutput.color");
    const uint32_t blend = module.idNamed("@entryPointOutput.blend");
    ASSERT_NE(color, 0u);
    ASSERT_NE(blend, 0u);
    EXPECT_EQ(module.decorations(color), (std::vector<Words>{{uint32_t(spv::Decoration::Location), 0}}));
    const std::vector<Words> decorations = module.decorations(blend);
    EXPECT_EQ(decorations.size(), 2u);
    EXPECT_TRUE(contains(decorations, {uint32_t(spv::Decoration::Location), 0}));
    EXPECT_TRUE(contains(decorations, {uint32_t(spv::Decoration::Index), 1}));
}

TEST(ShaderChain, UnsizedTextureArrayHoldsTheBindlessSetAndIsIndexedNonUniformly) {
    const SpirvReader module = read(fixtures::bindlessPS);
    const uint32_t textures = module.idNamed("gTextures");
    ASSERT_NE(textures, 0u);
    const Words* pointer = module.definition((*module.definition(textures))[1]);
    const Words* array = module.definition((*pointer)[3]);
    ASSERT_EQ(SpirvReader::op(*array), spv::Op::OpTypeArray);
    EXPECT_EQ((*module.definition((*array)[3]))[3], 8192u);
    EXPECT_FALSE(module.hasCapability(spv::Capability::RuntimeDescriptorArray));

    // The index, the chain into the array, the loaded texture and the sampled image.
    std::vector<spv::Op> decorated;
    for (const Words& decoration : module.withOpcode(spv::Op::OpDecorate)) {
        if (decoration[2] == uint32_t(spv::Decoration::NonUniform)) {
            decorated.push_back(SpirvReader::op(*module.definition(decoration[1])));
        }
    }
    for (spv::Op op : {spv::Op::OpCopyObject, spv::Op::OpAccessChain, spv::Op::OpLoad, spv::Op::OpSampledImage}) {
        EXPECT_NE(std::find(decorated.begin(), decorated.end(), op), decorated.end()) << int(op);
    }
    EXPECT_TRUE(module.hasCapability(spv::Capability::ShaderNonUniform));
    EXPECT_TRUE(module.hasCapability(spv::Capability::SampledImageArrayNonUniformIndexing));
    // The marker is gone.
    for (const Words& decoration : module.withOpcode(spv::Op::OpDecorate)) {
        EXPECT_NE(decoration[2], uint32_t(spv::Decoration::SpecId));
    }
    EXPECT_TRUE(module.withOpcode(spv::Op::OpSpecConstant).empty());
}

TEST(ShaderChain, ImageFormatAttributeGivesUnknownFormat) {
    const SpirvReader module = read(fixtures::bindlessPS);
    const uint32_t output = module.idNamed("gOutput");
    ASSERT_NE(output, 0u);
    const Words* pointer = module.definition((*module.definition(output))[1]);
    const Words* image = module.definition((*pointer)[3]);
    ASSERT_EQ(SpirvReader::op(*image), spv::Op::OpTypeImage);
    EXPECT_EQ((*image)[8], uint32_t(spv::ImageFormat::Unknown));
    EXPECT_TRUE(module.hasCapability(spv::Capability::StorageImageWriteWithoutFormat));
    EXPECT_FALSE(module.hasCapability(spv::Capability::StorageImageReadWithoutFormat));
}

TEST(ShaderChain, SpecConstantExpressionsBecomePlainInstructions) {
    const SpirvReader module = read(fixtures::specConstantExpressionPS);
    EXPECT_TRUE(module.withOpcode(spv::Op::OpSpecConstantOp).empty());
    EXPECT_EQ(module.withOpcode(spv::Op::OpSpecConstant).size(), 2u);
    EXPECT_FALSE(module.withOpcode(spv::Op::OpBitwiseAnd).empty());
    SpirvShader shader;
    ASSERT_TRUE(shader.parse(fixtures::specConstantExpressionPS.spirv, fixtures::specConstantExpressionPS.spirvBytes));
    EXPECT_EQ(shader.specializations.size(), 2u);

    // Both branches fold away once the constants are known.
    const SpirvSpecConstant constants[] = {{0, {4}}, {1, {2}}};
    std::vector<uint8_t> output;
    ASSERT_TRUE(specializeSpirv(shader, constants, 2, output, true));
    const SpirvReader specialized(output.data(), output.size());
    EXPECT_TRUE(specialized.withOpcode(spv::Op::OpBranchConditional).empty());
    EXPECT_TRUE(test::validSpirv(reinterpret_cast<const uint32_t*>(output.data()), output.size()));
}

// The member offsets the shader gives its push-constant block.
std::vector<uint32_t> pushConstantOffsets(const shaders::EmbeddedShader& shader) {
    const SpirvReader module(shader.spirv, shader.spirvBytes);
    for (const Words& variable : module.withOpcode(spv::Op::OpVariable)) {
        if (variable[3] != uint32_t(spv::StorageClass::PushConstant)) continue;
        const uint32_t block = (*module.definition(variable[1]))[3];
        std::vector<uint32_t> offsets;
        for (const Words& decoration : module.withOpcode(spv::Op::OpMemberDecorate)) {
            if (decoration[1] != block || decoration[3] != uint32_t(spv::Decoration::Offset)) continue;
            if (offsets.size() <= decoration[2]) offsets.resize(decoration[2] + 1);
            offsets[decoration[2]] = decoration[4];
        }
        return offsets;
    }
    return {};
}

// The shaders and the C++ side read one definition of each record; the layouts the two
// compilers give it must agree where vectors of three and arrays could part them.
TEST(ShaderChain, PushConstantLayoutsMatchTheCppRecords) {
    using namespace shaders;
    struct Case {
        const EmbeddedShader& shader;
        std::vector<uint32_t> offsets;
    };
    const Case cases[] = {
        {carReflectionVerticesCS,
         {offsetof(CarReflectionCB, invClip), offsetof(CarReflectionCB, viewportScale),
          offsetof(CarReflectionCB, vertexCount), offsetof(CarReflectionCB, viewportTranslate),
          offsetof(CarReflectionCB, mirror), offsetof(CarReflectionCB, nearDistances),
          offsetof(CarReflectionCB, writeFaces), offsetof(CarReflectionCB, resolution),
          offsetof(CarReflectionCB, padding1)}},
        {carReflectionDrawPS,
         {offsetof(CarReflectionDrawCB, resolution), offsetof(CarReflectionDrawCB, screenScale),
          offsetof(CarReflectionDrawCB, screenOffset), offsetof(CarReflectionDrawCB, atlasFaceSize),
          offsetof(CarReflectionDrawCB, strength), offsetof(CarReflectionDrawCB, cameraPosition),
          offsetof(CarReflectionDrawCB, mirror), offsetof(CarReflectionDrawCB, carMin),
          offsetof(CarReflectionDrawCB, blur), offsetof(CarReflectionDrawCB, carMax),
          offsetof(CarReflectionDrawCB, padding0)}},
        {skyFogPS,
         {offsetof(SkyFogCB, dirX), offsetof(SkyFogCB, dirY), offsetof(SkyFogCB, dirW), offsetof(SkyFogCB, fogColor),
          offsetof(SkyFogCB, depthA), offsetof(SkyFogCB, depthB), offsetof(SkyFogCB, haze), offsetof(SkyFogCB, padding)}},
        {ambientOcclusionPS,
         {offsetof(AmbientOcclusionCB, depthA), offsetof(AmbientOcclusionCB, depthB), offsetof(AmbientOcclusionCB, focal),
          offsetof(AmbientOcclusionCB, center), offsetof(AmbientOcclusionCB, radius),
          offsetof(AmbientOcclusionCB, fadeStart), offsetof(AmbientOcclusionCB, fadeEnd),
          offsetof(AmbientOcclusionCB, strength), offsetof(AmbientOcclusionCB, padding)}},
        {carLightCompositePS,
         {offsetof(CarLightCompositeCB, invLevel), offsetof(CarLightCompositeCB, albedoFloor),
          offsetof(CarLightCompositeCB, knee), offsetof(CarLightCompositeCB, padding),
          offsetof(CarLightCompositeCB, depthA), offsetof(CarLightCompositeCB, depthB),
          offsetof(CarLightCompositeCB, padding2)}},
        {fbReinterpretCS,
         {offsetof(FbReinterpretCB, resolution), offsetof(FbReinterpretCB, sampleScale),
          offsetof(FbReinterpretCB, srcSiz), offsetof(FbReinterpretCB, srcFmt), offsetof(FbReinterpretCB, dstSiz),
          offsetof(FbReinterpretCB, dstFmt), offsetof(FbReinterpretCB, tlutFormat),
          offsetof(FbReinterpretCB, ditherPattern), offsetof(FbReinterpretCB, ditherRandomSeed),
          offsetof(FbReinterpretCB, ditherOffset), offsetof(FbReinterpretCB, usesHDR),
          offsetof(FbReinterpretCB, resolutionScale)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pushConstantOffsets(c.shader), c.offsets) << c.shader.entry;
    }
}

} // namespace
} // namespace Prism
