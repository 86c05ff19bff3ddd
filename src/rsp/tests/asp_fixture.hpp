#pragma once
// A small audio-task harness: microcode data written by the test, a command list in game
// memory, and the task run through the runtime's task runner.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "ozarur/rsp.hpp"

namespace vessik::rsp::test {

// Game addresses the fixtures use.
inline constexpr uint32_t ucode_data_address = 0x80100000;
inline constexpr uint32_t list_address = 0x80200000;
inline constexpr uint32_t state_address = 0x80300000;  // physical 0x300000
inline constexpr uint32_t samples_address = 0x80400000;

// Microcode-data constants (the real ones come from the game; these are the test's own).
inline constexpr int16_t k3_adpcm = 0x0020;
inline constexpr int16_t k2_adpcm = 0x0800;
inline constexpr int16_t k6_mix = 0x7FFF;

// Opcodes of the game's command lists.
enum Op : uint32_t {
    op_noop = 0x00, op_adpcm = 0x01, op_clear = 0x02, op_envmixer = 0x03, op_load = 0x04,
    op_resample = 0x05, op_save = 0x06, op_segment = 0x07, op_set_buffer = 0x08,
    op_set_volume = 0x09, op_dmem_move = 0x0A, op_load_book = 0x0B, op_mixer = 0x0C,
    op_interleave = 0x0D, op_pole = 0x0E, op_set_loop = 0x0F,
};

inline uint32_t w0_of(uint32_t op, uint32_t flags, uint32_t low16) {
    return (op << 24) | ((flags & 0xFF) << 16) | (low16 & 0xFFFF);
}

class AspTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Writes the default microcode data (constants, jump table, masks, lane constants and a
    // Catmull-Rom filter table) into game memory.
    void write_ucode_data();
    void add(uint32_t w0, uint32_t w1) { list_.push_back(w0), list_.push_back(w1); }
    // Commands that load `size` bytes from a game address to DMEM 0x5C0 + offset (they leave
    // the input buffer at that offset and the count at size).
    void add_load(uint16_t offset, uint32_t game_address, uint16_t size) {
        add(w0_of(op_set_buffer, 0, offset), size);
        add(w0_of(op_load, 0, 0), game_address & 0xFFFFFF);
    }
    // Runs the list (or data_size bytes of it) as one task; returns aspMain's exit value.
    int run(int64_t data_size = -1);

    // DMEM and game memory in the console's byte order.
    static uint8_t& dmem8(uint32_t a) { return ozarur::rsp::dmem_byte(a); }
    static uint16_t dmem16(uint32_t a) { return uint16_t(dmem8(a) << 8 | dmem8(a + 1)); }
    static int16_t dmem_s16(uint32_t a) { return int16_t(dmem16(a)); }
    static void set_dmem16(uint32_t a, uint16_t v) { dmem8(a) = uint8_t(v >> 8), dmem8(a + 1) = uint8_t(v); }
    static uint32_t dmem32(uint32_t a) { return uint32_t(dmem16(a)) << 16 | dmem16(a + 2); }
    static void set_dmem32(uint32_t a, uint32_t v) { set_dmem16(a, uint16_t(v >> 16)), set_dmem16(a + 2, uint16_t(v)); }
    static uint8_t& game8(uint32_t a) { return ozarur::game_byte(rdram_, a); }
    static int16_t game_s16(uint32_t a) { return int16_t(game8(a) << 8 | game8(a + 1)); }
    static void set_game16(uint32_t a, uint16_t v) { game8(a) = uint8_t(v >> 8), game8(a + 1) = uint8_t(v); }
    static void set_ucode16(uint32_t dmem_offset, uint16_t v) { set_game16(ucode_data_address + dmem_offset, v); }

    static uint8_t* rdram_;
    std::vector<uint32_t> list_;
};

} // namespace vessik::rsp::test
