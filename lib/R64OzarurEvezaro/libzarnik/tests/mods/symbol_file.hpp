#pragma once
// A small code-mod symbol file ("mod_syms.bin") for tests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/symbol_file_writer.hpp"

namespace zarnik::mods::test {

// One section (one function, one relocation), the given dependencies and imports (name,
// dependency index), and one export of the function.
struct SymbolFile {
    std::vector<std::string> dependencies;
    std::vector<std::pair<std::string, uint32_t>> imports;
    uint32_t version = 1;

    std::vector<uint8_t> bytes() const {
        testsupport::SymbolFileWriter file;
        file.version = version;
        file.sections.push_back({0, 0, 0x8000'0000u, 16, 0, {{0, 8}}, {{4, 4, 0, testsupport::SymbolFileWriter::local(0)}}});
        file.dependencies = dependencies;
        file.imports = imports;
        file.exports = {{0, ""}};
        return file.bytes();
    }
};

} // namespace zarnik::mods::test
