#pragma once
// A small code-mod symbol file ("mod_syms.bin") for tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zarnik::mods::test {

// Builds a symbol file: one section (one function, one relocation), the given dependencies and
// imports (name, dependency index), and one export record after them that the reader skips.
struct SymbolFile {
    std::vector<std::string> dependencies;
    std::vector<std::pair<std::string, uint32_t>> imports;
    uint32_t version = 1;

    std::vector<uint8_t> bytes() const {
        std::string strings;
        auto name = [&](const std::string& text) {
            uint32_t start = uint32_t(strings.size());
            strings += text;
            return std::pair{start, uint32_t(text.size())};
        };
        std::vector<uint32_t> body = {0, 0, 0x80000000, 16, 0, 1, 1, /*function*/ 0, 8,
                                      /*relocation*/ 4, 4, 0, 0x80000000};
        for (const std::string& dependency : dependencies) {
            auto [start, size] = name(dependency);
            body.insert(body.end(), {0, start, size});
        }
        for (const auto& [import, dependency] : imports) {
            auto [start, size] = name(import);
            body.insert(body.end(), {start, size, dependency});
        }
        body.insert(body.end(), {0, 0, 0});
        strings.resize((strings.size() + 3) & ~std::size_t(3));
        std::vector<uint32_t> header = {version, 1, uint32_t(dependencies.size()), uint32_t(imports.size()), 0, 0, 1, 0,
                                        0, 0, uint32_t(strings.size())};
        std::vector<uint8_t> out(8);
        std::memcpy(out.data(), "N64ZSYMS", 8);
        auto put = [&](uint32_t word) {
            for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(word >> shift));
        };
        for (uint32_t word : header) put(word);
        out.insert(out.end(), strings.begin(), strings.end());
        for (uint32_t word : body) put(word);
        return out;
    }
};

} // namespace zarnik::mods::test
