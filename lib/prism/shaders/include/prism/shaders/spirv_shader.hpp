#pragma once
// A SPIR-V module analysed once for specialisation: every instruction and result indexed, the
// specialisation constants by SpecId, the dependency graph between instructions and an order
// in which each instruction follows everything it depends on.
//
// Contract: `parse` runs on one thread; afterwards the shader is only read, so any number of
// threads may specialise it at once (spirv_specializer.hpp). The shader does not copy the
// module: the words must outlive it. Errors are one line on stderr and a false result.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "prism/shaders/spirv_opcodes.hpp"

namespace Prism {

struct SpirvShader {
    struct Instruction {
        uint32_t wordIndex = 0;
        uint32_t userHead = spirv::None;  // first node of the user list in userLinks
    };
    struct UserLink {
        uint32_t user = spirv::None;
        uint32_t next = spirv::None;
    };
    struct Specialization {
        uint32_t constantInstruction = spirv::None;
        uint32_t decorationInstruction = spirv::None;
    };

    const uint32_t* words = nullptr;
    size_t wordCount = 0;
    std::vector<Instruction> instructions;
    // User lists run from the newest edge to the oldest.
    std::vector<UserLink> userLinks;
    // Per result ID below the bound: the defining instruction.
    std::vector<uint32_t> results;
    // Per SpecId.
    std::vector<Specialization> specializations;
    std::vector<uint32_t> decorations;
    std::vector<uint32_t> phis;
    std::vector<uint32_t> inDegrees;
    std::vector<uint32_t> outDegrees;
    std::vector<uint32_t> instructionOrder;
    // Result ID of the first integer OpConstant: the selector of switches the specialiser resolves.
    uint32_t switchSelectorConstant = spirv::None;

    // Empties the shader, then parses; false (with its message printed) when any step fails.
    bool parse(const void* data, size_t byteCount);

    // The steps of parse. parseWords alone validates the header and every instruction's extent
    // and indexes instructions and results; the build's fix-up tool relies on just that.
    bool parseWords(const void* data, size_t byteCount);
    bool processInstructions();
    bool sortInstructions();

    uint32_t bound() const { return uint32_t(results.size()); }
    const uint32_t* instructionWords(uint32_t instruction) const {
        return words + instructions[instruction].wordIndex;
    }
    uint16_t opcode(uint32_t instruction) const { return spirv::opcodeOf(instructionWords(instruction)[0]); }
    uint16_t instructionWordCount(uint32_t instruction) const {
        return spirv::wordCountOf(instructionWords(instruction)[0]);
    }

private:
    void clear();
    void addEdge(uint32_t from, uint32_t to);
};

} // namespace Prism
