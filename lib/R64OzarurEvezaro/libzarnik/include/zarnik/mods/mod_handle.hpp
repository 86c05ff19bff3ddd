#pragma once
// One opened mod. Opening builds it from the mod's files and manifest and moves it into the
// registry, whose vector of records gives every mod its index; loading fills its code side.
// Movable, not copyable; destroying it closes the mod's files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "zarnik/mods/mod_manifest.hpp"
#include "zarnik/mods/mod_symbols.hpp"
#include "zarnikui/config/config.hpp"

namespace zarnik::mods {

struct ModHandle : ModManifest {
    // Options from the manifest's schema; shared, so that a configuration handed to the
    // settings screen stays valid when the mods are closed and opened again.
    std::shared_ptr<config::Config> config = std::make_shared<config::Config>();
    // The import tables of "mod_syms.bin", read when the mod opens so that an import can be
    // named (a call into a missing optional dependency) before and without translation.
    ModSymbolImports code_imports;
    std::vector<uint32_t> section_load_addresses;  // filled by loading
    std::vector<std::size_t> content_types;        // registry content types the mod carries
    // "thumb.dds" or "thumb.png" inside the mod, empty for none: the picture itself stays on
    // disk until it is shown.
    std::string thumbnail_file;
    std::unordered_map<std::string, std::size_t> exported_functions;  // filled by loading
    std::unordered_map<std::string, std::size_t> events_by_name;      // filled by loading
    std::vector<std::size_t> game_indices;  // registry games the mod runs on
    // Every content type may be switched while the game runs; loading clears it for mods
    // that take part in dependencies.
    bool runtime_toggleable = true;
};

} // namespace zarnik::mods
