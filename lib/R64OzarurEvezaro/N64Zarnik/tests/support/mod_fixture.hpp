#pragma once
// A code mod built from the MIPS fixtures at test-build time ("mod_syms.bin" and
// "mod_binary.bin" in fixtures/NAME), read through the symbol file reader and placed into game
// memory at its sections' vrams, and a game-memory reservation that frees itself.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "N64Zarnik/symbol_file.hpp"
#include "ozarur/game_memory.hpp"

namespace N64Zarnik::test {

inline std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class GameMemory {
public:
    GameMemory() : rdram_(ozarur::reserve_game_memory()) {}
    ~GameMemory() {
        if (rdram_ != nullptr) ozarur::release_game_memory(rdram_);
    }
    GameMemory(const GameMemory&) = delete;
    GameMemory& operator=(const GameMemory&) = delete;
    uint8_t* get() const { return rdram_; }

private:
    uint8_t* rdram_;
};

struct ModFixture {
    TranslationContext context;

    // Reads fixtures/NAME; a failed read fails the calling test.
    explicit ModFixture(const std::string& name) {
        std::filesystem::path dir = std::filesystem::path(N64ZARNIK_FIXTURE_DIR) / name;
        std::vector<uint8_t> symbols = read_file(dir / "mod_syms.bin");
        std::vector<uint8_t> binary = read_file(dir / "mod_binary.bin");
        EXPECT_EQ(read_mod_symbol_file(symbols, binary, {}, context), ModSymbolsError::ok) << name;
        context.binary = std::move(binary);
    }

    // Copies every section to its vram and clears its bss.
    void load(uint8_t* rdram) const {
        for (const Section& section : context.sections) {
            ozarur::copy_to_game(rdram, section.vram, context.binary.data() + section.rom_offset, section.size);
            for (uint32_t i = 0; i < section.bss_size; i++) ozarur::game_byte(rdram, section.vram + section.size + i) = 0;
        }
    }

    // The function exported under `name`; SIZE_MAX when there is none.
    std::size_t function(const std::string& name) const {
        for (std::size_t i = 0; i < context.functions.size(); i++) {
            if (context.functions[i].name == name) return i;
        }
        ADD_FAILURE() << "no function " << name;
        return SIZE_MAX;
    }
    uint32_t vram(const std::string& name) const {
        std::size_t index = function(name);
        return index == SIZE_MAX ? 0 : context.functions[index].vram;
    }
};

} // namespace N64Zarnik::test
