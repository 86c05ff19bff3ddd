#include "spirv_fixups.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "prism/shaders/spirv_opcodes.hpp"

namespace Prism::spirvtool {

using namespace spirv;
using Instruction = std::vector<uint32_t>;

namespace {

uint16_t opOf(const Instruction& inst) { return opcodeOf(inst[0]); }

uint32_t resultOf(const Instruction& inst) {
    const ResultInfo info = resultInfo(opOf(inst));
    return info.resultWord != 0 && info.resultWord < inst.size() ? inst[info.resultWord] : None;
}

// Instruction index per result ID.
std::vector<uint32_t> definitions(const Module& module) {
    std::vector<uint32_t> defs(module.header[3], None);
    for (uint32_t index = 0; index < uint32_t(module.instructions.size()); index++) {
        const uint32_t id = resultOf(module.instructions[index]);
        if (id < defs.size()) defs[id] = index;
    }
    return defs;
}

// Calls visit(word) for each word that names an ID: exactly by the operand layout for the
// opcodes the analysis knows, and every word after the result otherwise (which may include a
// literal; callers only use this to find uses).
template <class Visit>
void forEachUse(const Instruction& inst, Visit&& visit) {
    const uint16_t op = opOf(inst);
    if (isSupported(op)) {
        const ResultInfo info = resultInfo(op);
        if (info.typeWord != 0) visit(uint32_t(info.typeWord));
        forEachIdOperand(inst.data(), uint32_t(inst.size()), visit);
        forEachLabelOperand(inst.data(), uint32_t(inst.size()), visit);
        if (op == uint16_t(Op::OpPhi)) {
            for (uint32_t word = 4; word < inst.size(); word += 2) visit(word);
        }
        return;
    }
    // A specialisation-constant operation: its type, then the operation's own opcode (a literal
    // that must not be mistaken for an ID), then its operands.
    if (op == uint16_t(Op::OpSpecConstantOp)) {
        if (inst.size() > 1) visit(1u);
        for (uint32_t word = 4; word < inst.size(); word++) visit(word);
        return;
    }
    const ResultInfo info = resultInfo(op);
    for (uint32_t word = 1; word < inst.size(); word++) {
        if (word != info.resultWord) visit(word);
    }
}

std::string stringAt(const Instruction& inst, size_t word) {
    std::string text;
    for (; word < inst.size(); word++) {
        for (int shift = 0; shift < 32; shift += 8) {
            const char c = char((inst[word] >> shift) & 0xFF);
            if (c == 0) return text;
            text.push_back(c);
        }
    }
    return text;
}

Instruction makeString(Op op, std::initializer_list<uint32_t> before, const std::string& text) {
    Instruction inst{0};
    inst.insert(inst.end(), before);
    const size_t words = text.size() / 4 + 1;
    const size_t start = inst.size();
    inst.resize(start + words, 0);
    std::memcpy(inst.data() + start, text.data(), text.size());
    inst[0] = makeFirstWord(op, uint32_t(inst.size()));
    return inst;
}

Instruction make(Op op, std::initializer_list<uint32_t> operands) {
    Instruction inst{makeFirstWord(op, uint32_t(operands.size() + 1))};
    inst.insert(inst.end(), operands);
    return inst;
}

bool isPreambleOpcode(uint16_t op) {
    switch (Op(op)) {
    case Op::OpCapability: case Op::OpExtension: case Op::OpExtInstImport: case Op::OpMemoryModel:
    case Op::OpEntryPoint: case Op::OpExecutionMode: case Op::OpExecutionModeId: case Op::OpString:
    case Op::OpSource: case Op::OpSourceExtension: case Op::OpSourceContinued: case Op::OpName:
    case Op::OpMemberName: case Op::OpModuleProcessed: case Op::OpDecorate: case Op::OpMemberDecorate:
    case Op::OpDecorateId: case Op::OpDecorationGroup: case Op::OpGroupDecorate: case Op::OpGroupMemberDecorate:
    case Op::OpDecorateString: case Op::OpMemberDecorateString: case Op::OpLine: case Op::OpNoLine: return true;
    default: return false;
    }
}

// Position after the last instruction of the given opcodes among the module's leading ones.
size_t positionAfterLast(const Module& module, std::initializer_list<Op> ops) {
    size_t position = 0;
    for (size_t index = 0; index < module.instructions.size(); index++) {
        const uint16_t op = opOf(module.instructions[index]);
        if (!isPreambleOpcode(op)) break;
        if (std::find(ops.begin(), ops.end(), Op(op)) != ops.end()) position = index + 1;
    }
    return position;
}

void addCapability(Module& module, spv::Capability capability) {
    for (const Instruction& inst : module.instructions) {
        if (opOf(inst) == uint16_t(Op::OpCapability) && inst.size() > 1 && inst[1] == uint32_t(capability)) return;
    }
    const size_t at = positionAfterLast(module, {Op::OpCapability});
    module.instructions.insert(module.instructions.begin() + long(at), make(Op::OpCapability, {uint32_t(capability)}));
}

void addExtension(Module& module, const std::string& name) {
    for (const Instruction& inst : module.instructions) {
        if (opOf(inst) == uint16_t(Op::OpExtension) && stringAt(inst, 1) == name) return;
    }
    const size_t at = positionAfterLast(module, {Op::OpCapability, Op::OpExtension});
    module.instructions.insert(module.instructions.begin() + long(at), makeString(Op::OpExtension, {}, name));
}

void addDecoration(Module& module, Instruction decoration) {
    size_t at = positionAfterLast(module, {Op::OpDecorate, Op::OpMemberDecorate, Op::OpDecorateId,
                                           Op::OpDecorationGroup, Op::OpGroupDecorate, Op::OpGroupMemberDecorate,
                                           Op::OpDecorateString, Op::OpMemberDecorateString});
    if (at == 0) {
        at = positionAfterLast(module, {Op::OpCapability, Op::OpExtension, Op::OpExtInstImport, Op::OpMemoryModel,
                                        Op::OpEntryPoint, Op::OpExecutionMode, Op::OpExecutionModeId, Op::OpString,
                                        Op::OpSource, Op::OpSourceExtension, Op::OpSourceContinued, Op::OpName,
                                        Op::OpMemberName, Op::OpModuleProcessed});
    }
    module.instructions.insert(module.instructions.begin() + long(at), std::move(decoration));
}

// Global variables whose OpName is `name` or ends in ".name" (entry-point members).
std::vector<uint32_t> variablesNamed(const Module& module, const std::string& name) {
    std::vector<uint32_t> ids;
    const std::vector<uint32_t> defs = definitions(module);
    for (const Instruction& inst : module.instructions) {
        if (opOf(inst) != uint16_t(Op::OpName) || inst.size() < 3) continue;
        const std::string given = stringAt(inst, 2);
        const bool matches = given == name || (given.size() > name.size() + 1 &&
                                               given.compare(given.size() - name.size(), name.size(), name) == 0 &&
                                               given[given.size() - name.size() - 1] == '.');
        if (matches && inst[1] < defs.size() && defs[inst[1]] != None &&
            opOf(module.instructions[defs[inst[1]]]) == uint16_t(Op::OpVariable)) {
            ids.push_back(inst[1]);
        }
    }
    return ids;
}

// Finds a declaration equal to `wanted` apart from its result ID, or inserts `wanted` with a new
// result ID at `at`; returns the result ID. Either way the declaration ends up before `at`, which
// advances past it: a found one that lies later is moved up (its operands are all declared
// before `at`, as `wanted`'s are), since non-aggregate types must not be declared twice.
uint32_t findOrInsert(Module& module, Instruction wanted, uint32_t resultWord, size_t& at) {
    for (size_t index = 0; index < module.instructions.size(); index++) {
        const Instruction& inst = module.instructions[index];
        if (inst.size() != wanted.size() || inst[0] != wanted[0]) continue;
        bool same = true;
        for (size_t word = 1; word < inst.size() && same; word++) {
            same = word == resultWord || inst[word] == wanted[word];
        }
        if (!same) continue;
        const uint32_t id = inst[resultWord];
        if (index >= at) {
            Instruction found = std::move(module.instructions[index]);
            module.instructions.erase(module.instructions.begin() + long(index));
            module.instructions.insert(module.instructions.begin() + long(at), std::move(found));
            at++;
        }
        return id;
    }
    const uint32_t id = module.newId();
    wanted[resultWord] = id;
    module.instructions.insert(module.instructions.begin() + long(at), std::move(wanted));
    at++;
    return id;
}

uint32_t indexOfId(const Module& module, uint32_t id) {
    if (id == None) return None;
    const std::vector<uint32_t> defs = definitions(module);
    return id < defs.size() ? defs[id] : None;
}

} // namespace

bool markNonUniformIndices(Module& module) {
    uint32_t marker = None;
    for (const Instruction& inst : module.instructions) {
        if (opOf(inst) == uint16_t(Op::OpDecorate) && inst.size() >= 4 &&
            inst[2] == uint32_t(spv::Decoration::SpecId) && inst[3] == NonUniformMarkerSpecId) {
            marker = inst[1];
        }
    }
    if (marker == None) {
        return true;
    }

    // The marker is added to the index (`index + marker`): the sum becomes a copy of the index,
    // and the marker itself goes.
    std::vector<bool> nonUniform(module.header[3], false);
    std::vector<Instruction> kept;
    for (Instruction& inst : module.instructions) {
        const uint16_t op = opOf(inst);
        if ((op == uint16_t(Op::OpDecorate) || op == uint16_t(Op::OpName)) && inst.size() > 1 && inst[1] == marker) {
            continue;
        }
        if (resultOf(inst) == marker) {
            continue;
        }
        if (op == uint16_t(Op::OpIAdd) && inst.size() == 5 && (inst[3] == marker || inst[4] == marker)) {
            const uint32_t index = inst[3] == marker ? inst[4] : inst[3];
            inst = make(Op::OpCopyObject, {inst[1], inst[2], index});
            nonUniform[inst[2]] = true;
        } else {
            bool uses = false;
            forEachUse(inst, [&](uint32_t word) { uses = uses || inst[word] == marker; });
            if (uses) {
                std::fprintf(stderr, "NonUniformResourceIndex is only supported on a variable index (%s uses it).\n",
                             opcodeName(op));
                return false;
            }
        }
        kept.push_back(std::move(inst));
    }
    module.instructions = std::move(kept);

    // The property follows the index into the descriptor it selects: arithmetic on the index,
    // the access chain, the loaded descriptor and the sampled image made from it.
    const std::vector<uint32_t> defs = definitions(module);
    auto marked = [&](uint32_t id) { return id < nonUniform.size() && nonUniform[id]; };
    std::vector<uint32_t> arrayBases;
    for (bool changed = true; changed;) {
        changed = false;
        for (const Instruction& inst : module.instructions) {
            const uint32_t result = resultOf(inst);
            if (result == None || marked(result)) continue;
            const auto op = Op(opOf(inst));
            bool follows = false;
            switch (op) {
            case Op::OpAccessChain:
                for (size_t word = 4; word < inst.size(); word++) follows = follows || marked(inst[word]);
                if (follows) arrayBases.push_back(inst[3]);
                break;
            case Op::OpLoad: case Op::OpSampledImage: case Op::OpImage:
                follows = inst.size() > 3 && marked(inst[3]);
                break;
            case Op::OpCopyObject: case Op::OpBitcast: case Op::OpIAdd: case Op::OpISub: case Op::OpIMul:
            case Op::OpUDiv: case Op::OpSDiv: case Op::OpUMod: case Op::OpSMod: case Op::OpShiftLeftLogical:
            case Op::OpShiftRightLogical: case Op::OpShiftRightArithmetic: case Op::OpBitwiseAnd:
            case Op::OpBitwiseOr: case Op::OpBitwiseXor: case Op::OpUConvert: case Op::OpSConvert:
                for (size_t word = 3; word < inst.size(); word++) follows = follows || marked(inst[word]);
                break;
            default: break;
            }
            if (follows) {
                nonUniform[result] = true;
                changed = true;
            }
        }
    }

    // The capability follows from what the chain selects from: an array of descriptors.
    std::vector<spv::Capability> capabilities{spv::Capability::ShaderNonUniform};
    for (uint32_t base : arrayBases) {
        const uint32_t variable = base < defs.size() ? defs[base] : None;
        if (variable == None) continue;
        const uint32_t pointer = indexOfId(module, module.instructions[variable][1]);
        if (pointer == None || opOf(module.instructions[pointer]) != uint16_t(Op::OpTypePointer)) continue;
        const uint32_t storage = module.instructions[pointer][2];
        const uint32_t array = indexOfId(module, module.instructions[pointer][3]);
        if (array == None) continue;
        const uint16_t arrayOp = opOf(module.instructions[array]);
        if (arrayOp != uint16_t(Op::OpTypeArray) && arrayOp != uint16_t(Op::OpTypeRuntimeArray)) continue;
        const uint32_t element = indexOfId(module, module.instructions[array][2]);
        if (element == None) continue;
        const Instruction& type = module.instructions[element];
        switch (Op(opOf(type))) {
        case Op::OpTypeImage: {
            const bool buffer = type[3] == uint32_t(spv::Dim::Buffer);
            const bool storageImage = type[7] == 2;
            capabilities.push_back(buffer ? (storageImage ? spv::Capability::StorageTexelBufferArrayNonUniformIndexing
                                                         : spv::Capability::UniformTexelBufferArrayNonUniformIndexing)
                                         : (storageImage ? spv::Capability::StorageImageArrayNonUniformIndexing
                                                         : spv::Capability::SampledImageArrayNonUniformIndexing));
            break;
        }
        case Op::OpTypeSampler:
        case Op::OpTypeSampledImage:
            capabilities.push_back(spv::Capability::SampledImageArrayNonUniformIndexing);
            break;
        case Op::OpTypeStruct:
            capabilities.push_back(storage == uint32_t(spv::StorageClass::Uniform)
                                      ? spv::Capability::UniformBufferArrayNonUniformIndexing
                                      : spv::Capability::StorageBufferArrayNonUniformIndexing);
            break;
        default: break;
        }
    }
    addExtension(module, "SPV_EXT_descriptor_indexing");
    for (spv::Capability capability : capabilities) addCapability(module, capability);
    for (uint32_t id = 0; id < uint32_t(nonUniform.size()); id++) {
        if (nonUniform[id]) addDecoration(module, make(Op::OpDecorate, {id, uint32_t(spv::Decoration::NonUniform)}));
    }
    return true;
}

bool makeSpecConstantOpsLocal(Module& module) {
    std::vector<bool> isSpecOp(module.header[3], false);
    uint32_t firstFunction = None;
    for (const Instruction& inst : module.instructions) {
        if (opOf(inst) == uint16_t(Op::OpSpecConstantOp)) isSpecOp[inst[2]] = true;
        if (opOf(inst) == uint16_t(Op::OpFunction) && firstFunction == None) firstFunction = inst[2];
    }
    if (std::find(isSpecOp.begin(), isSpecOp.end(), true) == isSpecOp.end()) {
        return true;
    }

    // The function (by result ID) that uses each expression. A use outside functions (an array
    // length, a composite constant) would keep it global, which the specialiser cannot take.
    std::vector<uint32_t> usedIn(module.header[3], None);
    uint32_t function = None;
    for (const Instruction& inst : module.instructions) {
        const uint16_t op = opOf(inst);
        if (op == uint16_t(Op::OpFunction)) function = inst[2];
        if (op == uint16_t(Op::OpName) || op == uint16_t(Op::OpDecorate) || op == uint16_t(Op::OpSpecConstantOp)) {
            continue;
        }
        bool failed = false;
        forEachUse(inst, [&](uint32_t word) {
            const uint32_t id = inst[word];
            if (failed || id >= isSpecOp.size() || !isSpecOp[id]) return;
            if (function == None) {
                std::fprintf(stderr, "The specialisation-constant expression %%%u is used outside a function (%s).\n",
                             id, opcodeName(op));
                failed = true;
            } else if (usedIn[id] != None && usedIn[id] != function) {
                std::fprintf(stderr, "The specialisation-constant expression %%%u is used by two functions.\n", id);
                failed = true;
            } else {
                usedIn[id] = function;
            }
        });
        if (failed) return false;
        if (op == uint16_t(Op::OpFunctionEnd)) function = None;
    }
    // An expression that only feeds another goes where that one goes; definitions come before
    // uses, so walking backwards sees every user before its operands. One used by nothing goes
    // to the first function.
    for (size_t index = module.instructions.size(); index-- > 0;) {
        const Instruction& inst = module.instructions[index];
        if (opOf(inst) != uint16_t(Op::OpSpecConstantOp)) continue;
        if (usedIn[inst[2]] == None) usedIn[inst[2]] = firstFunction;
        for (size_t word = 4; word < inst.size(); word++) {
            const uint32_t id = inst[word];
            if (id < isSpecOp.size() && isSpecOp[id] && usedIn[id] == None) usedIn[id] = usedIn[inst[2]];
        }
    }

    // Each expression becomes the plain instruction it computes, in module order, at the top of
    // its function's first block (after the block's variables).
    std::vector<std::pair<uint32_t, Instruction>> moved;
    std::vector<Instruction> kept;
    for (Instruction& inst : module.instructions) {
        if (opOf(inst) == uint16_t(Op::OpSpecConstantOp)) {
            Instruction local{makeFirstWord(Op(inst[3]), uint32_t(inst.size() - 1)), inst[1], inst[2]};
            local.insert(local.end(), inst.begin() + 4, inst.end());
            moved.emplace_back(usedIn[inst[2]], std::move(local));
        } else {
            kept.push_back(std::move(inst));
        }
    }
    module.instructions = std::move(kept);
    for (size_t index = 0; index < module.instructions.size(); index++) {
        if (opOf(module.instructions[index]) != uint16_t(Op::OpFunction)) continue;
        const uint32_t functionId = module.instructions[index][2];
        size_t at = index + 1;
        while (at < module.instructions.size() && opOf(module.instructions[at]) != uint16_t(Op::OpLabel)) at++;
        at++;
        while (at < module.instructions.size() && opOf(module.instructions[at]) == uint16_t(Op::OpVariable)) at++;
        for (auto& [owner, local] : moved) {
            if (owner != functionId) continue;
            module.instructions.insert(module.instructions.begin() + long(at), std::move(local));
            at++;
        }
    }
    return true;
}

namespace {

// Gives `variable` a new pointee made by `retype` from its current one and retypes the access
// chains and loads that reach through it. New types are declared right after the old pointee,
// where everything they refer to is already defined and from where they precede every user of
// the old one (equal existing types are reused). `retype` receives the old pointee's instruction
// and the insert position and returns the new pointee's ID, or None to leave the variable alone.
template <class Retype>
bool replacePointee(Module& module, uint32_t variableId, Retype&& retype) {
    const uint32_t pointer = indexOfId(module, module.instructions[indexOfId(module, variableId)][1]);
    const uint32_t storage = module.instructions[pointer][2];
    const uint32_t oldPointee = module.instructions[pointer][3];
    size_t at = indexOfId(module, oldPointee) + 1;
    const uint32_t newPointee = retype(Instruction(module.instructions[at - 1]), at);
    if (newPointee == None) {
        return false;
    }
    const uint32_t newPointer =
        findOrInsert(module, make(Op::OpTypePointer, {0, storage, newPointee}), 1, at);
    module.instructions[indexOfId(module, variableId)][1] = newPointer;

    // An array's element type stays the same, so only loads of the whole variable and chains
    // into a changed element need new types: both are found through their base.
    const Instruction newPointeeInst = module.instructions[indexOfId(module, newPointee)];
    const bool isArray = opOf(newPointeeInst) == uint16_t(Op::OpTypeArray);
    uint32_t elementPointer = None;
    for (size_t index = 0; index < module.instructions.size(); index++) {
        Instruction& inst = module.instructions[index];
        if (opOf(inst) == uint16_t(Op::OpLoad) && inst.size() > 3 && inst[3] == variableId) {
            inst[1] = newPointee;
        } else if (opOf(inst) == uint16_t(Op::OpAccessChain) && inst.size() > 4 && inst[3] == variableId && isArray) {
            const uint32_t chained = indexOfId(module, inst[1]);
            const uint32_t oldElement = module.instructions[chained][3];
            if (oldElement == newPointeeInst[2]) continue;  // the element type is unchanged
            if (elementPointer == None) {
                size_t typeAt = indexOfId(module, newPointeeInst[2]) + 1;
                const size_t before = module.instructions.size();
                elementPointer = findOrInsert(module, make(Op::OpTypePointer, {0, storage, newPointeeInst[2]}), 1,
                                              typeAt);
                index += module.instructions.size() - before;  // chains lie after the variable
            }
            Instruction& chain = module.instructions[index];
            chain[1] = elementPointer;
            const uint32_t chainId = chain[2];
            for (Instruction& user : module.instructions) {
                if (opOf(user) == uint16_t(Op::OpLoad) && user.size() > 3 && user[3] == chainId) {
                    user[1] = newPointeeInst[2];
                }
            }
        }
    }
    return true;
}

bool usesLoadedImage(const Module& module, uint32_t variableId, Op imageOp) {
    std::vector<bool> loaded(module.header[3], false);
    loaded[variableId] = true;
    for (const Instruction& inst : module.instructions) {
        const auto op = Op(opOf(inst));
        if ((op == Op::OpLoad || op == Op::OpAccessChain) && inst.size() > 3 && loaded[inst[3]]) loaded[inst[2]] = true;
        if (op == imageOp && inst.size() > 1 && loaded[inst[op == Op::OpImageWrite ? 1 : 3]]) return true;
    }
    return false;
}

} // namespace

bool clearImageFormats(Module& module, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        for (uint32_t variable : variablesNamed(module, name)) {
            // The image type may sit inside an array of images.
            const bool changed = replacePointee(module, variable, [&](const Instruction& pointee, size_t& at) {
                Instruction image = pointee;
                Instruction array;
                if (opOf(pointee) == uint16_t(Op::OpTypeArray)) {
                    array = pointee;
                    image = module.instructions[indexOfId(module, pointee[2])];
                }
                if (opOf(image) != uint16_t(Op::OpTypeImage) || image.size() < 9) {
                    std::fprintf(stderr, "%s has an image format attribute but is no image.\n", name.c_str());
                    return None;
                }
                image[8] = uint32_t(spv::ImageFormat::Unknown);
                const uint32_t imageId = findOrInsert(module, image, 1, at);
                if (array.empty()) return imageId;
                array[2] = imageId;
                return findOrInsert(module, array, 1, at);
            });
            if (!changed) return false;
            if (usesLoadedImage(module, variable, Op::OpImageRead)) {
                addCapability(module, spv::Capability::StorageImageReadWithoutFormat);
            }
            if (usesLoadedImage(module, variable, Op::OpImageWrite)) {
                addCapability(module, spv::Capability::StorageImageWriteWithoutFormat);
            }
        }
    }
    return true;
}

bool setSecondBlendOutputs(Module& module, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        for (uint32_t variable : variablesNamed(module, name)) {
            const Instruction& var = module.instructions[indexOfId(module, variable)];
            if (var[3] != uint32_t(spv::StorageClass::Output)) continue;
            bool located = false;
            for (Instruction& inst : module.instructions) {
                if (opOf(inst) == uint16_t(Op::OpDecorate) && inst.size() == 4 && inst[1] == variable &&
                    inst[2] == uint32_t(spv::Decoration::Location)) {
                    inst[3] = 0;
                    located = true;
                }
            }
            if (!located) {
                std::fprintf(stderr, "%s has a blend index attribute but no location.\n", name.c_str());
                return false;
            }
            addDecoration(module, make(Op::OpDecorate, {variable, uint32_t(spv::Decoration::Index), 1}));
        }
    }
    return true;
}

bool sizeUnsizedArrays(Module& module, const std::vector<std::string>& names) {
    bool sized = false;
    for (const std::string& name : names) {
        for (uint32_t variable : variablesNamed(module, name)) {
            const bool changed = replacePointee(module, variable, [&](const Instruction& pointee, size_t& at) {
                const uint16_t op = opOf(pointee);
                if (op != uint16_t(Op::OpTypeArray) && op != uint16_t(Op::OpTypeRuntimeArray)) {
                    std::fprintf(stderr, "%s is declared unsized but is no array.\n", name.c_str());
                    return None;
                }
                const uint32_t uintType = findOrInsert(module, make(Op::OpTypeInt, {0, 32, 0}), 1, at);
                const uint32_t length = findOrInsert(module, make(Op::OpConstant, {uintType, 0, UnsizedArrayLength}),
                                                     2, at);
                return findOrInsert(module, make(Op::OpTypeArray, {0, pointee[2], length}), 1, at);
            });
            if (!changed) return false;
            sized = true;
        }
    }
    if (!sized) {
        return true;
    }
    // Runtime arrays of descriptors need their capability; once none is left it goes.
    const std::vector<uint32_t> defs = definitions(module);
    for (const Instruction& inst : module.instructions) {
        if (opOf(inst) != uint16_t(Op::OpVariable)) continue;
        const uint32_t pointer = defs[inst[1]];
        const uint32_t pointee = defs[module.instructions[pointer][3]];
        if (opOf(module.instructions[pointee]) == uint16_t(Op::OpTypeRuntimeArray) &&
            inst[3] == uint32_t(spv::StorageClass::UniformConstant)) {
            return true;
        }
    }
    std::erase_if(module.instructions, [](const Instruction& inst) {
        return opOf(inst) == uint16_t(Op::OpCapability) && inst[1] == uint32_t(spv::Capability::RuntimeDescriptorArray);
    });
    return true;
}

} // namespace Prism::spirvtool
