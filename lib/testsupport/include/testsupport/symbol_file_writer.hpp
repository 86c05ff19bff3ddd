#pragma once
// Writes code-mod symbol files ("mod_syms.bin") for tests of the mod system and the translator,
// and for the translator's fixture packer.
// Every field is written as given, so tests can build malformed files as easily as good ones.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct SymbolFileWriter {
    struct FunctionRecord {
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    struct RelocationRecord {
        uint32_t offset = 0;
        uint32_t type = 0;
        uint32_t target = 0;          // target offset, or import or event index
        uint32_t target_section = 0;  // 0x80000000 | local index, a game section's vrom, or special
    };
    struct SectionRecord {
        uint32_t flags = 0;
        uint32_t rom_offset = 0;
        uint32_t vram = 0;
        uint32_t size = 0;
        uint32_t bss_size = 0;
        std::vector<FunctionRecord> functions;
        std::vector<RelocationRecord> relocations;
    };

    uint32_t version = 1;
    std::vector<SectionRecord> sections;
    std::vector<std::string> dependencies;
    std::vector<std::pair<std::string, uint32_t>> imports;            // name, dependency index
    std::vector<std::pair<std::string, uint32_t>> dependency_events;  // name, dependency index
    std::vector<std::array<uint32_t, 4>> replacements;                // function, vrom, vram, flags
    std::vector<std::pair<uint32_t, std::string>> exports;            // function index, name
    std::vector<std::pair<uint32_t, uint32_t>> callbacks;             // dependency event, function
    std::vector<std::string> events;
    std::vector<std::array<uint32_t, 4>> hooks;                       // function, vrom, vram, flags

    static constexpr uint32_t local(uint32_t index) { return 0x8000'0000u | index; }
    static constexpr uint32_t import_target = 0xFFFF'FFFEu;
    static constexpr uint32_t event_target = 0xFFFF'FFFDu;

    std::vector<uint8_t> bytes() const {
        std::string strings;
        std::vector<uint32_t> body;
        auto name = [&](const std::string& text) {
            body.push_back(uint32_t(strings.size()));
            body.push_back(uint32_t(text.size()));
            strings += text;
        };
        for (const SectionRecord& s : sections) {
            body.insert(body.end(), {s.flags, s.rom_offset, s.vram, s.size, s.bss_size, uint32_t(s.functions.size()),
                                     uint32_t(s.relocations.size())});
            for (const FunctionRecord& f : s.functions) body.insert(body.end(), {f.offset, f.size});
            for (const RelocationRecord& r : s.relocations) {
                body.insert(body.end(), {r.offset, r.type, r.target, r.target_section});
            }
        }
        for (const std::string& d : dependencies) {
            body.push_back(0);
            name(d);
        }
        for (const auto& [n, dependency] : imports) {
            name(n);
            body.push_back(dependency);
        }
        for (const auto& [n, dependency] : dependency_events) {
            name(n);
            body.push_back(dependency);
        }
        for (const auto& r : replacements) body.insert(body.end(), r.begin(), r.end());
        for (const auto& [function, n] : exports) {
            body.push_back(function);
            name(n);
        }
        for (const auto& [event, function] : callbacks) body.insert(body.end(), {event, function});
        for (const std::string& e : events) name(e);
        for (const auto& h : hooks) body.insert(body.end(), h.begin(), h.end());

        strings.resize((strings.size() + 3) & ~std::size_t(3));
        std::vector<uint32_t> header = {version,
                                        uint32_t(sections.size()),
                                        uint32_t(dependencies.size()),
                                        uint32_t(imports.size()),
                                        uint32_t(dependency_events.size()),
                                        uint32_t(replacements.size()),
                                        uint32_t(exports.size()),
                                        uint32_t(callbacks.size()),
                                        uint32_t(events.size()),
                                        uint32_t(hooks.size()),
                                        uint32_t(strings.size())};
        std::vector<uint8_t> out(8);
        std::memcpy(out.data(), "N64ZSYMS", 8);
        auto put = [&](uint32_t word) {
            for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(word >> shift));
        };
        for (uint32_t word : header) put(word);
        out.insert(out.end(), strings.begin(), strings.end());
        for (uint32_t word : body) put(word);
        return out;
    }
};

// Little-endian word access into a written file, to corrupt one field.
inline void put_le32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; i++) bytes[offset + i] = uint8_t(value >> (8 * i));
}

} // namespace testsupport
