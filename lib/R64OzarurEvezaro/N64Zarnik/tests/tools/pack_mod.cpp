// Packs MIPS ELF objects (big-endian, o32, not linked) into a code mod's "mod_syms.bin" and
// "mod_binary.bin", for the translator's tests.
//
//   pack_mod OUTPUT_DIR VRAM OBJECT...
//
// Each object becomes one mod section linked at VRAM (the next one 16-aligned after it): its
// allocated sections (.text first) laid back to back, .bss as the section's bss. Relocations
// are applied as a linker would, so the binary holds the code as linked at those addresses, and
// every R_MIPS_32/26/HI16/LO16 relocation is written to the symbol file: to a section of the mod
// when its symbol is defined in one of the objects, else to an import of the dependency
// "natives". PC-relative branches are resolved here. Every global function is exported under
// its name; a function's size runs to the next function symbol when the object gives none.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "testsupport/symbol_file_writer.hpp"

namespace {

using testsupport::SymbolFileWriter;

constexpr uint32_t sht_progbits = 1, sht_symtab = 2, sht_nobits = 8, sht_rel = 9;
constexpr uint32_t shf_alloc = 2;
constexpr uint8_t stt_func = 2, stt_section = 3;
constexpr uint16_t shn_undef = 0, shn_abs = 0xFFF1;
constexpr uint8_t r_mips_32 = 2, r_mips_26 = 4, r_mips_hi16 = 5, r_mips_lo16 = 6, r_mips_pc16 = 10;

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

struct Bytes {
    std::vector<uint8_t> data;
    void need(uint64_t offset, uint64_t size) const {
        if (offset > data.size() || size > data.size() - offset) fail("object file cut short");
    }
    uint32_t be32(uint64_t offset) const {
        need(offset, 4);
        return uint32_t(data[offset]) << 24 | uint32_t(data[offset + 1]) << 16 | uint32_t(data[offset + 2]) << 8 |
               data[offset + 3];
    }
    uint16_t be16(uint64_t offset) const {
        need(offset, 2);
        return uint16_t(data[offset] << 8 | data[offset + 1]);
    }
};

void put_be32(std::vector<uint8_t>& out, uint64_t offset, uint32_t value) {
    for (int i = 0; i < 4; i++) out[offset + i] = uint8_t(value >> (24 - 8 * i));
}
uint32_t get_be32(const std::vector<uint8_t>& in, uint64_t offset) {
    return uint32_t(in[offset]) << 24 | uint32_t(in[offset + 1]) << 16 | uint32_t(in[offset + 2]) << 8 | in[offset + 3];
}

struct ElfSection {
    std::string name;
    uint32_t type, flags, offset, size, link, info, align;
    int64_t placed = -1;  // offset within the mod section (bss: past the contents)
};

struct ElfSymbol {
    std::string name;
    uint32_t value, size;
    uint8_t type;
    bool global;
    uint16_t section;
};

struct Object {
    std::string path;
    Bytes file;
    std::vector<ElfSection> sections;
    std::vector<ElfSymbol> symbols;
    // The mod section this object becomes.
    uint32_t vram = 0, size = 0, bss_size = 0, rom_offset = 0;
    std::vector<uint8_t> contents;
};

std::string c_string(const Bytes& file, uint64_t offset) {
    std::string out;
    while (true) {
        file.need(offset, 1);
        if (file.data[offset] == 0) return out;
        out.push_back(char(file.data[offset++]));
    }
}

Object read_object(const std::string& path) {
    Object object;
    object.path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot open " + path);
    object.file.data.assign(std::istreambuf_iterator<char>(in), {});
    const Bytes& f = object.file;
    f.need(0, 52);
    if (std::memcmp(f.data.data(), "\x7F" "ELF\x01\x02", 6) != 0) fail(path + ": not a 32-bit big-endian ELF file");
    uint32_t shoff = f.be32(32);
    uint16_t shentsize = f.be16(46), shnum = f.be16(48), shstrndx = f.be16(50);
    for (uint16_t i = 0; i < shnum; i++) {
        uint64_t at = shoff + uint64_t(i) * shentsize;
        object.sections.push_back({"", f.be32(at + 4), f.be32(at + 8), f.be32(at + 16), f.be32(at + 20),
                                   f.be32(at + 24), f.be32(at + 28), f.be32(at + 32)});
        object.sections.back().name = std::to_string(f.be32(at));  // resolved below
    }
    const ElfSection& names = object.sections.at(shstrndx);
    for (ElfSection& s : object.sections) s.name = c_string(f, names.offset + std::stoul(s.name));
    for (const ElfSection& s : object.sections) {
        if (s.type != sht_symtab) continue;
        const ElfSection& strings = object.sections.at(s.link);
        for (uint32_t at = s.offset; at + 16 <= s.offset + s.size; at += 16) {
            uint8_t info = f.data.at(at + 12);
            object.symbols.push_back({c_string(f, strings.offset + f.be32(at)), f.be32(at + 4), f.be32(at + 8),
                                      uint8_t(info & 15), (info >> 4) != 0, f.be16(at + 14)});
        }
    }
    return object;
}

bool placed_section(const ElfSection& s) {
    return (s.flags & shf_alloc) != 0 && (s.type == sht_progbits || s.type == sht_nobits) && s.size > 0;
}

// Lays the object's allocated sections out: contents first (.text at the start), bss after.
void lay_out(Object& object) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < object.sections.size(); i++) {
        if (placed_section(object.sections[i]) && object.sections[i].type == sht_progbits) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return object.sections[a].name == ".text" && object.sections[b].name != ".text"; });
    uint32_t at = 0;
    for (std::size_t i : order) {
        ElfSection& s = object.sections[i];
        uint32_t align = std::max<uint32_t>(s.align, 4);
        at = (at + align - 1) / align * align;
        s.placed = at;
        object.contents.resize(at + s.size);
        object.file.need(s.offset, s.size);
        std::copy_n(object.file.data.begin() + s.offset, s.size, object.contents.begin() + at);
        at += s.size;
    }
    object.size = (at + 15) / 16 * 16;
    object.contents.resize(object.size);
    uint32_t bss = 0;
    for (ElfSection& s : object.sections) {
        if (!placed_section(s) || s.type != sht_nobits) continue;
        uint32_t align = std::max<uint32_t>(s.align, 4);
        bss = (bss + align - 1) / align * align;
        s.placed = object.size + bss;
        bss += s.size;
    }
    object.bss_size = (bss + 15) / 16 * 16;
}

struct Target {
    bool defined = false;
    uint32_t section = 0;  // mod section index
    uint32_t address = 0;
};

class Packer {
public:
    explicit Packer(std::vector<Object> objects) : objects_(std::move(objects)) {}

    void pack(uint32_t vram, const std::string& out_dir) {
        uint32_t rom = 0;
        for (Object& object : objects_) {
            lay_out(object);
            object.vram = vram;
            object.rom_offset = rom;
            vram += (object.size + object.bss_size + 15) / 16 * 16;
            rom += object.size;
        }
        for (std::size_t i = 0; i < objects_.size(); i++) collect_globals(i);
        SymbolFileWriter file;
        file.dependencies = {"natives"};
        for (std::size_t i = 0; i < objects_.size(); i++) {
            file.sections.push_back(section_record(i, file));
        }
        std::vector<uint8_t> binary;
        for (const Object& object : objects_) binary.insert(binary.end(), object.contents.begin(), object.contents.end());
        write(out_dir + "/mod_syms.bin", file.bytes());
        write(out_dir + "/mod_binary.bin", binary);
    }

private:
    void collect_globals(std::size_t index) {
        const Object& object = objects_[index];
        for (const ElfSymbol& symbol : object.symbols) {
            if (symbol.global && symbol.section != shn_undef && symbol.section != shn_abs) {
                globals_[symbol.name] = {true, uint32_t(index), symbol_address(object, symbol)};
            }
        }
    }

    uint32_t symbol_address(const Object& object, const ElfSymbol& symbol) const {
        const ElfSection& s = object.sections.at(symbol.section);
        if (s.placed < 0) fail(object.path + ": symbol " + symbol.name + " in a section that is not placed");
        return object.vram + uint32_t(s.placed) + symbol.value;
    }

    // Where a relocation's symbol lies; an undefined one is an import.
    Target resolve(std::size_t index, const ElfSymbol& symbol) const {
        const Object& object = objects_[index];
        if (symbol.section != shn_undef && symbol.section != shn_abs) {
            return {true, uint32_t(index), symbol_address(object, symbol)};
        }
        auto it = globals_.find(symbol.name);
        return it == globals_.end() ? Target{} : it->second;
    }

    uint32_t import_index(const std::string& name, SymbolFileWriter& file) {
        for (std::size_t i = 0; i < file.imports.size(); i++) {
            if (file.imports[i].first == name) return uint32_t(i);
        }
        file.imports.push_back({name, 0});
        return uint32_t(file.imports.size() - 1);
    }

    SymbolFileWriter::SectionRecord section_record(std::size_t index, SymbolFileWriter& file) {
        Object& object = objects_[index];
        SymbolFileWriter::SectionRecord record;
        record.rom_offset = object.rom_offset;
        record.vram = object.vram;
        record.size = object.size;
        record.bss_size = object.bss_size;

        // Functions: every function symbol of .text, sized to the next one when unsized.
        std::vector<const ElfSymbol*> functions;
        for (const ElfSymbol& symbol : object.symbols) {
            if (symbol.type == stt_func && symbol.section != shn_undef &&
                object.sections.at(symbol.section).name == ".text") {
                functions.push_back(&symbol);
            }
        }
        std::sort(functions.begin(), functions.end(), [](auto* a, auto* b) { return a->value < b->value; });
        const ElfSection* text = nullptr;
        for (const ElfSection& s : object.sections) {
            if (s.name == ".text") text = &s;
        }
        for (std::size_t i = 0; i < functions.size(); i++) {
            uint32_t start = functions[i]->value;
            uint32_t end = i + 1 < functions.size() ? functions[i + 1]->value : text->size;
            if (functions[i]->size != 0) end = start + functions[i]->size;
            uint32_t offset = uint32_t(text->placed) + start;
            uint32_t function_index = function_count_++;
            record.functions.push_back({offset, end - start});
            if (functions[i]->global) file.exports.push_back({function_index, functions[i]->name});
        }

        // Relocations of every placed section, applied and recorded.
        for (const ElfSection& rel : object.sections) {
            if (rel.type != sht_rel) continue;
            const ElfSection& target_section = object.sections.at(rel.info);
            if (target_section.placed < 0) continue;
            const ElfSection& symtab = object.sections.at(rel.link);
            std::vector<std::pair<uint32_t, uint32_t>> entries;  // offset, info
            for (uint32_t at = rel.offset; at + 8 <= rel.offset + rel.size; at += 8) {
                entries.push_back({object.file.be32(at), object.file.be32(at + 4)});
            }
            uint32_t last_hi = 0;
            for (std::size_t e = 0; e < entries.size(); e++) {
                auto [offset, info] = entries[e];
                uint8_t type = uint8_t(info);
                uint32_t symbol_index = info >> 8;
                const ElfSymbol& symbol = object.symbols.at(symbol_index);
                uint32_t place = uint32_t(target_section.placed) + offset;  // within the mod section
                uint32_t word = get_be32(object.contents, place);
                uint32_t pc = object.vram + place;
                Target target = resolve(index, symbol);
                (void)symtab;
                int64_t addend = 0;
                switch (type) {
                case r_mips_32: addend = int32_t(word); break;
                case r_mips_26: addend = int64_t(word & 0x03FF'FFFFu) << 2; break;
                case r_mips_pc16: addend = int64_t(int16_t(word)) << 2; break;
                case r_mips_hi16: {
                    // The low half comes from the next LO16 of the same symbol.
                    int64_t low = 0;
                    for (std::size_t n = e + 1; n < entries.size(); n++) {
                        if ((entries[n].second >> 8) == symbol_index && uint8_t(entries[n].second) == r_mips_lo16) {
                            low = int16_t(get_be32(object.contents, uint32_t(target_section.placed) + entries[n].first));
                            break;
                        }
                    }
                    last_hi = word & 0xFFFF;
                    addend = (int64_t(word & 0xFFFF) << 16) + low;
                    break;
                }
                case r_mips_lo16: addend = (int64_t(last_hi) << 16) + int16_t(word); break;
                default: fail(object.path + ": relocation type " + std::to_string(type) + " is not supported");
                }
                if (!target.defined) {
                    if (type != r_mips_26) fail(object.path + ": " + symbol.name + " is undefined and not called");
                    record.relocations.push_back(
                        {place, type, import_index(symbol.name, file), SymbolFileWriter::import_target});
                    put_be32(object.contents, place, word & 0xFC00'0000u);
                    continue;
                }
                uint32_t value = uint32_t(int64_t(target.address) + addend);
                switch (type) {
                case r_mips_32: word = value; break;
                case r_mips_26: word = (word & 0xFC00'0000u) | ((value >> 2) & 0x03FF'FFFFu); break;
                case r_mips_hi16: word = (word & 0xFFFF'0000u) | (((value + 0x8000u) >> 16) & 0xFFFF); break;
                case r_mips_lo16: word = (word & 0xFFFF'0000u) | (value & 0xFFFF); break;
                // The addend already counts from the delay slot (S + A - P).
                case r_mips_pc16: word = (word & 0xFFFF'0000u) | (((value - pc) >> 2) & 0xFFFF); break;
                }
                put_be32(object.contents, place, word);
                if (type != r_mips_pc16) {
                    const Object& owner = objects_[target.section];
                    record.relocations.push_back({place, type, value - owner.vram, SymbolFileWriter::local(target.section)});
                }
            }
        }
        std::sort(record.relocations.begin(), record.relocations.end(),
                  [](const auto& a, const auto& b) { return a.offset < b.offset; });
        return record;
    }

    static void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) fail("cannot write " + path);
    }

    std::vector<Object> objects_;
    std::map<std::string, Target> globals_;
    uint32_t function_count_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: pack_mod OUTPUT_DIR VRAM OBJECT...\n");
        return 2;
    }
    try {
        std::vector<Object> objects;
        for (int i = 3; i < argc; i++) objects.push_back(read_object(argv[i]));
        Packer(std::move(objects)).pack(uint32_t(std::stoul(argv[2], nullptr, 0)), argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pack_mod: %s\n", error.what());
        return 1;
    }
    return 0;
}
