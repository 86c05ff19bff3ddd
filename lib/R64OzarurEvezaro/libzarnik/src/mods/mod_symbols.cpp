#include "zarnik/mods/mod_symbols.hpp"

#include "N64Zarnik/symbol_file.hpp"
#include "zarnik/sections.hpp"

namespace zarnik::mods {

std::optional<ModSymbolImports> read_mod_symbol_imports(const std::vector<uint8_t>& bytes) {
    N64Zarnik::TranslationContext context;
    if (N64Zarnik::read_mod_symbol_tables(bytes, sections_by_rom(), context) != N64Zarnik::ModSymbolsError::ok) {
        return std::nullopt;
    }
    ModSymbolImports result;
    result.dependencies = std::move(context.dependencies);
    for (N64Zarnik::ImportSymbol& symbol : context.import_symbols) {
        result.imports.push_back({std::move(symbol.name), uint32_t(symbol.dependency_index)});
    }
    return result;
}

} // namespace zarnik::mods
