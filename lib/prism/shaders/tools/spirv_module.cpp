// The editable module of the fix-up tool and the source scan that finds the attributes glslang
// drops.
#include <regex>

#include "prism/shaders/spirv_shader.hpp"
#include "spirv_fixups.hpp"

namespace Prism::spirvtool {

bool Module::read(const std::vector<uint32_t>& words) {
    SpirvShader shader;
    if (!shader.parseWords(words.data(), words.size() * 4)) {
        return false;
    }
    std::copy(words.begin(), words.begin() + 5, header);
    instructions.clear();
    for (uint32_t index = 0; index < uint32_t(shader.instructions.size()); index++) {
        const uint32_t* begin = shader.instructionWords(index);
        instructions.emplace_back(begin, begin + shader.instructionWordCount(index));
    }
    return true;
}

std::vector<uint32_t> Module::write() const {
    std::vector<uint32_t> words(header, header + 5);
    for (const std::vector<uint32_t>& instruction : instructions) {
        words.insert(words.end(), instruction.begin(), instruction.end());
    }
    return words;
}

namespace {

// The last identifier of a declaration, before its register binding, array brackets or end.
std::string declaredName(const std::string& declaration) {
    const size_t end = declaration.find_first_of(":;,)[=");
    const std::string head = declaration.substr(0, end);
    static const std::regex identifier(R"(([A-Za-z_][A-Za-z0-9_]*)\s*$)");
    std::smatch match;
    return std::regex_search(head, match, identifier) ? match[1].str() : std::string();
}

void collectAttributed(const std::string& source, const std::regex& attribute, std::vector<std::string>& names) {
    for (auto it = std::sregex_iterator(source.begin(), source.end(), attribute); it != std::sregex_iterator();
         ++it) {
        // The declaration runs from the attribute to the end of the statement or parameter;
        // further attributes in between are skipped.
        std::string rest = source.substr(size_t(it->position() + it->length()));
        static const std::regex more(R"(^\s*\[\[[^\]]*\]\])");
        std::smatch skip;
        while (std::regex_search(rest, skip, more)) {
            rest = rest.substr(size_t(skip.length()));
        }
        const std::string name = declaredName(rest);
        if (!name.empty()) {
            names.push_back(name);
        }
    }
}

} // namespace

SourceAttributes scanSourceAttributes(const std::string& source) {
    SourceAttributes attributes;
    static const std::regex imageFormat(R"(\[\[\s*vk\s*::\s*image_format\s*\(\s*"unknown"\s*\)\s*\]\])");
    static const std::regex secondIndex(R"(\[\[\s*vk\s*::\s*index\s*\(\s*1\s*\)\s*\]\])");
    static const std::regex unsized(R"(([A-Za-z_][A-Za-z0-9_]*)\s*\[\s*\]\s*[:;])");
    collectAttributed(source, imageFormat, attributes.unknownFormatImages);
    collectAttributed(source, secondIndex, attributes.secondBlendOutputs);
    for (auto it = std::sregex_iterator(source.begin(), source.end(), unsized); it != std::sregex_iterator(); ++it) {
        attributes.unsizedArrays.push_back((*it)[1].str());
    }
    return attributes;
}

} // namespace Prism::spirvtool
