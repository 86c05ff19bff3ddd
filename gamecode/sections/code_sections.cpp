// Assembles the section tables from the routine lists of each group: the boot segment's own
// routines, the sound library and the runtime's replacements of the console's system routines
// (ROM size 0); and every routine of the main segment and the front-end overlay from their
// catalog, built or pending.
#include <algorithm>
#include <vector>

#include "gamecode/boot/audio.hpp"
#include "gamecode/boot/routines.hpp"
#include "gamecode/routine_catalog.hpp"
#include "gamecode/sections.hpp"
#include "ozarur/replacements.hpp"
#include "zarnik/cart_dma.hpp"

namespace gamecode {

namespace {

// The cartridge routines live in the runtime library, the other replacements in the runtime.
constexpr RoutineEntry cartridge_routines[] = {
    {zarnik::pi_manager_stub_80006120, 0x80006120, 0},
    {zarnik::osPiStartDma_zarnik, 0x80006590, 0},
    {zarnik::osCartRomInit_zarnik, 0x80010500, 0},
    {zarnik::osEPiRawStartDma_zarnik, 0x800108C0, 0},
};

std::vector<zarnik::FuncEntry> function_table(uint32_t vram, std::initializer_list<std::span<const RoutineEntry>> lists) {
    std::vector<RoutineEntry> all;
    for (auto list : lists) {
        all.insert(all.end(), list.begin(), list.end());
    }
    std::sort(all.begin(), all.end(), [](const RoutineEntry& a, const RoutineEntry& b) { return a.vram < b.vram; });
    std::vector<zarnik::FuncEntry> table;
    table.reserve(all.size());
    for (const RoutineEntry& r : all) {
        table.push_back({r.function, r.vram - vram, r.rom_size});
    }
    return table;
}

std::vector<zarnik::FuncEntry> function_table(uint32_t vram, std::span<const CatalogRoutine> catalog) {
    std::vector<zarnik::FuncEntry> table;
    table.reserve(catalog.size());
    for (const CatalogRoutine& r : catalog) {
        table.push_back({r.function, r.vram - vram, r.rom_size});
    }
    return table;
}

struct Tables {
    std::vector<zarnik::FuncEntry> boot;
    std::vector<zarnik::FuncEntry> main;
    std::vector<zarnik::FuncEntry> front_end;
    zarnik::SectionTableEntry sections[3];
    // Handed over beside the table; the runtime keeps it and never reads it.
    int32_t indices[1] = {-1};
    zarnik::OverlayConfig config;
    zarnik::OverlaysByIndex by_index;

    Tables() {
        std::vector<RoutineEntry> replaced;
        for (const ozarur::ReplacedRoutine& r : ozarur::replaced_system_routines()) {
            replaced.push_back({r.function, r.vram, 0});
        }
        boot = function_table(sections::boot_vram, {boot_library_routines(), boot_audio_routines(), replaced,
                                                    cartridge_routines});
        main = function_table(sections::main_vram, main_segment_catalog());
        front_end = function_table(sections::front_end_vram, front_end_catalog());
        sections[0] = {sections::boot_rom, sections::boot_vram, sections::boot_size, boot.data(), boot.size(),
                       nullptr, 0, 0};
        sections[1] = {sections::main_rom, sections::main_vram, sections::main_size, main.data(), main.size(),
                       nullptr, 0, 1};
        sections[2] = {sections::front_end_rom, sections::front_end_vram, sections::front_end_size,
                       front_end.data(), front_end.size(), nullptr, 0, 2};
        config = {sections, 3, 3};
        by_index = {indices, 1};
    }
};

Tables& tables() {
    static Tables t;
    return t;
}

} // namespace

const zarnik::OverlayConfig& game_overlay_config() { return tables().config; }
const zarnik::OverlaysByIndex& game_overlays_by_index() { return tables().by_index; }

} // namespace gamecode
