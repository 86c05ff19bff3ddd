#include "prism/shaders/spirv_specializer.hpp"

#include <cstdio>
#include <cstring>
#include <limits>

namespace Prism {

using namespace spirv;

namespace {

constexpr uint32_t Removed = 0xFFFFFFFFu;

enum class State : uint32_t { Unresolved = 0, Constant = 1, Variable = 2 };

struct Resolution {
    State state = State::Unresolved;
    uint32_t value = 0;
};

// The working state of one call, per thread; the vectors keep their capacity between calls.
struct Scratch {
    std::vector<Resolution> resolutions;
    std::vector<uint32_t> labelReferences;
    std::vector<uint32_t> useCounts;
    std::vector<uint32_t> labelStack;
    std::vector<uint32_t> operandStack;
    std::vector<uint32_t> releaseStack;
    std::vector<uint32_t> conditionStack;
};
thread_local Scratch scratch;

class Specializer {
public:
    Specializer(const SpirvShader& shader, uint32_t* out) : shader(shader), out(out) {}

    bool patchConstants(const SpirvSpecConstant* constants, uint32_t count);
    bool resolveAll();
    void removeOrphanDecorations();
    bool trimAllPhis();
    size_t pack(bool optimize);

private:
    const SpirvShader& shader;
    uint32_t* out;

    uint32_t* words(uint32_t instruction) const { return out + shader.instructions[instruction].wordIndex; }
    bool isRemoved(uint32_t instruction) const { return *words(instruction) == Removed; }
    uint16_t opcode(uint32_t instruction) const { return opcodeOf(*words(instruction)); }
    // The original extent: rewrites never grow an instruction, so this covers its words.
    uint32_t extent(uint32_t instruction) const { return shader.instructionWordCount(instruction); }
    void remove(uint32_t instruction) {
        std::fill_n(words(instruction), extent(instruction), Removed);
    }
    Resolution& resolution(uint32_t id) { return scratch.resolutions[id]; }
    uint32_t definitionOf(uint32_t id) const { return id < shader.bound() ? shader.results[id] : None; }

    bool resolveInstruction(uint32_t instruction);
    Resolution fold(uint32_t instruction, const uint32_t* inst);
    Resolution absorb(const uint32_t* inst);
    void resolveBranch(uint32_t instruction);
    void resolveSwitch(uint32_t instruction);
    void dropLabelReference(uint32_t label);
    void releaseUses(std::vector<uint32_t>& stack);
    bool trimPhi(uint32_t phi);
};

bool Specializer::patchConstants(const SpirvSpecConstant* constants, uint32_t count) {
    for (uint32_t c = 0; c < count; c++) {
        const SpirvSpecConstant& constant = constants[c];
        if (constant.specId >= shader.specializations.size()) continue;
        const SpirvShader::Specialization& entry = shader.specializations[constant.specId];
        if (entry.constantInstruction == None) continue;
        uint32_t* inst = words(entry.constantInstruction);
        if (opcodeOf(inst[0]) != uint16_t(Op::OpSpecConstant)) {
            std::fprintf(stderr, "Optimization error. Can't patch opCode %u.\n", opcodeOf(inst[0]));
            return false;
        }
        const uint32_t wordCount = wordCountOf(inst[0]);
        if (wordCount < 4) {
            std::fprintf(stderr, "Optimization error. Specialization constant has less words than expected.\n");
            return false;
        }
        if (constant.values.size() != wordCount - 3) {
            std::fprintf(stderr,
                         "Optimization error. Value count for specialization constant %u differs from the expected "
                         "size.\n",
                         constant.specId);
            return false;
        }
        inst[0] = makeFirstWord(Op::OpConstant, wordCount);
        std::copy(constant.values.begin(), constant.values.end(), inst + 3);
        remove(entry.decorationInstruction);
    }
    return true;
}

bool Specializer::resolveAll() {
    for (uint32_t instruction : shader.instructionOrder) {
        if (!isRemoved(instruction) && !resolveInstruction(instruction)) return false;
    }
    return true;
}

bool Specializer::resolveInstruction(uint32_t instruction) {
    const uint32_t* inst = words(instruction);
    const uint16_t op = opcodeOf(inst[0]);
    const ResultInfo info = resultInfo(op);
    if (op == uint16_t(Op::OpPhi)) {
        if (!trimPhi(instruction)) return false;
        inst = words(instruction);
        const uint32_t count = wordCountOf(inst[0]);
        Resolution result{State::Variable, 0};
        for (uint32_t word = 3; word < count; word += 2) {
            const Resolution value = resolution(inst[word]);
            if (value.state == State::Unresolved) {
                std::fprintf(stderr, "Error in resolution of the operations. Operand %u was not solved.\n", inst[word]);
                return false;
            }
            if (value.state == State::Variable) {
                result = {State::Variable, 0};
                break;
            }
            if (count == 5) result = value;
        }
        resolution(inst[info.resultWord]) = result;
        return true;
    }

    if (info.resultWord != 0) {
        bool variable = false;
        bool unresolved = false;
        uint32_t missing = 0;
        forEachIdOperand(inst, wordCountOf(inst[0]), [&](uint32_t word) {
            if (variable || unresolved) return;
            const State state = resolution(inst[word]).state;
            if (state == State::Unresolved) {
                unresolved = true;
                missing = inst[word];
            } else if (state == State::Variable) {
                variable = true;
            }
        });
        if (unresolved) {
            std::fprintf(stderr, "Error in resolution of the operations. Operand %u was not solved.\n", missing);
            return false;
        }
        resolution(inst[info.resultWord]) = variable ? absorb(inst) : fold(instruction, inst);
        return true;
    }

    if (op == uint16_t(Op::OpBranchConditional) && resolution(inst[1]).state == State::Constant) {
        resolveBranch(instruction);
    } else if (op == uint16_t(Op::OpSwitch) && resolution(inst[1]).state == State::Constant) {
        resolveSwitch(instruction);
    }
    return true;
}

// A logical and with one operand false is false, a logical or with one operand true is true,
// whatever the other operand is: shaders test specialisation constants together with values
// known only when they run. Anything else with a variable operand stays variable.
Resolution Specializer::absorb(const uint32_t* inst) {
    const Op op = Op(opcodeOf(inst[0]));
    if ((op == Op::OpLogicalAnd || op == Op::OpLogicalOr) && wordCountOf(inst[0]) == 5) {
        const uint32_t absorbing = op == Op::OpLogicalAnd ? 0 : 1;
        for (uint32_t word : {3u, 4u}) {
            const Resolution operand = resolution(inst[word]);
            if (operand.state == State::Constant && (operand.value != 0 ? 1u : 0u) == absorbing) {
                return {State::Constant, absorbing};
            }
        }
    }
    return {State::Variable, 0};
}

// The value of an instruction whose operands are all constants.
Resolution Specializer::fold(uint32_t instruction, const uint32_t* inst) {
    auto constant = [](uint32_t value) { return Resolution{State::Constant, value}; };
    auto boolean = [](bool value) { return Resolution{State::Constant, value ? 1u : 0u}; };
    const Resolution variable{State::Variable, 0};
    const uint32_t count = wordCountOf(inst[0]);
    // Words 3 and 4 are the operands of the folded opcodes; elsewhere they may be literals.
    auto operand = [&](uint32_t word) {
        return word < count && inst[word] < shader.bound() ? resolution(inst[word]).value : 0;
    };
    const uint32_t a = operand(3);
    const uint32_t b = operand(4);
    const auto sa = int32_t(a);
    const auto sb = int32_t(b);

    switch (Op(opcodeOf(inst[0]))) {
    case Op::OpConstantTrue: return constant(1);
    case Op::OpConstantFalse: return constant(0);
    case Op::OpConstant: {
        const uint32_t type = definitionOf(inst[1]);
        const bool int32 = type != None && opcode(type) == uint16_t(Op::OpTypeInt) && extent(type) >= 3 &&
                           words(type)[2] == 32;
        return int32 && count >= 4 ? constant(inst[3]) : variable;
    }
    case Op::OpBitcast: return constant(a);
    case Op::OpIAdd: return constant(a + b);
    case Op::OpISub: return constant(a - b);
    case Op::OpIMul: return constant(a * b);
    // A division that would trap (by zero, or the most negative value by -1) is left to the GPU.
    case Op::OpUDiv: return b == 0 ? variable : constant(a / b);
    case Op::OpSDiv:
        if (sb == 0 || (sa == std::numeric_limits<int32_t>::min() && sb == -1)) return variable;
        return constant(uint32_t(sa / sb));
    case Op::OpLogicalEqual: return boolean((a != 0) == (b != 0));
    case Op::OpLogicalNotEqual: return boolean((a != 0) != (b != 0));
    case Op::OpLogicalOr: return boolean(a != 0 || b != 0);
    case Op::OpLogicalAnd: return boolean(a != 0 && b != 0);
    case Op::OpLogicalNot: return boolean(a == 0);
    case Op::OpSelect: return count > 5 ? resolution(a != 0 ? inst[4] : inst[5]) : variable;
    case Op::OpIEqual: return boolean(a == b);
    case Op::OpINotEqual: return boolean(a != b);
    case Op::OpUGreaterThan: return boolean(a > b);
    case Op::OpUGreaterThanEqual: return boolean(a >= b);
    case Op::OpULessThan: return boolean(a < b);
    case Op::OpULessThanEqual: return boolean(a <= b);
    case Op::OpSGreaterThan: return boolean(sa > sb);
    case Op::OpSGreaterThanEqual: return boolean(sa >= sb);
    case Op::OpSLessThan: return boolean(sa < sb);
    case Op::OpSLessThanEqual: return boolean(sa <= sb);
    case Op::OpShiftRightLogical: return constant(a >> (b & 31));
    case Op::OpShiftRightArithmetic: return constant(uint32_t(sa >> (b & 31)));
    case Op::OpShiftLeftLogical: return constant(a << (b & 31));
    case Op::OpBitwiseOr: return constant(a | b);
    case Op::OpBitwiseXor: return constant(a ^ b);
    case Op::OpBitwiseAnd: return constant(a & b);
    case Op::OpNot: return constant(~a);
    default: (void)instruction; return variable;
    }
}

void Specializer::resolveBranch(uint32_t instruction) {
    uint32_t* inst = words(instruction);
    const uint32_t condition = inst[1];
    const bool taken = resolution(condition).value != 0;
    const uint32_t target = taken ? inst[2] : inst[3];
    dropLabelReference(taken ? inst[3] : inst[2]);

    uint32_t* branch = inst;
    uint32_t branchExtent = extent(instruction);
    if (instruction > 0) {
        uint32_t* previous = words(instruction - 1);
        if (previous + 3 == inst && previous[0] == makeFirstWord(Op::OpSelectionMerge, 3)) {
            dropLabelReference(previous[1]);
            std::fill_n(inst, extent(instruction), Removed);
            branch = previous;
            branchExtent = 3;
        }
    }
    // Only a malformed graph can make the dropped blocks take this one with them; then there is
    // no branch left to rewrite.
    if (!isRemoved(instruction) || branch != inst) {
        std::fill_n(branch, branchExtent, Removed);
        branch[0] = makeFirstWord(Op::OpBranch, 2);
        branch[1] = target;
    }

    scratch.conditionStack.clear();
    scratch.conditionStack.push_back(condition);
    releaseUses(scratch.conditionStack);
}

void Specializer::resolveSwitch(uint32_t instruction) {
    uint32_t* inst = words(instruction);
    const uint32_t selector = inst[1];
    const uint32_t value = resolution(selector).value;
    const uint32_t count = wordCountOf(inst[0]);
    uint32_t chosen = None;
    for (uint32_t word = 3; word + 1 < count; word += 2) {
        if (inst[word] == value) {
            chosen = inst[word + 1];
        } else {
            dropLabelReference(inst[word + 1]);
        }
    }
    if (chosen == None) {
        chosen = inst[2];
    } else {
        dropLabelReference(inst[2]);
    }
    std::fill_n(inst, extent(instruction), Removed);
    inst[0] = makeFirstWord(Op::OpSwitch, 3);
    inst[1] = shader.switchSelectorConstant;
    inst[2] = chosen;
    scratch.useCounts[shader.results[shader.switchSelectorConstant]]++;

    scratch.conditionStack.clear();
    scratch.conditionStack.push_back(selector);
    releaseUses(scratch.conditionStack);
}

void Specializer::dropLabelReference(uint32_t label) {
    std::vector<uint32_t>& labels = scratch.labelStack;
    std::vector<uint32_t>& operands = scratch.operandStack;
    labels.clear();
    operands.clear();
    labels.push_back(label);
    const auto instructionCount = uint32_t(shader.instructions.size());
    while (!labels.empty()) {
        const uint32_t labelInstruction = definitionOf(labels.back());
        labels.pop_back();
        if (labelInstruction == None || scratch.labelReferences[labelInstruction] == 0) continue;
        if (--scratch.labelReferences[labelInstruction] != 0) continue;

        // The block became unreachable: remove it up to and including its terminator.
        for (uint32_t instruction = labelInstruction; instruction < instructionCount; instruction++) {
            if (isRemoved(instruction)) continue;
            const uint32_t* inst = words(instruction);
            const uint16_t op = opcodeOf(inst[0]);
            const uint32_t count = wordCountOf(inst[0]);
            forEachLabelOperand(inst, count, [&](uint32_t word) { labels.push_back(inst[word]); });
            forEachIdOperand(inst, count, [&](uint32_t word) { operands.push_back(inst[word]); });
            remove(instruction);
            if (isBlockTerminator(op)) break;
        }
    }
    releaseUses(operands);
}

void Specializer::releaseUses(std::vector<uint32_t>& stack) {
    while (!stack.empty()) {
        const uint32_t instruction = definitionOf(stack.back());
        stack.pop_back();
        if (instruction == None || isRemoved(instruction)) continue;
        if (scratch.useCounts[instruction] == 0 || --scratch.useCounts[instruction] != 0) continue;
        const uint32_t* inst = words(instruction);
        forEachIdOperand(inst, wordCountOf(inst[0]), [&](uint32_t word) { stack.push_back(inst[word]); });
        remove(instruction);
    }
}

bool Specializer::trimPhi(uint32_t phi) {
    // The phi's own block: the nearest label before it, looking back no further than the
    // module's second instruction.
    uint32_t block = None;
    for (uint32_t instruction = phi; instruction >= 1; instruction--) {
        if (!isRemoved(instruction) && opcode(instruction) == uint16_t(Op::OpLabel)) {
            block = words(instruction)[1];
            break;
        }
    }
    if (block == None) {
        std::fprintf(stderr, "Unable to find a label before OpPhi.\n");
        return false;
    }

    const auto instructionCount = uint32_t(shader.instructions.size());
    // Whether the block of `parent` still ends in a branch to the phi's block.
    auto stillBranchesHere = [&](uint32_t parent) {
        const uint32_t label = definitionOf(parent);
        if (label == None || isRemoved(label)) return false;
        for (uint32_t instruction = label + 1; instruction < instructionCount; instruction++) {
            if (isRemoved(instruction)) continue;
            const uint32_t* inst = words(instruction);
            const uint16_t op = opcodeOf(inst[0]);
            if (!isBlockTerminator(op)) continue;
            bool names = false;
            if (op == uint16_t(Op::OpBranch) || op == uint16_t(Op::OpBranchConditional) ||
                op == uint16_t(Op::OpSwitch)) {
                forEachLabelOperand(inst, wordCountOf(inst[0]), [&](uint32_t word) {
                    names = names || inst[word] == block;
                });
            }
            return names;
        }
        return false;
    };

    uint32_t* inst = words(phi);
    const uint32_t count = wordCountOf(inst[0]);
    std::vector<uint32_t>& released = scratch.releaseStack;
    released.clear();
    uint32_t kept = 3;
    for (uint32_t word = 3; word + 1 < count; word += 2) {
        if (stillBranchesHere(inst[word + 1])) {
            inst[kept] = inst[word];
            inst[kept + 1] = inst[word + 1];
            kept += 2;
        } else {
            released.push_back(inst[word]);
        }
    }
    std::fill(inst + kept, inst + count, Removed);
    inst[0] = makeFirstWord(Op::OpPhi, kept);
    releaseUses(released);
    return true;
}

void Specializer::removeOrphanDecorations() {
    for (uint32_t decoration : shader.decorations) {
        if (isRemoved(decoration)) continue;
        const uint32_t target = definitionOf(words(decoration)[1]);
        if (target != None && isRemoved(target)) remove(decoration);
    }
}

bool Specializer::trimAllPhis() {
    for (uint32_t phi : shader.phis) {
        if (!isRemoved(phi) && !trimPhi(phi)) return false;
    }
    return true;
}

size_t Specializer::pack(bool optimize) {
    size_t position = HeaderWords;
    for (uint32_t instruction = 0; instruction < uint32_t(shader.instructions.size()); instruction++) {
        const uint32_t* inst = words(instruction);
        if (inst[0] == Removed) continue;
        const uint32_t count = wordCountOf(inst[0]);
        if (count == 0) continue;
        const auto op = Op(opcodeOf(inst[0]));
        if (optimize && (op == Op::OpSource || op == Op::OpName || op == Op::OpMemberName)) continue;
        // Moving down within the same buffer: the source never lies before the destination.
        std::memmove(out + position, inst, count * sizeof(uint32_t));
        position += count;
    }
    return position;
}

} // namespace

bool specializeSpirv(const SpirvShader& shader, const SpirvSpecConstant* constants, uint32_t constantCount,
                     std::vector<uint8_t>& output, bool optimize) {
    scratch.resolutions.assign(shader.bound(), Resolution{});
    scratch.labelReferences.assign(shader.inDegrees.begin(), shader.inDegrees.end());
    scratch.useCounts.assign(shader.outDegrees.begin(), shader.outDegrees.end());
    output.resize(shader.wordCount * sizeof(uint32_t));
    std::memcpy(output.data(), shader.words, output.size());
    auto* out = reinterpret_cast<uint32_t*>(output.data());

    Specializer specializer(shader, out);
    if (!specializer.patchConstants(constants, constantCount)) return false;
    if (optimize) {
        if (!specializer.resolveAll()) return false;
        specializer.removeOrphanDecorations();
    }
    if (!specializer.trimAllPhis()) return false;
    output.resize(specializer.pack(optimize) * sizeof(uint32_t));
    return true;
}

} // namespace Prism
