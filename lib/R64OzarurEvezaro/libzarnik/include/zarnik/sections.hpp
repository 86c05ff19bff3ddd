#pragma once
// Code sections and the lookup of translated functions by game address.
//
// The section table lists every translated function; it is handed over once at start-up
// (`register_overlays`). Each start of the game resets the lookup (`reset_code_sections`) and
// loads the boot section; the game's own code announces later sections (`load_overlays`).
// Every computed call of the translated code goes through `find_function_by_vram`.
//
// No lock guards these registries: registration runs on the main thread before the runtime
// starts, resets and boot loads on the Game Start Thread before the game's entry runs, and
// everything later on game threads, of which only one runs at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "ozarur/game_context.hpp"

namespace zarnik {

using ozarur::GameFunction;

// One translated function. `rom_size` 0 marks a runtime replacement of a system routine.
struct FuncEntry {
    GameFunction* function;
    uint32_t offset;    // from the section's start address
    uint32_t rom_size;
};

// One code section; its functions are ordered by ascending offset.
struct SectionTableEntry {
    uint32_t rom;       // the key under which the section's load is announced
    uint32_t vram;      // default start address
    uint32_t size;
    FuncEntry* functions;
    uint64_t num_functions;
    void* relocations;
    uint64_t num_relocations;
    uint64_t index;     // slot in the section-address array
};

struct OverlayConfig {
    SectionTableEntry* sections;
    std::size_t num_sections;
    std::size_t total_sections;
};

struct OverlaysByIndex {
    int32_t* indices;
    std::size_t count;
};

struct RelocationList {
    const void* relocations = nullptr;
    std::size_t count = 0;
};

// Set-up and loads.
void register_overlays(const OverlayConfig& config, const OverlaysByIndex& by_index);
void reset_code_sections();
void load_overlays(uint32_t rom, uint32_t vram, uint32_t size);

namespace detail {
// The lookup's fast path: one slot per word of usable game memory (512 MiB / 4 slots), in a
// reservation whose pages cost nothing until a function is registered in them. Addresses that
// are not word-aligned or lie outside usable game memory live in an overflow map.
inline constexpr uint32_t function_slot_mask = 0xE000'0003u;  // offset below 512 MiB, word-aligned
extern GameFunction** function_slots;
GameFunction* find_function_slow(uint32_t vram);
} // namespace detail

// The function registered at exactly this address. A miss prints
// "Failed to find function at 0x%08X" to standard error and ends the process with status 1.
inline GameFunction* find_function_by_vram(uint32_t vram) {
    uint32_t offset = vram - 0x8000'0000u;
    if ((offset & detail::function_slot_mask) == 0) [[likely]] {
        if (GameFunction* function = detail::function_slots[offset >> 2]) [[likely]] {
            return function;
        }
    }
    return detail::find_function_slow(vram);
}
// The same lookup without the fatal miss: null when nothing is registered there.
GameFunction* try_find_function_by_vram(uint32_t vram);
void register_function_at_vram(uint32_t vram, GameFunction* function);

// The current start address of each section, by section index.
const int32_t* section_addresses();

// Lookups by section (positions are positions in the sorted table).
uint32_t section_vram_by_index(uint16_t position);
RelocationList section_relocations_by_index(uint16_t position);
bool func_entry_by_section_offset(uint16_t position, uint32_t offset, FuncEntry& out);
GameFunction* function_by_section_offset(uint16_t position, uint32_t offset);
GameFunction* function_by_section_rom(uint32_t rom, uint32_t vram);
const std::unordered_map<uint32_t, uint16_t>& sections_by_rom();

// Patch sections and base events: this program has none, so these answer empty.
int32_t base_event_index(const std::string& name);
std::size_t base_event_count();
uint32_t patch_section_vram(uint16_t index);
uint32_t patch_section_rom(uint16_t index);
const FuncEntry* patch_func_entry_at(uint16_t index, std::size_t n);
bool patch_func_entry_by_offset(uint16_t index, uint32_t offset, FuncEntry& out);
RelocationList patch_section_relocations(uint16_t index);
const std::unordered_map<uint32_t, uint16_t>& patch_sections_by_rom();
std::pair<const uint8_t*, std::size_t> patch_data();
void load_patch_data(uint8_t* rdram, uint32_t vram);
std::unordered_map<GameFunction*, std::pair<uint16_t, std::size_t>> base_patched_functions();

// Fatal exits called by translated code (exit status 1, one line on standard output).
[[noreturn]] void fatal_switch_out_of_range(const char* function, uint32_t jump_vram, uint32_t table_vram);
[[noreturn]] void fatal_break_instruction(uint32_t vram);

} // namespace zarnik

namespace zarnik::mods {

// Runtime functions that mods may import by name. The first registration of a name wins.
using ExportWithModFunction = void(uint8_t* rdram, ozarur::GameContext* context, std::size_t mod_index);

void register_base_export(const std::string& name, GameFunction* function);
void register_export_with_mod(const std::string& name, ExportWithModFunction* function);
GameFunction* lookup_base_export(const std::string& name);
ExportWithModFunction* lookup_export_with_mod(const std::string& name);

} // namespace zarnik::mods
