#pragma once
// The import tables of a code mod's symbol file ("mod_syms.bin"): the mods it depends on and
// the functions it imports from them. Opening reads only these, so that the mod context can
// name an import (the fatal handler does, for a call into a missing optional dependency)
// before and without translating the mod's code.
//
// The file is little-endian, every integer an unsigned 32-bit value:
//   header (52 bytes): "N64ZSYMS", version 1, counts of sections, dependencies, imports,
//     dependency events, replacements, exports, callbacks, events, hooks, string data size
//   string data; then sections (28-byte header + 8 bytes per function + 16 per relocation),
//   dependencies (12 bytes: unused, name start, name size), imports (12 bytes: name start,
//   name size, dependency index), and the remaining tables, which are not read here.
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

// Empty when the file is not a version 1 symbol file or its tables run past its end.
std::optional<ModSymbolImports> read_mod_symbol_imports(const std::vector<uint8_t>& bytes);

} // namespace zarnik::mods
