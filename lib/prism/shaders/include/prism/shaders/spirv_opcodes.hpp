#pragma once
// What the SPIR-V analysis knows of each opcode: whether it defines a result (and a result
// type), which of its words are ID operands, whether the analysis supports it, and its name.
// The numbers and the result flags are the SPIR-V grammar's (SPIRV-Headers).
#include <cstdint>

#include <spirv/unified1/spirv.hpp11>

namespace Prism::spirv {

using Op = spv::Op;

// "No index": a missing instruction, result or user.
constexpr uint32_t None = 0xFFFFFFFFu;
constexpr uint32_t HeaderWords = 5;
constexpr uint32_t Magic = 0x07230203u;

inline uint16_t opcodeOf(uint32_t firstWord) { return uint16_t(firstWord & 0xFFFFu); }
inline uint16_t wordCountOf(uint32_t firstWord) { return uint16_t(firstWord >> 16); }
inline uint32_t makeFirstWord(Op op, uint32_t wordCount) { return (wordCount << 16) | uint32_t(op); }

// Where an instruction's result type and result ID sit; resultWord is 0 when it has none.
struct ResultInfo {
    uint8_t typeWord = 0;
    uint8_t resultWord = 0;
};
ResultInfo resultInfo(uint16_t opcode);

// The ID operands of an instruction: from word `firstWord`, `count` operands (AllOperands: up
// to the end) each `stride` words apart; operand `literalIndex` (when not NoLiteral) is a
// literal that is skipped: one word, or a nul-terminated string when `literalIsString`.
struct OperandLayout {
    static constexpr uint8_t AllOperands = 0xFF;
    static constexpr uint8_t NoLiteral = 0xFF;
    uint8_t firstWord = 0;
    uint8_t count = 0;
    uint8_t stride = 1;
    uint8_t literalIndex = NoLiteral;
    bool literalIsString = false;
};
// False when the opcode has no ID operands beyond its result type.
bool operandLayout(uint16_t opcode, OperandLayout& layout);

// Opcodes the analysis and the specialiser handle; a module with any other is rejected.
bool isSupported(uint16_t opcode);
// The instructions that end a block.
bool isBlockTerminator(uint16_t opcode);
// The specification's name ("OpIAdd"), or "Unknown".
const char* opcodeName(uint16_t opcode);

// Calls visit(wordIndex) for the position of every ID operand of the instruction at `inst`
// with `wordCount` words, by the operand layout. Never reads past the instruction.
template <class Visit>
void forEachIdOperand(const uint32_t* inst, uint32_t wordCount, Visit&& visit) {
    OperandLayout layout;
    if (!operandLayout(opcodeOf(inst[0]), layout)) {
        return;
    }
    uint32_t position = layout.firstWord;
    for (uint32_t operand = 0; position < wordCount; operand++) {
        if (layout.count != OperandLayout::AllOperands && operand >= layout.count) {
            break;
        }
        if (operand == layout.literalIndex) {
            if (layout.literalIsString) {
                // (byte length + 4) / 4 words, the length taken up to the terminating zero.
                uint32_t length = 0;
                const uint32_t maxBytes = (wordCount - position) * 4;
                const auto* bytes = reinterpret_cast<const uint8_t*>(inst + position);
                while (length < maxBytes && bytes[length] != 0) {
                    length++;
                }
                position += (length + 4) / 4;
            } else {
                position += 1;
            }
            continue;
        }
        visit(position);
        position += layout.stride;
    }
}

// The label operands of branch and merge instructions, by word index within the instruction:
// OpLoopMerge 1 and 2, OpSelectionMerge 1, OpBranch 1, OpBranchConditional 2 and 3, OpSwitch
// 2 and every second word after it. Never reads past the instruction.
template <class Visit>
void forEachLabelOperand(const uint32_t* inst, uint32_t wordCount, Visit&& visit) {
    auto word = [&](uint32_t index) {
        if (index < wordCount) visit(index);
    };
    switch (Op(opcodeOf(inst[0]))) {
    case Op::OpLoopMerge: word(1); word(2); break;
    case Op::OpSelectionMerge: word(1); break;
    case Op::OpBranch: word(1); break;
    case Op::OpBranchConditional: word(2); word(3); break;
    case Op::OpSwitch:
        for (uint32_t index = 2; index < wordCount; index += 2) word(index);
        break;
    default: break;
    }
}

} // namespace Prism::spirv
