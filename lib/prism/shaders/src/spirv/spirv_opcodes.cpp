#define SPV_ENABLE_UTILITY_CODE
#include "prism/shaders/spirv_opcodes.hpp"

#include <array>

namespace Prism::spirv {

namespace {

// Every supported opcode lies below this; the tables are indexed by opcode.
constexpr uint32_t TableSize = 512;

struct OpcodeTables {
    std::array<OperandLayout, TableSize> layouts{};
    std::array<bool, TableSize> hasLayout{};
    std::array<bool, TableSize> supported{};
};

constexpr OpcodeTables buildTables() {
    OpcodeTables t;
    auto layout = [&](Op op, uint8_t first, uint8_t count, uint8_t stride = 1,
                      uint8_t literal = OperandLayout::NoLiteral, bool string = false) {
        t.layouts[uint32_t(op)] = {first, count, stride, literal, string};
        t.hasLayout[uint32_t(op)] = true;
    };
    auto range = [&](Op first, Op last, uint8_t firstWord, uint8_t count) {
        for (uint32_t op = uint32_t(first); op <= uint32_t(last); op++) {
            t.layouts[op] = {firstWord, count, 1, OperandLayout::NoLiteral, false};
            t.hasLayout[op] = true;
        }
    };
    constexpr uint8_t All = OperandLayout::AllOperands;

    layout(Op::OpExtInst, 3, All, 1, 1);
    layout(Op::OpEntryPoint, 2, All, 1, 1, true);
    for (Op op : {Op::OpExecutionMode, Op::OpDecorate, Op::OpMemberDecorate, Op::OpBranchConditional, Op::OpSwitch,
                  Op::OpReturnValue}) {
        layout(op, 1, 1);
    }
    for (Op op : {Op::OpTypeVector, Op::OpTypeImage, Op::OpTypeSampledImage, Op::OpTypeRuntimeArray}) {
        layout(op, 2, 1);
    }
    layout(Op::OpTypeArray, 2, 2);
    layout(Op::OpTypeStruct, 2, All);
    layout(Op::OpTypeFunction, 2, All);
    for (Op op : {Op::OpTypePointer, Op::OpLoad, Op::OpCompositeExtract, Op::OpCopyObject, Op::OpTranspose,
                  Op::OpImage, Op::OpImageQueryLevels, Op::OpConvertFToU, Op::OpConvertFToS, Op::OpConvertSToF,
                  Op::OpConvertUToF, Op::OpBitcast, Op::OpSNegate, Op::OpFNegate, Op::OpAny, Op::OpAll,
                  Op::OpLogicalNot, Op::OpNot, Op::OpBitReverse, Op::OpBitCount, Op::OpDPdx, Op::OpDPdy,
                  Op::OpFwidth, Op::OpCopyLogical}) {
        layout(op, 3, 1);
    }
    for (Op op : {Op::OpConstantComposite, Op::OpFunctionCall, Op::OpAccessChain, Op::OpCompositeConstruct}) {
        layout(op, 3, All);
    }
    layout(Op::OpFunction, 4, 1);
    layout(Op::OpVariable, 4, 1);
    layout(Op::OpStore, 1, 2);
    for (Op op : {Op::OpVectorShuffle, Op::OpCompositeInsert, Op::OpSampledImage, Op::OpImageQuerySizeLod}) {
        layout(op, 3, 2);
    }
    range(Op::OpIAdd, Op::OpSMulExtended, 3, 2);
    range(Op::OpLogicalEqual, Op::OpLogicalAnd, 3, 2);
    range(Op::OpIEqual, Op::OpFUnordGreaterThanEqual, 3, 2);
    range(Op::OpShiftRightLogical, Op::OpBitwiseAnd, 3, 2);
    for (Op op : {Op::OpImageSampleImplicitLod, Op::OpImageSampleExplicitLod, Op::OpImageSampleProjImplicitLod,
                  Op::OpImageSampleProjExplicitLod, Op::OpImageFetch, Op::OpImageRead}) {
        layout(op, 3, All, 1, 2);
    }
    for (Op op : {Op::OpImageSampleDrefImplicitLod, Op::OpImageSampleDrefExplicitLod,
                  Op::OpImageSampleProjDrefImplicitLod, Op::OpImageSampleProjDrefExplicitLod, Op::OpImageGather,
                  Op::OpImageDrefGather}) {
        layout(op, 3, All, 1, 3);
    }
    layout(Op::OpImageWrite, 1, All, 1, 3);
    layout(Op::OpSelect, 3, 3);
    layout(Op::OpBitFieldSExtract, 3, 3);
    layout(Op::OpBitFieldUExtract, 3, 3);
    layout(Op::OpBitFieldInsert, 3, 4);
    layout(Op::OpPhi, 3, All, 2);

    auto support = [&](Op first, Op last) {
        for (uint32_t op = uint32_t(first); op <= uint32_t(last); op++) t.supported[op] = true;
    };
    for (Op op : {Op::OpUndef, Op::OpSource, Op::OpName, Op::OpMemberName, Op::OpExtension, Op::OpExtInstImport,
                  Op::OpExtInst, Op::OpMemoryModel, Op::OpEntryPoint, Op::OpExecutionMode, Op::OpCapability,
                  Op::OpTypeVoid, Op::OpTypeBool, Op::OpTypeInt, Op::OpTypeFloat, Op::OpTypeVector,
                  Op::OpTypeMatrix, Op::OpTypeImage, Op::OpTypeSampler, Op::OpTypeSampledImage, Op::OpTypeArray,
                  Op::OpTypeRuntimeArray, Op::OpTypeStruct, Op::OpTypePointer, Op::OpTypeFunction,
                  Op::OpConstantTrue, Op::OpConstantFalse, Op::OpConstant, Op::OpConstantComposite,
                  Op::OpConstantNull, Op::OpSpecConstant, Op::OpFunction, Op::OpFunctionParameter,
                  Op::OpFunctionEnd, Op::OpFunctionCall, Op::OpVariable, Op::OpLoad, Op::OpStore, Op::OpAccessChain,
                  Op::OpDecorate, Op::OpMemberDecorate, Op::OpVectorShuffle, Op::OpCompositeConstruct,
                  Op::OpCompositeExtract, Op::OpCompositeInsert, Op::OpCopyObject, Op::OpTranspose,
                  Op::OpSampledImage, Op::OpImageFetch, Op::OpImageGather, Op::OpImageDrefGather, Op::OpImageRead,
                  Op::OpImageWrite, Op::OpImage, Op::OpImageQuerySizeLod, Op::OpImageQueryLevels,
                  Op::OpConvertFToU, Op::OpConvertFToS, Op::OpConvertSToF, Op::OpConvertUToF, Op::OpBitcast,
                  Op::OpSNegate, Op::OpFNegate, Op::OpAny, Op::OpAll, Op::OpDPdx, Op::OpDPdy, Op::OpFwidth,
                  Op::OpPhi, Op::OpLoopMerge, Op::OpSelectionMerge, Op::OpLabel, Op::OpBranch,
                  Op::OpBranchConditional, Op::OpSwitch, Op::OpKill, Op::OpReturn, Op::OpReturnValue,
                  Op::OpUnreachable, Op::OpCopyLogical}) {
        t.supported[uint32_t(op)] = true;
    }
    support(Op::OpImageSampleImplicitLod, Op::OpImageSampleProjDrefExplicitLod);
    support(Op::OpIAdd, Op::OpSMulExtended);
    support(Op::OpLogicalEqual, Op::OpFUnordGreaterThanEqual);
    support(Op::OpShiftRightLogical, Op::OpBitCount);
    return t;
}

constexpr OpcodeTables tables = buildTables();

struct OpcodeName {
    uint16_t opcode;
    const char* name;
};
// Generated from the SPIR-V headers at configure time, in the headers' order.
constexpr OpcodeName opcodeNames[] = {
#include "spirv_opcode_names.inc"
};

} // namespace

ResultInfo resultInfo(uint16_t opcode) {
    bool hasResult = false;
    bool hasType = false;
    spv::HasResultAndType(Op(opcode), &hasResult, &hasType);
    if (!hasResult) {
        return {};
    }
    return hasType ? ResultInfo{1, 2} : ResultInfo{0, 1};
}

bool operandLayout(uint16_t opcode, OperandLayout& layout) {
    if (opcode >= TableSize || !tables.hasLayout[opcode]) {
        return false;
    }
    layout = tables.layouts[opcode];
    return true;
}

bool isSupported(uint16_t opcode) { return opcode < TableSize && tables.supported[opcode]; }

bool isBlockTerminator(uint16_t opcode) {
    switch (Op(opcode)) {
    case Op::OpBranch:
    case Op::OpBranchConditional:
    case Op::OpSwitch:
    case Op::OpKill:
    case Op::OpReturn:
    case Op::OpReturnValue:
    case Op::OpUnreachable: return true;
    default: return false;
    }
}

const char* opcodeName(uint16_t opcode) {
    for (const OpcodeName& entry : opcodeNames) {
        if (entry.opcode == opcode) {
            return entry.name;
        }
    }
    return "Unknown";
}

} // namespace Prism::spirv
