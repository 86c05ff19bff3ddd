#include "N64Zarnik/symbol_file.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace N64Zarnik {

namespace {

constexpr std::size_t header_size = 52;
constexpr std::size_t section_header_size = 28;
constexpr uint32_t section_fixed_address = 1u << 0;
constexpr uint32_t section_globally_loaded = 1u << 1;
constexpr uint32_t target_event = 0xFFFFFFFDu;
constexpr uint32_t target_import = 0xFFFFFFFEu;

// Bounds-checked little-endian reads. Positions and sizes are 64-bit, so counts from the file
// cannot wrap the arithmetic.
class FileReader {
public:
    explicit FileReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t size() const { return bytes_.size(); }
    bool fits(uint64_t offset, uint64_t size) const { return offset <= bytes_.size() && size <= bytes_.size() - offset; }
    uint32_t word(uint64_t offset) const {
        const uint8_t* p = bytes_.data() + offset;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    std::string text(uint64_t offset, uint64_t size) const {
        return std::string(reinterpret_cast<const char*>(bytes_.data() + offset), size);
    }

private:
    std::span<const uint8_t> bytes_;
};

struct Counts {
    uint32_t sections, dependencies, imports, dependency_events, replacements, exports, callbacks, events, hooks;
    uint32_t string_size;
};

class BodyReader {
public:
    BodyReader(const FileReader& file, const GameSectionLookup& game_sections, TranslationContext& context,
               std::vector<uint32_t>& function_sizes)
        : file_(file), game_sections_(game_sections), context_(context), function_sizes_(function_sizes) {}

    bool read() {
        if (!file_.fits(0, header_size)) {
            return false;
        }
        counts_ = Counts{file_.word(12), file_.word(16), file_.word(20), file_.word(24), file_.word(28),
                         file_.word(32), file_.word(36), file_.word(40), file_.word(44), file_.word(48)};
        if (counts_.string_size % 4 != 0) {
            std::printf("String data size of %zu is not a multiple of 4\n", std::size_t(counts_.string_size));
            return false;
        }
        if (!file_.fits(header_size, counts_.string_size)) {
            return false;
        }
        pos_ = header_size + counts_.string_size;
        return read_sections() && read_dependencies() && read_imports() && read_dependency_events() &&
               read_replacements() && read_exports() && read_callbacks() && read_events() && read_hooks() &&
               pos_ == file_.size();
    }

private:
    // A name is (start, size) into the string data; computed in 64 bits, so it cannot wrap.
    bool name_fits(uint32_t start, uint32_t size) const { return uint64_t(start) + size <= counts_.string_size; }
    std::string name(uint32_t start, uint32_t size) const { return file_.text(header_size + start, size); }
    // Reads a name at `record`, or prints the bounds message for the kind of record.
    bool read_name(uint64_t record, const char* kind, std::size_t index, std::string& out) const {
        uint32_t start = file_.word(record), size = file_.word(record + 4);
        if (!name_fits(start, size)) {
            std::printf("%s %zu has a name start of %u and size of %u, which extend beyond the string data's total "
                        "size of %zu\n",
                        kind, index, start, size, std::size_t(counts_.string_size));
            return false;
        }
        out = name(start, size);
        return true;
    }
    bool table_fits(uint32_t count, uint64_t record_size, const char* what) const {
        if (!file_.fits(pos_, uint64_t(count) * record_size)) {
            std::printf("Failed to read %s (count: %zu)\n", what, std::size_t(count));
            return false;
        }
        return true;
    }

    bool read_sections() {
        // Every section needs at least its header: a count that cannot fit is refused before
        // anything is sized by it.
        if (!file_.fits(pos_, uint64_t(counts_.sections) * section_header_size)) {
            return false;
        }
        context_.sections.resize(counts_.sections);
        for (std::size_t i = 0; i < counts_.sections; i++) {
            if (!file_.fits(pos_, section_header_size)) {
                return false;
            }
            Section& section = context_.sections[i];
            uint32_t flags = file_.word(pos_);
            section.rom_offset = file_.word(pos_ + 4);
            section.vram = file_.word(pos_ + 8);
            section.size = file_.word(pos_ + 12);
            section.bss_size = file_.word(pos_ + 16);
            uint32_t function_count = file_.word(pos_ + 20);
            uint32_t relocation_count = file_.word(pos_ + 24);
            pos_ += section_header_size;
            section.name = "mod_section_" + std::to_string(i);
            section.relocatable = true;
            section.fixed_address = (flags & section_fixed_address) != 0;
            section.globally_loaded = (flags & section_globally_loaded) != 0;
            if (section.fixed_address && !section.globally_loaded) {
                std::printf("Fixed address sections that aren't globally loaded aren't currently supported\n");
                return false;
            }
            if (section.globally_loaded && !section.fixed_address) {
                std::printf("A globally loaded section must have a fixed address\n");
                return false;
            }
            if (!file_.fits(pos_, uint64_t(function_count) * 8)) {
                std::printf("Failed to read funcs (count: %u)\n", function_count);
                return false;
            }
            uint64_t functions_at = pos_;
            pos_ += uint64_t(function_count) * 8;
            if (!file_.fits(pos_, uint64_t(relocation_count) * 16)) {
                std::printf("Failed to read relocs (count: %u)\n", relocation_count);
                return false;
            }
            if (!read_functions(i, section, functions_at, function_count) ||
                !read_relocations(i, section, relocation_count)) {
                return false;
            }
        }
        return true;
    }

    bool read_functions(std::size_t section_index, const Section& section, uint64_t at, uint32_t count) {
        for (std::size_t j = 0; j < count; j++, at += 8) {
            uint32_t offset = file_.word(at), size = file_.word(at + 4);
            uint64_t rom = uint64_t(section.rom_offset) + offset;
            if (rom % 4 != 0) {
                std::printf("Function %zu in section %zu file offset is not a multiple of 4\n", j, section_index);
                return false;
            }
            if (size % 4 != 0) {
                std::printf("Function %zu in section %zu size is not a multiple of 4\n", j, section_index);
                return false;
            }
            if (rom > UINT32_MAX) {
                // The offset would wrap to another place in the binary.
                std::printf("Function %zu in section %zu lies beyond the code binary's 4 GiB range\n", j,
                            section_index);
                return false;
            }
            Function function;
            function.vram = section.vram + offset;
            function.rom_offset = uint32_t(rom);
            function.section_index = uint16_t(section_index);
            // Words are sized from `function_sizes` only once the binary is known to hold them,
            // so a huge size in a small file allocates nothing.
            context_.functions_by_vram[function.vram].push_back(context_.functions.size());
            context_.functions.push_back(std::move(function));
            function_sizes_.push_back(size);
        }
        return true;
    }

    bool read_relocations(std::size_t section_index, Section& section, uint32_t count) {
        section.relocations.resize(count);
        for (std::size_t j = 0; j < count; j++, pos_ += 16) {
            Relocation& relocation = section.relocations[j];
            relocation.address = section.vram + file_.word(pos_);
            relocation.type = uint8_t(file_.word(pos_ + 4));
            uint32_t target = file_.word(pos_ + 8);
            uint32_t target_section = file_.word(pos_ + 12);
            if (target_section == target_event || target_section == target_import) {
                bool event = target_section == target_event;
                relocation.target_section = event ? event_section : import_section;
                relocation.symbol_index = target;
                relocation.target_offset = 0;
                relocation.is_reference = true;
                // The symbol is used as an index when the code is linked: check it now.
                uint32_t limit = event ? counts_.events : counts_.imports;
                if (target >= limit) {
                    std::printf("Reloc %zu in section %zu references %s %u, but only %zu %s exist\n", j, section_index,
                                event ? "event" : "import", target, std::size_t(limit), event ? "events" : "imports");
                    return false;
                }
            } else if (target_section & 0x8000'0000u) {
                uint16_t local = uint16_t(target_section);
                if (local >= counts_.sections) {
                    std::printf("Reloc %zu in section %zu references local section %u, but only %zu exist\n", j,
                                section_index, unsigned(local), std::size_t(counts_.sections));
                    return false;
                }
                relocation.target_section = local;
                relocation.target_offset = target;
                relocation.symbol_index = 0;
                relocation.is_reference = false;
            } else {
                auto it = game_sections_.find(target_section);
                if (it == game_sections_.end()) {
                    std::printf("Reloc %zu in section %zu has a target section vrom (%08X) that doesn't match any "
                                "original section\n",
                                j, section_index, target_section);
                    return false;
                }
                relocation.target_section = it->second;
                relocation.target_offset = target;
                relocation.symbol_index = 0;
                relocation.is_reference = true;
            }
        }
        return true;
    }

    bool read_dependencies() {
        if (!table_fits(counts_.dependencies, 12, "dependencies")) return false;
        for (std::size_t i = 0; i < counts_.dependencies; i++, pos_ += 12) {
            std::string id;
            if (!read_name(pos_ + 4, "Dependency", i, id)) return false;
            // A repeated id is registered once.
            context_.register_dependency(id);
        }
        return true;
    }

    bool read_imports() {
        if (!table_fits(counts_.imports, 12, "imports")) return false;
        for (std::size_t i = 0; i < counts_.imports; i++, pos_ += 12) {
            std::string import_name;
            if (!read_name(pos_, "Import", i, import_name)) return false;
            uint32_t dependency = file_.word(pos_ + 8);
            if (dependency >= counts_.dependencies) {
                std::printf("Import %zu belongs to dependency %u, but only %zu dependencies were specified\n", i,
                            dependency, std::size_t(counts_.dependencies));
                return false;
            }
            // A repeated dependency id leaves fewer registered dependencies than declared; the
            // per-dependency maps hold only the registered ones.
            if (dependency >= context_.dependencies.size()) {
                std::printf("Import %zu belongs to dependency %u, but only %zu dependencies were registered\n", i,
                            dependency, context_.dependencies.size());
                return false;
            }
            context_.register_import(import_name, dependency);
        }
        return true;
    }

    bool read_dependency_events() {
        if (!table_fits(counts_.dependency_events, 12, "dependency events")) return false;
        for (std::size_t i = 0; i < counts_.dependency_events; i++, pos_ += 12) {
            std::string event_name;
            if (!read_name(pos_, "Dependency event", i, event_name)) return false;
            // An unregistered dependency skips the event; a repeat is not added again.
            std::size_t index = 0;
            context_.register_dependency_event(event_name, file_.word(pos_ + 8), index);
        }
        return true;
    }

    bool read_replacements() {
        if (!table_fits(counts_.replacements, 16, "replacements")) return false;
        for (std::size_t i = 0; i < counts_.replacements; i++, pos_ += 16) {
            Replacement replacement{file_.word(pos_), file_.word(pos_ + 4), file_.word(pos_ + 8), file_.word(pos_ + 12)};
            if (replacement.function_index >= context_.functions.size()) {
                std::printf("Replacement %zu uses function %u, but the symbol file only has %zu functions\n", i,
                            replacement.function_index, context_.functions.size());
                return false;
            }
            context_.replacements.push_back(replacement);
        }
        return true;
    }

    bool read_exports() {
        if (!table_fits(counts_.exports, 12, "exports")) return false;
        context_.exports.resize(counts_.exports);
        for (std::size_t k = 0; k < counts_.exports; k++, pos_ += 12) {
            uint32_t function_index = file_.word(pos_);
            if (function_index >= context_.functions.size()) {
                std::printf("Export %zu has a function index of %u, but the symbol file only has %zu functions\n", k,
                            function_index, context_.functions.size());
                return false;
            }
            std::string export_name;
            if (!read_name(pos_ + 4, "Export", k, export_name)) return false;
            Function& function = context_.functions[function_index];
            if (!function.name.empty()) {
                std::printf("Function %u is exported twice (%s and %s)\n", function_index, function.name.c_str(),
                            export_name.c_str());
                return false;
            }
            context_.exports[k] = function_index;
            function.name = std::move(export_name);
        }
        return true;
    }

    bool read_callbacks() {
        if (!table_fits(counts_.callbacks, 8, "callbacks")) return false;
        for (std::size_t i = 0; i < counts_.callbacks; i++, pos_ += 8) {
            uint32_t event = file_.word(pos_), function_index = file_.word(pos_ + 4);
            if (event >= counts_.dependency_events) {
                std::printf("Callback %zu is connected to dependency event %u, but only %zu dependency events were "
                            "specified\n",
                            i, event, std::size_t(counts_.dependency_events));
                return false;
            }
            // Skipped and repeated dependency events leave fewer registered than declared.
            if (event >= context_.dependency_events.size()) {
                std::printf("Callback %zu is connected to dependency event %u, but only %zu dependency events were "
                            "registered\n",
                            i, event, context_.dependency_events.size());
                return false;
            }
            if (function_index >= context_.functions.size()) {
                std::printf("Callback %zu uses function %u, but only %zu functions were specified\n", i,
                            function_index, context_.functions.size());
                return false;
            }
            if (!context_.register_callback(event, function_index)) {
                std::printf("Failed to add callback %zu\n", i);
                return false;
            }
        }
        return true;
    }

    bool read_events() {
        if (!table_fits(counts_.events, 8, "events")) return false;
        for (std::size_t i = 0; i < counts_.events; i++, pos_ += 8) {
            std::string event_name;
            if (!read_name(pos_, "Event", i, event_name)) return false;
            context_.register_event(event_name);
        }
        return true;
    }

    bool read_hooks() {
        if (!table_fits(counts_.hooks, 16, "hooks")) return false;
        for (std::size_t i = 0; i < counts_.hooks; i++, pos_ += 16) {
            Hook hook{file_.word(pos_), file_.word(pos_ + 4), file_.word(pos_ + 8), file_.word(pos_ + 12)};
            if (hook.function_index >= context_.functions.size()) {
                std::printf("Hook %zu uses function %u, but the symbol file only has %zu functions\n", i,
                            hook.function_index, context_.functions.size());
                return false;
            }
            context_.hooks.push_back(hook);
        }
        return true;
    }

    const FileReader& file_;
    const GameSectionLookup& game_sections_;
    TranslationContext& context_;
    std::vector<uint32_t>& function_sizes_;
    Counts counts_{};
    uint64_t pos_ = 0;
};

ModSymbolsError read_header_and_body(std::span<const uint8_t> symbols, const GameSectionLookup& game_sections,
                                     TranslationContext& context, std::vector<uint32_t>& function_sizes) {
    context = TranslationContext{};
    FileReader file(symbols);
    if (!file.fits(0, 12) || std::memcmp(symbols.data(), "N64ZSYMS", 8) != 0) {
        return ModSymbolsError::bad_magic;
    }
    if (file.word(8) != 1) {
        return ModSymbolsError::bad_version;
    }
    if (!BodyReader(file, game_sections, context, function_sizes).read()) {
        context = TranslationContext{};
        return ModSymbolsError::corrupt;
    }
    return ModSymbolsError::ok;
}

} // namespace

ModSymbolsError read_mod_symbol_tables(std::span<const uint8_t> symbols, const GameSectionLookup& game_sections,
                                       TranslationContext& context) {
    std::vector<uint32_t> function_sizes;
    return read_header_and_body(symbols, game_sections, context, function_sizes);
}

ModSymbolsError read_mod_symbol_file(std::span<const uint8_t> symbols, std::span<const uint8_t> binary,
                                     const GameSectionLookup& game_sections, TranslationContext& context) {
    std::vector<uint32_t> function_sizes;
    ModSymbolsError result = read_header_and_body(symbols, game_sections, context, function_sizes);
    if (result != ModSymbolsError::ok) {
        return result;
    }
    for (std::size_t i = 0; i < context.functions.size(); i++) {
        Function& function = context.functions[i];
        uint64_t end = uint64_t(function.rom_offset) + function_sizes[i];
        if (end > binary.size()) {
            context = TranslationContext{};
            return ModSymbolsError::function_outside_binary;
        }
        function.words.resize(function_sizes[i] / 4);
        if (!function.words.empty()) {
            std::memcpy(function.words.data(), binary.data() + function.rom_offset, function_sizes[i]);
        }
    }
    return ModSymbolsError::ok;
}

} // namespace N64Zarnik
