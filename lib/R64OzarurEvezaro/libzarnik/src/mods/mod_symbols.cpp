#include "zarnik/mods/mod_symbols.hpp"

#include <algorithm>
#include <cstring>

namespace zarnik::mods {

namespace {

constexpr std::size_t header_size = 52;

// Bounds-checked little-endian reads; every offset is 64-bit so counts from the file cannot wrap.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool fits(uint64_t offset, uint64_t size) const { return offset <= bytes_.size() && size <= bytes_.size() - offset; }
    uint32_t word(uint64_t offset) const {
        const uint8_t* p = bytes_.data() + offset;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    std::string text(uint64_t offset, uint64_t size) const {
        return std::string(reinterpret_cast<const char*>(bytes_.data() + offset), size);
    }

private:
    const std::vector<uint8_t>& bytes_;
};

} // namespace

std::optional<ModSymbolImports> read_mod_symbol_imports(const std::vector<uint8_t>& bytes) {
    Reader file(bytes);
    if (!file.fits(0, header_size) || std::memcmp(bytes.data(), "N64ZSYMS", 8) != 0 || file.word(8) != 1) {
        return std::nullopt;
    }
    uint32_t section_count = file.word(12);
    uint32_t dependency_count = file.word(16);
    uint32_t import_count = file.word(20);
    uint64_t string_size = file.word(48);
    if (string_size % 4 != 0 || !file.fits(header_size, string_size)) {
        return std::nullopt;
    }
    auto name_fits = [&](uint64_t start, uint64_t size) { return start + size <= string_size; };
    uint64_t strings = header_size;
    uint64_t pos = header_size + string_size;

    for (uint32_t section = 0; section < section_count; section++) {
        if (!file.fits(pos, 28)) return std::nullopt;
        uint64_t body = uint64_t(file.word(pos + 20)) * 8 + uint64_t(file.word(pos + 24)) * 16;
        pos += 28;
        if (!file.fits(pos, body)) return std::nullopt;
        pos += body;
    }

    ModSymbolImports result;
    if (!file.fits(pos, uint64_t(dependency_count) * 12)) return std::nullopt;
    for (uint32_t i = 0; i < dependency_count; i++, pos += 12) {
        uint32_t start = file.word(pos + 4), size = file.word(pos + 8);
        if (!name_fits(start, size)) return std::nullopt;
        std::string id = file.text(strings + start, size);
        if (std::find(result.dependencies.begin(), result.dependencies.end(), id) == result.dependencies.end()) {
            result.dependencies.push_back(std::move(id));
        }
    }
    if (!file.fits(pos, uint64_t(import_count) * 12)) return std::nullopt;
    for (uint32_t i = 0; i < import_count; i++, pos += 12) {
        uint32_t start = file.word(pos), size = file.word(pos + 4), dependency = file.word(pos + 8);
        if (!name_fits(start, size) || dependency >= dependency_count) return std::nullopt;
        result.imports.push_back({file.text(strings + start, size), dependency});
    }
    return result;
}

} // namespace zarnik::mods
