#pragma once
// The code mod's symbol file ("mod_syms.bin") and code binary ("mod_binary.bin") read into one
// TranslationContext. This is the only reader of the format; the runtime's import listing at
// mod opening is a view of its result.
//
// The symbol file is little-endian, every integer an unsigned 32-bit value:
//   header (52 bytes): "N64ZSYMS", version 1, counts of sections, dependencies, imports,
//     dependency events, replacements, exports, callbacks, events and hooks, string data size
//   string data (names are (start, size) pairs into it, not terminated)
//   sections: 28-byte header (flags, binary offset, vram, size, bss size, function count F,
//     relocation count R), F 8-byte function records, R 16-byte relocation records
//   dependencies (12), imports (12), dependency events (12), replacements (16), exports (12),
//   callbacks (8), events (8), hooks (16); the file ends exactly after the last hook.
//
// Symbol files come with mods and are untrusted: every count, offset, name and index is checked
// before use, and the first failure ends the read with one line on standard output.
#include <cstdint>
#include <span>
#include <unordered_map>

#include "N64Zarnik/translation_context.hpp"

namespace N64Zarnik {

enum class ModSymbolsError {
    ok = 0,
    bad_magic = 1,
    bad_version = 2,
    corrupt = 3,
    function_outside_binary = 4,
};

// ROM address of each of the game's own code sections -> that section's index.
using GameSectionLookup = std::unordered_map<uint32_t, uint16_t>;

// Fills `context` from both files. On any failure the context is left empty.
ModSymbolsError read_mod_symbol_file(std::span<const uint8_t> symbols, std::span<const uint8_t> binary,
                                     const GameSectionLookup& game_sections, TranslationContext& context);

// The same checks and tables without the code binary: functions keep no words. For readers
// that only need the link tables (the import names at mod opening).
ModSymbolsError read_mod_symbol_tables(std::span<const uint8_t> symbols, const GameSectionLookup& game_sections,
                                       TranslationContext& context);

} // namespace N64Zarnik
