#pragma once
// Model bank files as the game's cartridge holds them, for tests that load banks through the
// real loaders: named models, images and palettes in the layout the bank set-up relocates, packed
// for the unpacking loader, placed on a synthetic cartridge with the file tables pointing at them.
//
//   ModelBankSpec bank = car_bank_spec("RED", part_names, {{"RED_1_1", 8, 4, ci_pixels}}, {});
//   Cartridge cart;
//   cart.add_file(mem, 18, model_bank_file(bank));   // packed: file 18 is unpacked when loaded
//   cart.install();                                  // zarnik::set_rom_contents
//
// Every model is one node record with one entry whose display list is G_ENDDL, so set-up,
// lookup by name and instance creation work on it; an image's pixels and a palette's colours sit
// in the file and are relocated to the bank's block by the set-up.
#include <cstdint>
#include <string>
#include <vector>

#include "gamecode/testing/game_memory.hpp"

namespace gamecode::testing {

struct BankImage {
    std::string name;               // up to 16 characters
    uint16_t width = 0, height = 0;
    uint8_t texel_size = 1;         // 1: 8 bits
    uint8_t format = 2;             // 2 colour-indexed, 3 intensity-alpha
    std::vector<uint8_t> pixels;    // width x height bytes (zeros when empty)
};
struct BankPalette {
    std::string name;
    std::vector<uint16_t> colours;  // from entry 0
};
struct ModelBankSpec {
    std::vector<std::string> models;   // names, up to 16 characters
    std::vector<BankImage> images;
    std::vector<BankPalette> palettes;
};

// The file's bytes: header, node records, 24-byte model name entries, image and palette records
// (each table in the game's name order), then the images' pixels and the palettes' colours.
std::vector<uint8_t> model_bank_file(const ModelBankSpec& spec);
// Offset in the file of the named image's pixels or palette's colours (after sorting).
uint32_t bank_image_pixels(const ModelBankSpec& spec, const std::string& name);
uint32_t bank_palette_colours(const ModelBankSpec& spec, const std::string& name);

// A car's bank: its 39 part models named car_name + part_names[i] (as a "%s%s" format joins them),
// with the given slot textures and decals.
ModelBankSpec car_bank_spec(const std::string& car_name, const std::vector<std::string>& part_names,
                            std::vector<BankImage> images, std::vector<BankPalette> palettes = {});

// An LZSS stream of literals only, ended by the zero reference, as the unpacking loader reads it.
std::vector<uint8_t> lzss_literals(const std::vector<uint8_t>& data);

// A synthetic cartridge: files appended at 16-byte boundaries from 0x1000; the file offset table
// (0x80218000) and size table (0x80218400) entries are written as each file is added.
class Cartridge {
public:
    // Packs the file for the unpacking loader when its index is one the game unpacks; the size
    // table gets the unpacked size either way.
    uint32_t add_file(GameMemory& mem, uint32_t index, const std::vector<uint8_t>& bytes);
    // A file stored as given (for example a DEFLATE stream for the plain loader).
    uint32_t add_raw_file(GameMemory& mem, uint32_t index, const std::vector<uint8_t>& stored, uint32_t size);
    void install();

private:
    std::vector<uint8_t> rom_ = std::vector<uint8_t>(0x1000, 0);
};

} // namespace gamecode::testing
