// The specialiser on small modules: patching, folding, resolved branches and switches, removed
// blocks, repaired phis, its errors, thread safety, and a specialised shader run on the GPU.
// Every specialised module must pass validation.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "prism/shaders/fixture_shaders.hpp"
#include "prism/shaders/spirv_specializer.hpp"
#include "support/spirv_reader.hpp"
#include "vulkan_test_base.hpp"

namespace Prism {
namespace {

using test::SpirvReader;
using test::Words;

SpirvShader parsed(const fixtures::EmbeddedShader& module) {
    SpirvShader shader;
    EXPECT_TRUE(shader.parse(module.spirv, module.spirvBytes));
    return shader;
}

Words specialize(const SpirvShader& shader, const std::vector<SpirvSpecConstant>& constants, bool optimize = true) {
    std::vector<uint8_t> output;
    EXPECT_TRUE(specializeSpirv(shader, constants.data(), uint32_t(constants.size()), output, optimize));
    Words words(output.size() / 4);
    std::memcpy(words.data(), output.data(), words.size() * 4);
    std::string log;
    EXPECT_TRUE(test::validSpirv(words.data(), words.size() * 4, &log)) << log;
    return words;
}

uint32_t idIn(const fixtures::EmbeddedShader& module, const char* name) {
    const uint32_t id = SpirvReader(module.spirv, module.spirvBytes).idNamed(name);
    EXPECT_NE(id, 0u) << name;
    return id;
}

uint32_t floatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TEST(SpirvSpecializer, WithoutOptimizingOnlyTheConstantsChange) {
    const SpirvShader shader = parsed(fixtures::ifElseModule);
    const Words output = specialize(shader, {{0, {2}}}, false);

    // The expected module: the input without the SpecId decoration, its constant made plain.
    const SpirvReader input(fixtures::ifElseModule.spirv, fixtures::ifElseModule.spirvBytes);
    const uint32_t mode = input.idNamed("mode");
    Words expected(fixtures::ifElseModule.spirv, fixtures::ifElseModule.spirv + 5);
    for (Words inst : input.instructions) {
        if (SpirvReader::op(inst) == spv::Op::OpDecorate && inst[2] == uint32_t(spv::Decoration::SpecId)) continue;
        if (SpirvReader::op(inst) == spv::Op::OpSpecConstant && inst[2] == mode) {
            inst[0] = (inst[0] & 0xFFFF0000u) | uint32_t(spv::Op::OpConstant);
            inst[3] = 2;
        }
        expected.insert(expected.end(), inst.begin(), inst.end());
    }
    EXPECT_EQ(output, expected);
}

TEST(SpirvSpecializer, ResolvedIfKeepsTheTakenArmAndRepairsThePhi) {
    const SpirvShader shader = parsed(fixtures::ifElseModule);
    struct Case {
        uint32_t mode;
        const char* kept;
        const char* gone;
        const char* value;
    };
    for (const Case& c : {Case{2, "then", "else", "float_1"}, Case{5, "else", "then", "float_2"}}) {
        const Words words = specialize(shader, {{0, {c.mode}}});
        const SpirvReader output(words);
        EXPECT_EQ(words[3], fixtures::ifElseModule.spirv[3]) << "the ID bound stays";
        for (spv::Op debug : {spv::Op::OpSource, spv::Op::OpName, spv::Op::OpMemberName}) {
            EXPECT_TRUE(output.withOpcode(debug).empty());
        }
        // One plain branch to the taken arm instead of the merge and conditional pair.
        EXPECT_TRUE(output.withOpcode(spv::Op::OpSelectionMerge).empty());
        EXPECT_TRUE(output.withOpcode(spv::Op::OpBranchConditional).empty());
        const uint32_t kept = idIn(fixtures::ifElseModule, c.kept);
        EXPECT_EQ(output.withOpcode(spv::Op::OpBranch).front(), (Words{(2u << 16) | uint32_t(spv::Op::OpBranch), kept}));
        EXPECT_NE(output.definition(kept), nullptr);
        EXPECT_EQ(output.definition(idIn(fixtures::ifElseModule, c.gone)), nullptr);
        EXPECT_NE(output.definition(idIn(fixtures::ifElseModule, "merge")), nullptr);

        const Words* phi = output.definition(idIn(fixtures::ifElseModule, "value"));
        ASSERT_NE(phi, nullptr);
        EXPECT_EQ(phi->size(), 5u);
        EXPECT_EQ((*phi)[3], idIn(fixtures::ifElseModule, c.value));
        EXPECT_EQ((*phi)[4], kept);

        // The folded comparison and its plain constant are gone; the patched constant stays,
        // its removed decoration still counting as a use.
        EXPECT_EQ(output.definition(idIn(fixtures::ifElseModule, "cond")), nullptr);
        EXPECT_EQ(output.definition(idIn(fixtures::ifElseModule, "uint_2")), nullptr);
        const Words* mode = output.definition(idIn(fixtures::ifElseModule, "mode"));
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(SpirvReader::op(*mode), spv::Op::OpConstant);
        EXPECT_EQ((*mode)[3], c.mode);
    }
}

TEST(SpirvSpecializer, ConstantDecidesALogicalAndOrOrWithARunTimeValue) {
    const SpirvShader shader = parsed(fixtures::logicalAndModule);
    const uint32_t then = idIn(fixtures::logicalAndModule, "then");
    const uint32_t then2 = idIn(fixtures::logicalAndModule, "then2");
    // mode 5: the and is false, the or stays a run-time decision.
    const SpirvReader notTwo(specialize(shader, {{0, {5}}}));
    EXPECT_EQ(notTwo.definition(then), nullptr);
    EXPECT_EQ(notTwo.definition(idIn(fixtures::logicalAndModule, "both")), nullptr);
    EXPECT_NE(notTwo.definition(then2), nullptr);
    EXPECT_EQ(notTwo.withOpcode(spv::Op::OpBranchConditional).size(), 1u);
    // mode 2: the or is true, the and stays.
    const SpirvReader two(specialize(shader, {{0, {2}}}));
    EXPECT_NE(two.definition(then), nullptr);
    EXPECT_NE(two.definition(idIn(fixtures::logicalAndModule, "else")), nullptr);
    EXPECT_EQ(two.definition(idIn(fixtures::logicalAndModule, "else2")), nullptr);
    EXPECT_EQ(two.definition(idIn(fixtures::logicalAndModule, "either")), nullptr);
    EXPECT_EQ(two.withOpcode(spv::Op::OpBranchConditional).size(), 1u);
}

TEST(SpirvSpecializer, ReturningArmTakesTheMergeBlockWithIt) {
    const SpirvShader shader = parsed(fixtures::ifReturnModule);
    const uint32_t early = idIn(fixtures::ifReturnModule, "early");
    const uint32_t merge = idIn(fixtures::ifReturnModule, "merge");

    const SpirvReader taken(specialize(shader, {{0, {1}}}));
    EXPECT_EQ(taken.definition(merge), nullptr);
    EXPECT_TRUE(taken.withOpcode(spv::Op::OpStore).empty());
    EXPECT_EQ(taken.withOpcode(spv::Op::OpLabel).size(), 2u);
    EXPECT_EQ(taken.withOpcode(spv::Op::OpBranch).at(0)[1], early);

    const SpirvReader notTaken(specialize(shader, {{0, {0}}}));
    EXPECT_EQ(notTaken.definition(early), nullptr);
    EXPECT_EQ(notTaken.withOpcode(spv::Op::OpStore).size(), 1u);
}

TEST(SpirvSpecializer, ResolvedSwitchKeepsOnlyTheChosenLabel) {
    const SpirvShader shader = parsed(fixtures::switchModule);
    struct Case {
        uint32_t selector;
        const char* chosen;
    };
    for (const Case& c : {Case{2, "two"}, Case{1, "one"}, Case{7, "other"}}) {
        const SpirvReader output(specialize(shader, {{0, {c.selector}}}));
        const std::vector<Words> switches = output.withOpcode(spv::Op::OpSwitch);
        ASSERT_EQ(switches.size(), 1u);
        // A switch without cases on the stand-in selector, under its selection merge.
        EXPECT_EQ(switches[0], (Words{(3u << 16) | uint32_t(spv::Op::OpSwitch), shader.switchSelectorConstant,
                                      idIn(fixtures::switchModule, c.chosen)}));
        EXPECT_EQ(output.withOpcode(spv::Op::OpSelectionMerge).size(), 1u);
        EXPECT_EQ(output.withOpcode(spv::Op::OpStore).size(), 1u);
        for (const char* label : {"one", "two", "other"}) {
            EXPECT_EQ(output.definition(idIn(fixtures::switchModule, label)) != nullptr,
                      std::string(label) == c.chosen)
                << label;
        }
    }
}

TEST(SpirvSpecializer, FloatConstantIsPatchedButNotFolded) {
    const SpirvShader shader = parsed(fixtures::floatSpecModule);
    const SpirvReader output(specialize(shader, {{0, {floatBits(2.0f)}}}));
    EXPECT_EQ(output.withOpcode(spv::Op::OpBranchConditional).size(), 1u);
    const std::vector<Words> constants = output.withOpcode(spv::Op::OpConstant);
    EXPECT_NE(std::find_if(constants.begin(), constants.end(),
                           [](const Words& c) { return c[3] == floatBits(2.0f); }),
              constants.end());
}

// Integer folding, read through which stores survive: out_k is written when op_k(a, b) == c.
TEST(SpirvSpecializer, IntegerFoldingWrapsAndNeverTraps) {
    const SpirvShader shader = parsed(fixtures::arithModule);
    enum class Store { Removed, Unconditional, Conditional };
    auto storeTo = [](const SpirvReader& module, uint32_t target) {
        const Words* block = nullptr;
        for (const Words& inst : module.instructions) {
            if (SpirvReader::op(inst) == spv::Op::OpLabel) block = &inst;
            if (SpirvReader::op(inst) == spv::Op::OpStore && inst[1] == target) {
                for (const Words& branch : module.withOpcode(spv::Op::OpBranchConditional)) {
                    if (branch[2] == (*block)[1] || branch[3] == (*block)[1]) return Store::Conditional;
                }
                return Store::Unconditional;
            }
        }
        return Store::Removed;
    };
    struct Case {
        const char* what;
        int32_t a, b, c;
        const char* output;
        Store expected;
    };
    const Case cases[] = {
        {"-7 / 2 truncates toward zero", -7, 2, -3, "out_sdiv", Store::Unconditional},
        {"-7 / 2 is not -4", -7, 2, -4, "out_sdiv", Store::Removed},
        {"a shift by 33 shifts by 1", 1, 33, 2, "out_shl", Store::Unconditional},
        {"arithmetic right shift keeps the sign", -8, 1, -4, "out_sar", Store::Unconditional},
        {"unsigned division by zero stays", 5, 0, 0, "out_udiv", Store::Conditional},
        {"signed division by zero stays", 5, 0, 0, "out_sdiv", Store::Conditional},
        {"INT_MIN / -1 stays", INT32_MIN, -1, INT32_MIN, "out_sdiv", Store::Conditional},
    };
    for (const Case& c : cases) {
        const SpirvReader output(
            specialize(shader, {{0, {uint32_t(c.a)}}, {1, {uint32_t(c.b)}}, {2, {uint32_t(c.c)}}}));
        EXPECT_EQ(storeTo(output, idIn(fixtures::arithModule, c.output)), c.expected) << c.what;
    }
}

TEST(SpirvSpecializer, ErrorsAndIgnoredConstants) {
    const SpirvShader shader = parsed(fixtures::ifElseModule);
    struct Case {
        std::vector<SpirvSpecConstant> constants;
        std::string message;
    };
    const Case cases[] = {
        {{{0, {1}}, {0, {2}}}, "Optimization error. Can't patch opCode 43.\n"},
        {{{0, {1, 2}}}, "Optimization error. Value count for specialization constant 0 differs from the expected "
                        "size.\n"},
        {{{9, {1}}, {1000, {1}}}, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> output;
        testing::internal::CaptureStderr();
        const bool specialized =
            specializeSpirv(shader, c.constants.data(), uint32_t(c.constants.size()), output, true);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(specialized, c.message.empty());
    }
}

TEST(SpirvSpecializer, ThreadsSpecializingOneShaderAgreeByteForByte) {
    const SpirvShader shader = parsed(fixtures::switchModule);
    constexpr uint32_t Selectors = 4;
    std::vector<std::vector<uint8_t>> reference(Selectors);
    for (uint32_t s = 0; s < Selectors; s++) {
        const SpirvSpecConstant constant{0, {s}};
        ASSERT_TRUE(specializeSpirv(shader, &constant, 1, reference[s], true));
    }
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (size_t t = 0; t < mismatches.size(); t++) {
        threads.emplace_back([&, t] {
            std::vector<uint8_t> output;
            for (uint32_t round = 0; round < 200; round++) {
                const uint32_t s = uint32_t(t + round) % Selectors;
                const SpirvSpecConstant constant{0, {s}};
                if (!specializeSpirv(shader, &constant, 1, output, true) || output != reference[s]) mismatches[t]++;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

// A specialised compute module on the GPU writes the value of the branch the constant selected.
class SpirvSpecializerGpuTest : public keel::test::VulkanTest {};

TEST_F(SpirvSpecializerGpuTest, SpecializedComputeRunsTheTakenBranch) {
    using namespace keel;
    const SpirvShader shader = parsed(fixtures::branchComputeCS);
    const RenderDescriptorRange range{RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER, 1, 0, nullptr};
    const RenderDescriptorSetDesc setDesc{&range, 1, false, 0};
    RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.descriptorSetDescs = &setDesc;
    layoutDesc.descriptorSetDescsCount = 1;
    auto layout = device().createPipelineLayout(layoutDesc);
    auto storage = device().createBuffer({4, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE, false});
    auto readback = device().createBuffer({4, RenderHeapType::READBACK, RenderBufferFlag::NONE, false});
    auto set = device().createDescriptorSet(setDesc);
    set->setBuffer(0, storage.get());

    for (auto [choice, expected] : {std::pair{3u, 111u}, std::pair{5u, 222u}}) {
        const Words words = specialize(shader, {{0, {choice}}});
        EXPECT_TRUE(SpirvReader(words).withOpcode(spv::Op::OpBranchConditional).empty());
        auto module = device().createShader(words.data(), words.size() * 4, "CSMain", RenderShaderFormat::SPIRV);
        auto pipeline = device().createComputePipeline({layout.get(), module.get(), nullptr, 0});
        context->run([&](RenderCommandList& list) {
            RenderBufferBarrier barrier{storage.get(), RenderBufferAccess::WRITE};
            list.barriers(RenderBarrierStage::COMPUTE, &barrier, 1, nullptr, 0);
            list.setPipeline(pipeline.get());
            list.setComputePipelineLayout(layout.get());
            list.setComputeDescriptorSet(set.get(), 0);
            list.dispatch(1, 1, 1);
            barrier.accessBits = RenderBufferAccess::READ;
            list.barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
            list.copyBuffer(readback.get(), storage.get());
        });
        uint32_t value = 0;
        std::memcpy(&value, readback->map(), 4);
        readback->unmap();
        EXPECT_EQ(value, expected) << "choice " << choice;
    }
}

} // namespace
} // namespace Prism
