#pragma once
// One mod's code as the translator sees it: its sections with their relocations, its
// functions with their instruction words, and the link tables (dependencies, imports, events,
// exports, callbacks, replacements, hooks). Records refer to each other by index only.
//
// The symbol file reader (symbol_file.hpp) fills a context once per code mod; the translator,
// the code handles and the linker then only read it. Nothing in it points outside itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace N64Zarnik {

// Target sections that are not sections: another mod's import, and one of this mod's events.
inline constexpr uint16_t import_section = 0xFFFD;
inline constexpr uint16_t event_section = 0xFFFC;
// Target section indices at or above this are special values, not sections.
inline constexpr uint16_t first_special_section = 65500;

// Relocation types kept from the MIPS ELF numbering.
namespace reloc {
inline constexpr uint8_t none = 0;
inline constexpr uint8_t mips_32 = 2;
inline constexpr uint8_t mips_26 = 4;
inline constexpr uint8_t mips_hi16 = 5;
inline constexpr uint8_t mips_lo16 = 6;
} // namespace reloc

struct Relocation {
    uint32_t address = 0;         // vram of the relocated word
    uint32_t target_offset = 0;   // within the target section; 0 for import and event targets
    uint32_t symbol_index = 0;    // import or event index for such targets; 0 otherwise
    uint16_t target_section = 0;  // a section of this file, a game section, or a special value
    uint8_t type = reloc::none;
    bool is_reference = false;    // import, event or game-section target
};

struct Section {
    uint32_t rom_offset = 0;  // offset of the contents in the code binary
    uint32_t vram = 0;        // the address the section was linked at
    uint32_t size = 0;
    uint32_t bss_size = 0;
    std::vector<Relocation> relocations;  // ascending by address
    std::string name;
    bool relocatable = false;
    bool fixed_address = false;
    bool globally_loaded = false;
};

struct Function {
    uint32_t vram = 0;
    uint32_t rom_offset = 0;
    // The words as their bytes lie in the binary (big-endian MIPS words read in host order):
    // decoding reverses the byte order.
    std::vector<uint32_t> words;
    std::string name;  // the export name, or empty
    uint16_t section_index = 0;
};

struct ImportSymbol {
    std::string name;
    uint16_t section = import_section;
    uint32_t section_offset = 0;
    bool is_function = true;
    std::size_t dependency_index = 0;
};

struct DependencyEvent {
    std::size_t dependency_index = 0;
    std::string name;
};

struct Replacement {
    uint32_t function_index = 0;
    uint32_t original_section_vrom = 0;
    uint32_t original_vram = 0;
    uint32_t flags = 0;
};

struct Callback {
    std::size_t function_index = 0;
    std::size_t dependency_event_index = 0;
};

struct EventSymbol {
    std::string name;
    uint16_t section = event_section;
    uint32_t section_offset = 0;
    bool is_function = true;
};

struct Hook {
    uint32_t function_index = 0;
    uint32_t original_section_vrom = 0;
    uint32_t original_vram = 0;
    uint32_t flags = 0;
};

enum class CallTargetResult { not_found = 0, found = 1, in_section = 2, ambiguous = 3 };

struct TranslationContext {
    std::vector<Section> sections;
    std::vector<Function> functions;
    std::unordered_map<uint32_t, std::vector<std::size_t>> functions_by_vram;  // in file order
    std::vector<std::string> dependencies;                                    // mod ids
    std::unordered_map<std::string, std::size_t> dependencies_by_name;
    std::vector<ImportSymbol> import_symbols;
    std::vector<std::unordered_map<std::string, std::size_t>> imports_by_name;  // per dependency
    std::vector<DependencyEvent> dependency_events;
    std::vector<std::unordered_map<std::string, std::size_t>> dependency_events_by_name;  // per dependency
    std::vector<Replacement> replacements;
    std::vector<std::size_t> exports;  // function indices, in file order
    std::vector<Callback> callbacks;
    std::vector<EventSymbol> event_symbols;
    std::unordered_map<std::string, std::pair<uint16_t, std::size_t>> symbols_by_name;
    std::vector<Hook> hooks;
    // The whole code binary, stored by the loader after a successful read; jump tables are
    // read from it.
    std::vector<uint8_t> binary;

    // Relocations that refer to game sections reach the code generator.
    bool keep_all_reference_relocs = false;
    // No check of a call relocation's offset against the symbol it names.
    bool skip_jal_addend_check = true;
    // Every call without a symbol resolves through the run-time function lookup.
    bool lookup_all_calls = false;

    // Registration, as the symbol file reader uses it.
    // False, and nothing changes, when the id is already registered.
    bool register_dependency(const std::string& mod_id);
    // A repeated name in one dependency keeps the later index in the map; both stay listed.
    // The dependency index must be below the registered dependency count.
    void register_import(const std::string& name, std::size_t dependency_index);
    // False for an unregistered dependency; a name already there gives its index.
    bool register_dependency_event(const std::string& name, std::size_t dependency_index, std::size_t& index);
    bool register_callback(std::size_t dependency_event_index, std::size_t function_index);
    // A repeated name keeps the later index.
    void register_event(const std::string& name);

    // Where a call to `address` from `section_index` goes: a function of that section (found),
    // an address inside it that starts no function (in_section), the one candidate among the
    // non-relocatable sections (found) or several of them (ambiguous).
    CallTargetResult find_call_target(uint16_t section_index, uint32_t address, std::size_t& function_index) const;
};

} // namespace N64Zarnik
