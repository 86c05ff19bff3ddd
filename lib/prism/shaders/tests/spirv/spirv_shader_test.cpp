// The SPIR-V analysis: header and instruction checks, the rejections with their messages, the
// specialisation-constant table and the evaluation order.
#include <gtest/gtest.h>

#include <string>

#include "prism/shaders/fixture_shaders.hpp"
#include "prism/shaders/spirv_shader.hpp"
#include "support/spirv_reader.hpp"

namespace Prism {
namespace {

using test::Words;

Words wordsOf(const fixtures::EmbeddedShader& shader) {
    return Words(shader.spirv, shader.spirv + shader.spirvBytes / 4);
}

// Parses and returns what went to stderr ("" on success).
std::string parseError(SpirvShader& shader, const Words& words, size_t bytes) {
    testing::internal::CaptureStderr();
    const bool parsed = shader.parse(words.data(), bytes);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(parsed, errors.empty()) << errors;
    return errors;
}
std::string parseError(const Words& words) {
    SpirvShader shader;
    return parseError(shader, words, words.size() * 4);
}

TEST(SpirvShader, HeaderChecks) {
    const Words header{spirv::Magic, 0x10000, 0, 1, 0};
    SpirvShader shader;
    EXPECT_EQ(parseError(shader, header, 16), "Not enough words in SPIR-V.\n");
    EXPECT_EQ(parseError(shader, header, 20), "");
    EXPECT_TRUE(shader.instructions.empty());
    EXPECT_TRUE(shader.instructionOrder.empty());

    Words wrong = header;
    wrong[0] = 0x03022307;
    EXPECT_EQ(parseError(wrong), "Invalid SPIR-V Magic Number on header.\n");
    Words newest = header;
    newest[1] = 0x10600;
    EXPECT_EQ(parseError(newest), "");
    newest[1] = 0x10601;
    EXPECT_EQ(parseError(newest),
              "SPIR-V Version is too new for the library. Max version for the library is 0x10600.\n");
}

// Malformed instruction streams end the walk with an error instead of looping or reading past
// the module.
TEST(SpirvShader, BrokenInstructionExtentsAreParseErrors) {
    const Words base = wordsOf(fixtures::ifElseModule);
    Words zeroCount = base;
    zeroCount[5] &= 0xFFFFu;  // the first instruction claims zero words
    EXPECT_NE(parseError(zeroCount).find("Invalid word count 0 at word 5"), std::string::npos);

    Words pastEnd = base;
    pastEnd.back() = (50u << 16) | uint32_t(spv::Op::OpFunctionEnd);
    EXPECT_NE(parseError(pastEnd).find("Invalid word count 50"), std::string::npos);

}

TEST(SpirvShader, RejectionsNameTheirCause) {
    const Words ifElse = wordsOf(fixtures::ifElseModule);
    Words resultAtBound = ifElse;
    resultAtBound[3] = 0;  // every result ID is now at or above the bound
    Words boundAtLimit = ifElse;
    boundAtLimit[3] = 0x400000;

    struct Case {
        const char* name;
        Words words;
        std::string message;
    };
    const Case cases[] = {
        {"result at bound", resultAtBound, "SPIR-V Parsing error. Invalid Result ID: "},
        {"bound above the SPIR-V limit", boundAtLimit, "SPIR-V Parsing error. ID bound 4194304 is above"},
        {"boolean spec constant", wordsOf(fixtures::specConstantTrueModule), "OpSpecConstantTrue is not supported yet.\n"},
        {"switch without an integer constant", wordsOf(fixtures::switchNoIntConstantModule),
         "Unable to find an OpConstantInt to use as replacement for switches. Adding this instruction "
         "automatically is not supported yet.\n"},
        {"loop-carried phi", wordsOf(fixtures::loopPhiModule),
         "Sorting shader failed, possibly due to a cyclic dependency in the instruction graph (possibly from "
         "loop operations).\n"},
    };
    for (const Case& c : cases) {
        const std::string error = parseError(c.words);
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.name << ": " << error;
    }
    EXPECT_EQ(parseError(wordsOf(fixtures::switchShortConstantModule)), "");
}

TEST(SpirvShader, UnknownOpcodeIsNamedUnknown) {
    Words words = wordsOf(fixtures::specIdsModule);
    // Turn the OpMemoryModel (3 words, no result) into an opcode no table knows.
    for (size_t position = 5; position < words.size(); position += words[position] >> 16) {
        if ((words[position] & 0xFFFF) == uint32_t(spv::Op::OpMemoryModel)) {
            words[position] = (words[position] & 0xFFFF0000u) | 0x7FF0u;
            break;
        }
    }
    EXPECT_EQ(parseError(words), "Unknown is not supported yet.\n");
}

TEST(SpirvShader, SpecializationsAreIndexedBySpecId) {
    SpirvShader shader;
    const Words words = wordsOf(fixtures::specIdsModule);
    ASSERT_EQ(parseError(shader, words, words.size() * 4), "");
    ASSERT_EQ(shader.specializations.size(), 8u);
    size_t unused = 0;
    for (const SpirvShader::Specialization& entry : shader.specializations) {
        if (entry.constantInstruction == spirv::None) {
            EXPECT_EQ(entry.decorationInstruction, spirv::None);
            unused++;
        }
    }
    EXPECT_EQ(unused, 6u);
    const SpirvShader::Specialization& eighth = shader.specializations[7];
    EXPECT_EQ(shader.opcode(eighth.constantInstruction), uint16_t(spv::Op::OpSpecConstant));
    EXPECT_EQ(shader.instructionWords(eighth.constantInstruction)[3], 8u);
    EXPECT_EQ(shader.opcode(eighth.decorationInstruction), uint16_t(spv::Op::OpDecorate));
    EXPECT_EQ(shader.decorations.size(), 2u);
}

TEST(SpirvShader, OrderPutsEveryInstructionAfterItsDependencies) {
    SpirvShader shader;
    const Words words = wordsOf(fixtures::ifElseModule);
    ASSERT_EQ(parseError(shader, words, words.size() * 4), "");
    const size_t count = shader.instructions.size();
    ASSERT_EQ(shader.instructionOrder.size(), count);

    std::vector<size_t> position(count);
    for (size_t i = 0; i < count; i++) position[shader.instructionOrder[i]] = i;
    for (uint32_t index = 0; index < count; index++) {
        uint32_t users = 0;
        for (uint32_t link = shader.instructions[index].userHead; link != spirv::None;
             link = shader.userLinks[link].next) {
            EXPECT_LT(position[index], position[shader.userLinks[link].user]);
            users++;
        }
        EXPECT_EQ(users, shader.outDegrees[index]);
    }

    // Instructions that depend on nothing come first, in module order: the capability, the
    // memory model, the source and names, the void type...
    std::vector<uint16_t> leading;
    for (size_t i = 0; i < 4; i++) leading.push_back(shader.opcode(shader.instructionOrder[i]));
    EXPECT_EQ(leading, (std::vector<uint16_t>{uint16_t(spv::Op::OpCapability), uint16_t(spv::Op::OpMemoryModel),
                                              uint16_t(spv::Op::OpSource), uint16_t(spv::Op::OpName)}));
    EXPECT_EQ(shader.instructionOrder[0], 0u);

    // The merge label is named by the selection merge and both branches; the phi depends on its
    // type, its two values and its two parent labels.
    const uint32_t phi = shader.phis.at(0);
    const uint32_t mergeLabel = phi - 1;
    ASSERT_EQ(shader.opcode(mergeLabel), uint16_t(spv::Op::OpLabel));
    EXPECT_EQ(shader.inDegrees[mergeLabel], 3u);
    EXPECT_EQ(shader.inDegrees[phi], 5u);

    // The stand-in selector of resolved switches is the first integer constant.
    uint32_t firstConstant = 0;
    while (shader.opcode(firstConstant) != uint16_t(spv::Op::OpConstant)) firstConstant++;
    EXPECT_EQ(shader.switchSelectorConstant, shader.instructionWords(firstConstant)[2]);
}

} // namespace
} // namespace Prism
