#pragma once
// The import tables of a code mod's symbol file ("mod_syms.bin"): the mods it depends on and
// the functions it imports from them. Opening reads only these, so that the mod context can
// name an import (the fatal handler does, for a call into a missing optional dependency)
// before and without translating the mod's code.
//
// A view of the translator's symbol file reader (N64Zarnik/symbol_file.hpp), which checks the
// whole file: a file the loader would refuse lists nothing here either.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarnik::mods {

struct ModImportSymbol {
    std::string name;
    uint32_t dependency_index = 0;  // into ModSymbolImports::dependencies
};

struct ModSymbolImports {
    std::vector<std::string> dependencies;  // mod ids; a repeated id is listed once
    std::vector<ModImportSymbol> imports;
};

// Empty when the file is not a well-formed version 1 symbol file.
std::optional<ModSymbolImports> read_mod_symbol_imports(const std::vector<uint8_t>& bytes);

} // namespace zarnik::mods
