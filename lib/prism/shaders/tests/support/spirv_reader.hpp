#pragma once
// Questions tests ask of a SPIR-V module: instructions by opcode, IDs by debug name,
// decorations of an ID, and validation by SPIRV-Tools (the library behind spirv-val).
#include <cstdint>
#include <string>
#include <vector>

#include <spirv-tools/libspirv.hpp>

#include "prism/shaders/spirv_shader.hpp"

namespace Prism::test {

using Words = std::vector<uint32_t>;

struct SpirvReader {
    std::vector<Words> instructions;

    SpirvReader(const void* data, size_t bytes) {
        SpirvShader shader;
        if (!shader.parseWords(data, bytes)) return;
        for (uint32_t index = 0; index < uint32_t(shader.instructions.size()); index++) {
            const uint32_t* begin = shader.instructionWords(index);
            instructions.emplace_back(begin, begin + shader.instructionWordCount(index));
        }
    }
    explicit SpirvReader(const Words& words) : SpirvReader(words.data(), words.size() * 4) {}

    static spv::Op op(const Words& inst) { return spv::Op(inst[0] & 0xFFFF); }

    std::vector<Words> withOpcode(spv::Op wanted) const {
        std::vector<Words> found;
        for (const Words& inst : instructions) {
            if (op(inst) == wanted) found.push_back(inst);
        }
        return found;
    }

    static std::string text(const Words& inst, size_t word) {
        std::string result;
        for (; word < inst.size(); word++) {
            for (int shift = 0; shift < 32; shift += 8) {
                const char c = char((inst[word] >> shift) & 0xFF);
                if (c == 0) return result;
                result.push_back(c);
            }
        }
        return result;
    }

    // The ID whose OpName is `name`, or 0.
    uint32_t idNamed(const std::string& name) const {
        for (const Words& inst : withOpcode(spv::Op::OpName)) {
            if (text(inst, 2) == name) return inst[1];
        }
        return 0;
    }

    const Words* definition(uint32_t id) const {
        for (const Words& inst : instructions) {
            const spirv::ResultInfo info = spirv::resultInfo(uint16_t(op(inst)));
            if (info.resultWord != 0 && inst[info.resultWord] == id) return &inst;
        }
        return nullptr;
    }

    // The decorations of `id` as {decoration, literals...}.
    std::vector<Words> decorations(uint32_t id) const {
        std::vector<Words> found;
        for (const Words& inst : withOpcode(spv::Op::OpDecorate)) {
            if (inst[1] == id) found.emplace_back(inst.begin() + 2, inst.end());
        }
        return found;
    }
    bool decorated(uint32_t id, spv::Decoration decoration) const {
        for (const Words& d : decorations(id)) {
            if (d[0] == uint32_t(decoration)) return true;
        }
        return false;
    }

    bool hasCapability(spv::Capability capability) const {
        for (const Words& inst : withOpcode(spv::Op::OpCapability)) {
            if (inst[1] == uint32_t(capability)) return true;
        }
        return false;
    }
};

// Validates for Vulkan 1.0 as spirv-val does; the messages go to `log`.
inline bool validSpirv(const uint32_t* words, size_t bytes, std::string* log = nullptr) {
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_0);
    tools.SetMessageConsumer([log](spv_message_level_t, const char*, const spv_position_t&, const char* message) {
        if (log != nullptr) *log += std::string(message) + "\n";
    });
    return tools.Validate(words, bytes / 4);
}

} // namespace Prism::test
