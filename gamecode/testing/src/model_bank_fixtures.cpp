#include "gamecode/testing/model_bank_fixtures.hpp"

#include <algorithm>
#include <stdexcept>

#include "gamecode/main_b/model_loading.hpp"
#include "gamecode/main_c/model_banks.hpp"
#include "gamecode/testing/deflate_fixtures.hpp"
#include "zarnik/game_registry.hpp"

namespace gamecode::testing {

namespace ml = gamecode::model_loading;

namespace {

constexpr uint32_t header_bytes = 0x40;
constexpr uint32_t node_size = 52, name_size = 24, image_size = 32, palette_size = 24;

bool name_less(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
}

uint32_t align8(uint32_t n) { return (n + 7) & ~7u; }

struct Sorted {
    std::vector<std::string> models;
    std::vector<BankImage> images;
    std::vector<BankPalette> palettes;
};
Sorted sorted(const ModelBankSpec& spec) {
    Sorted s{spec.models, spec.images, spec.palettes};
    std::sort(s.models.begin(), s.models.end(), name_less);
    std::sort(s.images.begin(), s.images.end(), [](const BankImage& a, const BankImage& b) { return name_less(a.name, b.name); });
    std::sort(s.palettes.begin(), s.palettes.end(),
              [](const BankPalette& a, const BankPalette& b) { return name_less(a.name, b.name); });
    return s;
}

// Offsets of the file's parts.
struct Layout {
    uint32_t nodes, names, images, palettes, end_list, data;
    std::vector<uint32_t> pixels, colours;
    uint32_t size;
};
Layout layout(const Sorted& s) {
    Layout l{};
    l.nodes = header_bytes;
    l.names = l.nodes + node_size * uint32_t(s.models.size());
    l.images = align8(l.names + name_size * uint32_t(s.models.size()));
    l.palettes = l.images + image_size * uint32_t(s.images.size());
    l.end_list = align8(l.palettes + palette_size * uint32_t(s.palettes.size()));
    uint32_t at = l.end_list + 8;
    for (const BankImage& i : s.images) {
        l.pixels.push_back(at);
        at = align8(at + uint32_t(i.width) * i.height);
    }
    for (const BankPalette& p : s.palettes) {
        l.colours.push_back(at);
        at = align8(at + 2 * uint32_t(p.colours.size()));
    }
    l.size = at;
    return l;
}

void put_name(std::vector<uint8_t>& b, uint32_t at, const std::string& name) {
    if (name.size() > 16) {
        throw std::invalid_argument("a bank entry's name holds at most 16 characters");
    }
    std::copy(name.begin(), name.end(), b.begin() + at);
}

} // namespace

std::vector<uint8_t> model_bank_file(const ModelBankSpec& spec) {
    const Sorted s = sorted(spec);
    const Layout l = layout(s);
    std::vector<uint8_t> b(l.size, 0);
    auto u32 = [&](uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    auto u16 = [&](uint32_t at, uint32_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    };
    const uint32_t header[] = {l.nodes, l.names, l.images, l.palettes, uint32_t(s.models.size()), uint32_t(s.images.size()),
                               uint32_t(s.palettes.size()), l.end_list, l.end_list};
    for (uint32_t i = 0; i < 9; ++i) u32(4 * i, header[i]);
    u32(l.end_list, 0xDF000000);
    for (uint32_t i = 0; i < s.models.size(); ++i) {
        u32(l.nodes + node_size * i, 1);
        u32(l.nodes + node_size * i + 4 + 8, l.end_list);
        put_name(b, l.names + name_size * i, s.models[i]);
    }
    for (uint32_t i = 0; i < s.images.size(); ++i) {
        const BankImage& img = s.images[i];
        uint32_t r = l.images + image_size * i;
        put_name(b, r, img.name);
        u16(r + 0x10, img.width);
        u16(r + 0x12, img.height);
        b[r + 0x14] = img.texel_size;
        b[r + 0x15] = img.format;
        u16(r + 0x16, 0x8000);
        u32(r + 0x18, l.pixels[i]);
        u32(r + 0x1C, 1u << 27);
        std::copy(img.pixels.begin(), img.pixels.end(), b.begin() + l.pixels[i]);
    }
    for (uint32_t i = 0; i < s.palettes.size(); ++i) {
        const BankPalette& p = s.palettes[i];
        uint32_t r = l.palettes + palette_size * i;
        put_name(b, r, p.name);
        b[r + 0x10] = 0;
        b[r + 0x11] = uint8_t(p.colours.empty() ? 0 : p.colours.size() - 1);
        u32(r + 0x14, l.colours[i]);
        for (uint32_t k = 0; k < p.colours.size(); ++k) u16(l.colours[i] + 2 * k, p.colours[k]);
    }
    return b;
}

uint32_t bank_image_pixels(const ModelBankSpec& spec, const std::string& name) {
    const Sorted s = sorted(spec);
    const Layout l = layout(s);
    for (uint32_t i = 0; i < s.images.size(); ++i) {
        if (s.images[i].name == name) return l.pixels[i];
    }
    throw std::invalid_argument("no image " + name);
}

uint32_t bank_palette_colours(const ModelBankSpec& spec, const std::string& name) {
    const Sorted s = sorted(spec);
    const Layout l = layout(s);
    for (uint32_t i = 0; i < s.palettes.size(); ++i) {
        if (s.palettes[i].name == name) return l.colours[i];
    }
    throw std::invalid_argument("no palette " + name);
}

ModelBankSpec car_bank_spec(const std::string& car_name, const std::vector<std::string>& part_names,
                            std::vector<BankImage> images, std::vector<BankPalette> palettes) {
    ModelBankSpec spec;
    for (const std::string& part : part_names) {
        spec.models.push_back(car_name + part);
    }
    spec.images = std::move(images);
    spec.palettes = std::move(palettes);
    return spec;
}

std::vector<uint8_t> lzss_literals(const std::vector<uint8_t>& data) {
    LzssWriter stream;
    for (uint8_t byte : data) {
        stream.literal(byte);
    }
    stream.end();
    return stream.bytes;
}

uint32_t Cartridge::add_raw_file(GameMemory& mem, uint32_t index, const std::vector<uint8_t>& stored, uint32_t size) {
    const uint32_t offset = uint32_t(rom_.size());
    rom_.insert(rom_.end(), stored.begin(), stored.end());
    rom_.resize((rom_.size() + 15) & ~size_t(15), 0);
    mem.put_u32(ml::game_file_offsets + 4 * index, offset);
    mem.put_u32(ml::game_file_sizes + 4 * index, size);
    return offset;
}

uint32_t Cartridge::add_file(GameMemory& mem, uint32_t index, const std::vector<uint8_t>& bytes) {
    return add_raw_file(mem, index, game_arena::unpacked_file(index) ? lzss_literals(bytes) : raw_deflate(bytes),
                        uint32_t(bytes.size()));
}

void Cartridge::install() {
    std::vector<uint8_t> rom = rom_;
    // The loaders read whole 4 KB buffers ahead of what they decode.
    rom.resize(rom.size() + 0x2000, 0);
    zarnik::set_rom_contents(std::move(rom));
}

} // namespace gamecode::testing
