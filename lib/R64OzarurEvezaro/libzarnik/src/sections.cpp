#include "zarnik/sections.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "ozarur/platform/process.hpp"
#include "ozarur/platform/virtual_memory.hpp"

namespace zarnik {

namespace {

constexpr std::size_t function_slot_count = ozarur::game_memory_usable_size / 4;
constexpr std::size_t function_slots_size = function_slot_count * sizeof(GameFunction*);

GameFunction** make_function_slots() {
    void* slots = ozarur::platform::reserve_memory(function_slots_size);
    if (slots == nullptr ||
        !ozarur::platform::protect_memory(slots, function_slots_size, ozarur::platform::Protection::read_write)) {
        std::fprintf(stderr, "Failed to reserve the function lookup table\n");
        ozarur::platform::quick_exit(1);
    }
    return static_cast<GameFunction**>(slots);
}

} // namespace

namespace detail {
GameFunction** function_slots = make_function_slots();
}

namespace {

struct SectionRegistry {
    OverlayConfig config{};
    OverlaysByIndex by_index{};
    std::vector<int32_t> section_addresses;
    std::unordered_map<uint32_t, uint16_t> sections_by_rom;
    std::unordered_map<uint32_t, GameFunction*> overflow;  // addresses outside the slot table
    std::unordered_map<uint32_t, GameFunction*> reserved_range_map;
    std::unordered_map<uint32_t, uint16_t> patch_sections_by_rom;
};

SectionRegistry& registry() {
    static SectionRegistry r;
    return r;
}

void clear_function_map() {
    auto& r = registry();
    ozarur::platform::decommit_memory(detail::function_slots, function_slots_size);
    r.overflow.clear();
}

std::pair<SectionTableEntry*, SectionTableEntry*> table() {
    auto& c = registry().config;
    return {c.sections, c.sections + (c.sections ? c.num_sections : 0)};
}

} // namespace

void register_overlays(const OverlayConfig& config, const OverlaysByIndex& by_index) {
    registry().config = config;
    registry().by_index = by_index;
}

void register_function_at_vram(uint32_t vram, GameFunction* function) {
    auto& r = registry();
    uint32_t offset = vram - ozarur::game_memory_base_address;
    if ((offset & detail::function_slot_mask) == 0) {
        detail::function_slots[offset >> 2] = function;
        return;
    }
    r.overflow[vram] = function;
}

GameFunction* try_find_function_by_vram(uint32_t vram) {
    uint32_t offset = vram - ozarur::game_memory_base_address;
    if ((offset & detail::function_slot_mask) == 0) {
        return detail::function_slots[offset >> 2];
    }
    auto& overflow = registry().overflow;
    auto it = overflow.find(vram);
    return it == overflow.end() ? nullptr : it->second;
}

GameFunction* detail::find_function_slow(uint32_t vram) {
    if (GameFunction* function = try_find_function_by_vram(vram)) {
        return function;
    }
    std::fprintf(stderr, "Failed to find function at 0x%08X\n", vram);
    ozarur::platform::quick_exit(1);
}

void reset_code_sections() {
    auto& r = registry();
    clear_function_map();
    r.section_addresses.assign(r.config.total_sections, 0);
    r.sections_by_rom.clear();
    auto [begin, end] = table();
    std::sort(begin, end, [](const SectionTableEntry& a, const SectionTableEntry& b) { return a.rom < b.rom; });
    for (auto* s = begin; s != end; ++s) {
        if (s->index < r.section_addresses.size()) {
            r.section_addresses[s->index] = int32_t(s->vram);
        }
        r.sections_by_rom[s->rom] = uint16_t(s - begin);
    }
}

void load_overlays(uint32_t rom, uint32_t vram, uint32_t size) {
    auto [begin, end] = table();
    if (begin == end) {
        return;
    }
    uint32_t range_end = rom + size;
    // The table is sorted by ROM key and the sections do not overlap, so their ends are sorted too.
    auto* first = std::partition_point(begin, end, [&](const SectionTableEntry& s) { return s.rom < rom; });
    auto* last = std::partition_point(begin, end, [&](const SectionTableEntry& s) { return s.rom + s.size <= range_end; });
    auto& addresses = registry().section_addresses;
    for (auto* s = first; s < last; ++s) {
        uint32_t start = s->rom + (vram - rom);
        for (uint64_t i = 0; i < s->num_functions; i++) {
            register_function_at_vram(start + s->functions[i].offset, s->functions[i].function);
        }
        if (s->index < addresses.size()) {
            addresses[s->index] = int32_t(start);
        }
    }
}

const int32_t* section_addresses() { return registry().section_addresses.data(); }

uint32_t section_vram_by_index(uint16_t position) { return registry().config.sections[position].vram; }

RelocationList section_relocations_by_index(uint16_t position) {
    auto& c = registry().config;
    if (position >= c.num_sections) {
        return {};
    }
    return {c.sections[position].relocations, std::size_t(c.sections[position].num_relocations)};
}

bool func_entry_by_section_offset(uint16_t position, uint32_t offset, FuncEntry& out) {
    auto& c = registry().config;
    if (position >= c.num_sections || offset >= c.sections[position].size) {
        return false;
    }
    const auto& s = c.sections[position];
    for (uint64_t i = 0; i < s.num_functions; i++) {
        if (s.functions[i].offset == offset) {
            out = s.functions[i];
            return true;
        }
    }
    return false;
}

GameFunction* function_by_section_offset(uint16_t position, uint32_t offset) {
    FuncEntry entry;
    if (func_entry_by_section_offset(position, offset, entry)) {
        return entry.function;
    }
    if (position == 0xFFFE && (offset >> 24) == 0x8F) {
        auto& reserved = registry().reserved_range_map;
        auto it = reserved.find(offset);
        return it == reserved.end() ? nullptr : it->second;
    }
    return nullptr;
}

GameFunction* function_by_section_rom(uint32_t rom, uint32_t vram) {
    auto& r = registry();
    auto it = r.sections_by_rom.find(rom);
    if (it == r.sections_by_rom.end()) {
        return nullptr;
    }
    return function_by_section_offset(it->second, vram - r.config.sections[it->second].vram);
}

const std::unordered_map<uint32_t, uint16_t>& sections_by_rom() { return registry().sections_by_rom; }

int32_t base_event_index(const std::string&) { return -1; }
std::size_t base_event_count() { return 0; }
uint32_t patch_section_vram(uint16_t) { return 0xFFFF'FFFFu; }
uint32_t patch_section_rom(uint16_t) { return 0xFFFF'FFFFu; }
const FuncEntry* patch_func_entry_at(uint16_t, std::size_t) { return nullptr; }
bool patch_func_entry_by_offset(uint16_t, uint32_t, FuncEntry&) { return false; }
RelocationList patch_section_relocations(uint16_t) { return {}; }
const std::unordered_map<uint32_t, uint16_t>& patch_sections_by_rom() { return registry().patch_sections_by_rom; }
std::pair<const uint8_t*, std::size_t> patch_data() { return {nullptr, 0}; }
void load_patch_data(uint8_t*, uint32_t) {}
std::unordered_map<GameFunction*, std::pair<uint16_t, std::size_t>> base_patched_functions() { return {}; }

void fatal_switch_out_of_range(const char* function, uint32_t jump_vram, uint32_t table_vram) {
    std::printf("Switch-case out of bounds in %s at 0x%08X for jump table at 0x%08X\n", function, jump_vram, table_vram);
    ozarur::platform::quick_exit(1);
}

void fatal_break_instruction(uint32_t vram) {
    std::printf("Encountered break at original vram 0x%08X\n", vram);
    ozarur::platform::quick_exit(1);
}

} // namespace zarnik

namespace zarnik::mods {

namespace {
struct ExportRegistry {
    std::unordered_map<std::string, GameFunction*> base;
    std::unordered_map<std::string, ExportWithModFunction*> with_mod;
};
ExportRegistry& exports() {
    static ExportRegistry e;
    return e;
}
} // namespace

void register_base_export(const std::string& name, GameFunction* function) { exports().base.try_emplace(name, function); }

void register_export_with_mod(const std::string& name, ExportWithModFunction* function) {
    exports().with_mod.try_emplace(name, function);
}

GameFunction* lookup_base_export(const std::string& name) {
    auto it = exports().base.find(name);
    return it == exports().base.end() ? nullptr : it->second;
}

ExportWithModFunction* lookup_export_with_mod(const std::string& name) {
    auto it = exports().with_mod.find(name);
    return it == exports().with_mod.end() ? nullptr : it->second;
}

} // namespace zarnik::mods
