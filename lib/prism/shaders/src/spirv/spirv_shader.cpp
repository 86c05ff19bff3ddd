#include "prism/shaders/spirv_shader.hpp"

#include <algorithm>
#include <cstdio>

namespace Prism {

using namespace spirv;

namespace {

constexpr uint32_t MaxVersion = 0x10600;
// The SPIR-V specification's universal limit on the ID bound. A larger bound (or SpecId) would
// only size tables to gigabytes before the module is found wrong.
constexpr uint32_t MaxIdBound = 0x3FFFFF;

} // namespace

void SpirvShader::clear() {
    words = nullptr;
    wordCount = 0;
    instructions.clear();
    userLinks.clear();
    results.clear();
    specializations.clear();
    decorations.clear();
    phis.clear();
    inDegrees.clear();
    outDegrees.clear();
    instructionOrder.clear();
    switchSelectorConstant = None;
}

bool SpirvShader::parse(const void* data, size_t byteCount) {
    clear();
    return parseWords(data, byteCount) && processInstructions() && sortInstructions();
}

bool SpirvShader::parseWords(const void* data, size_t byteCount) {
    words = static_cast<const uint32_t*>(data);
    wordCount = byteCount / 4;
    if (byteCount < HeaderWords * 4) {
        std::fprintf(stderr, "Not enough words in SPIR-V.\n");
        return false;
    }
    if (words[0] != Magic) {
        std::fprintf(stderr, "Invalid SPIR-V Magic Number on header.\n");
        return false;
    }
    if (words[1] > MaxVersion) {
        std::fprintf(stderr, "SPIR-V Version is too new for the library. Max version for the library is 0x%X.\n",
                     MaxVersion);
        return false;
    }
    const uint32_t idBound = words[3];
    if (idBound > MaxIdBound) {
        std::fprintf(stderr, "SPIR-V Parsing error. ID bound %u is above the limit of %u.\n", idBound, MaxIdBound);
        return false;
    }
    instructions.reserve(idBound);
    userLinks.reserve(idBound);
    results.assign(idBound, None);

    size_t position = HeaderWords;
    while (position < wordCount) {
        const uint32_t instructionWordCount = spirv::wordCountOf(words[position]);
        // A zero count would never advance; a count past the end would read beyond the module.
        if (instructionWordCount == 0 || position + instructionWordCount > wordCount) {
            std::fprintf(stderr, "SPIR-V Parsing error. Invalid word count %u at word %zu.\n", instructionWordCount,
                         position);
            return false;
        }
        const uint16_t op = opcodeOf(words[position]);
        const ResultInfo info = resultInfo(op);
        const auto index = uint32_t(instructions.size());
        if (info.resultWord != 0) {
            if (info.resultWord >= instructionWordCount) {
                std::fprintf(stderr, "SPIR-V Parsing error. %s at word %zu has no result.\n", opcodeName(op),
                             position);
                return false;
            }
            const uint32_t id = words[position + info.resultWord];
            if (id >= idBound) {
                std::fprintf(stderr, "SPIR-V Parsing error. Invalid Result ID: %u.\n", id);
                return false;
            }
            results[id] = index;
        }
        if (op == uint16_t(Op::OpDecorate) || op == uint16_t(Op::OpMemberDecorate)) {
            decorations.push_back(index);
        } else if (op == uint16_t(Op::OpPhi)) {
            phis.push_back(index);
        }
        instructions.push_back({uint32_t(position), None});
        position += instructionWordCount;
    }
    return true;
}

void SpirvShader::addEdge(uint32_t from, uint32_t to) {
    userLinks.push_back({to, instructions[from].userHead});
    instructions[from].userHead = uint32_t(userLinks.size() - 1);
}

bool SpirvShader::processInstructions() {
    const uint32_t idBound = bound();
    bool hasSwitch = false;
    // Checks an ID and returns its defining instruction, or None after printing the message.
    auto definition = [&](uint32_t id, const char* invalidMessage) {
        if (id >= idBound) {
            std::fprintf(stderr, invalidMessage, id);
            return None;
        }
        if (results[id] == None) {
            std::fprintf(stderr, "SPIR-V Parsing error. Result %u is not valid.\n", id);
        }
        return results[id];
    };

    for (uint32_t index = 0; index < uint32_t(instructions.size()); index++) {
        const uint32_t* inst = instructionWords(index);
        const uint32_t count = instructionWordCount(index);
        const uint16_t op = opcodeOf(inst[0]);
        if (!isSupported(op)) {
            std::fprintf(stderr, "%s is not supported yet.\n", opcodeName(op));
            return false;
        }

        const ResultInfo info = resultInfo(op);
        if (info.typeWord != 0) {
            const uint32_t type = definition(inst[info.typeWord], "SPIR-V Parsing error. Invalid Type ID: %u.\n");
            if (type == None) {
                return false;
            }
            addEdge(type, index);
            if (op == uint16_t(Op::OpConstant) && switchSelectorConstant == None &&
                opcode(type) == uint16_t(Op::OpTypeInt)) {
                switchSelectorConstant = inst[info.resultWord];
            }
        }

        bool valid = true;
        forEachIdOperand(inst, count, [&](uint32_t word) {
            if (!valid) return;
            const uint32_t operand = definition(inst[word], "SPIR-V Parsing error. Invalid Operand ID: %u.\n");
            if (operand == None) {
                valid = false;
                return;
            }
            addEdge(operand, index);
        });
        if (!valid) {
            return false;
        }

        switch (Op(op)) {
        case Op::OpPhi:
            for (uint32_t word = 4; word < count; word += 2) {
                const uint32_t parent = definition(inst[word], "SPIR-V Parsing error. Invalid Parent ID: %u.\n");
                if (parent == None) {
                    return false;
                }
                addEdge(parent, index);
            }
            break;
        case Op::OpSwitch:
            hasSwitch = true;
            [[fallthrough]];
        case Op::OpLoopMerge:
        case Op::OpSelectionMerge:
        case Op::OpBranch:
        case Op::OpBranchConditional:
            forEachLabelOperand(inst, count, [&](uint32_t word) {
                if (!valid) return;
                const uint32_t label = definition(inst[word], "SPIR-V Parsing error. Invalid Operand ID: %u.\n");
                if (label == None) {
                    valid = false;
                    return;
                }
                addEdge(index, label);
            });
            if (!valid) {
                return false;
            }
            break;
        case Op::OpDecorate:
            if (count >= 3 && inst[2] == uint32_t(spv::Decoration::SpecId)) {
                if (count < 4) {
                    std::fprintf(stderr, "SPIR-V Parsing error. SpecId decoration without a value.\n");
                    return false;
                }
                const uint32_t target = definition(inst[1], "SPIR-V Parsing error. Invalid Operand ID: %u.\n");
                if (target == None) {
                    return false;
                }
                const uint32_t specId = inst[3];
                if (specId > MaxIdBound) {
                    std::fprintf(stderr, "SPIR-V Parsing error. SpecId %u is above the limit of %u.\n", specId,
                                 MaxIdBound);
                    return false;
                }
                if (specId >= specializations.size()) {
                    specializations.resize(specId + 1);
                }
                specializations[specId] = {target, index};
            }
            break;
        default: break;
        }
    }

    if (hasSwitch && switchSelectorConstant == None) {
        std::fprintf(stderr, "Unable to find an OpConstantInt to use as replacement for switches. Adding this "
                             "instruction automatically is not supported yet.\n");
        return false;
    }
    return true;
}

bool SpirvShader::sortInstructions() {
    const auto count = uint32_t(instructions.size());
    inDegrees.assign(count, 0);
    outDegrees.assign(count, 0);
    for (uint32_t index = 0; index < count; index++) {
        for (uint32_t link = instructions[index].userHead; link != None; link = userLinks[link].next) {
            outDegrees[index]++;
            inDegrees[userLinks[link].user]++;
        }
    }

    // Kahn's algorithm with a stack.
    std::vector<uint32_t> remaining = inDegrees;
    std::vector<uint32_t> stack;
    std::vector<uint32_t> provisional;
    provisional.reserve(count);
    for (uint32_t index = 0; index < count; index++) {
        if (remaining[index] == 0) stack.push_back(index);
    }
    while (!stack.empty()) {
        const uint32_t index = stack.back();
        stack.pop_back();
        provisional.push_back(index);
        for (uint32_t link = instructions[index].userHead; link != None; link = userLinks[link].next) {
            const uint32_t user = userLinks[link].user;
            if (--remaining[user] == 0) stack.push_back(user);
        }
    }
    if (provisional.size() < count) {
        std::fprintf(stderr, "Sorting shader failed, possibly due to a cyclic dependency in the instruction graph "
                             "(possibly from loop operations).\n");
        return false;
    }

    // Depth: the longest path from a source.
    std::vector<uint32_t> depths(count, 0);
    uint32_t maxDepth = 0;
    for (uint32_t index : provisional) {
        for (uint32_t link = instructions[index].userHead; link != None; link = userLinks[link].next) {
            uint32_t& depth = depths[userLinks[link].user];
            depth = std::max(depth, depths[index] + 1);
            maxDepth = std::max(maxDepth, depth);
        }
    }

    // Ascending by (depth, index): a counting sort over the depths keeps index order within one.
    std::vector<uint32_t> starts(size_t(maxDepth) + 2, 0);
    for (uint32_t index = 0; index < count; index++) starts[depths[index] + 1]++;
    for (size_t depth = 1; depth < starts.size(); depth++) starts[depth] += starts[depth - 1];
    instructionOrder.assign(count, 0);
    for (uint32_t index = 0; index < count; index++) instructionOrder[starts[depths[index]]++] = index;
    return true;
}

} // namespace Prism
