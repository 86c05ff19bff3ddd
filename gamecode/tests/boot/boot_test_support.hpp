#pragma once
// Test support for the boot segment's routines: one game memory for the test program, a
// context with a stack, and a stand-in cartridge with the completion-queue routines it needs.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ozarur/game_context.hpp"
#include "ozarur/game_memory.hpp"

namespace boot_test {

using ozarur::GameContext;
using ozarur::GameFunction;

// Game memory, reserved once per test program and shared by every test.
uint8_t* rdram();

// A fresh context with sp at a stack in the upper test area.
GameContext fresh_context(uint32_t sp = 0x80700000);

inline void set_arg(GameContext& ctx, int n, uint32_t value) { ozarur::set_gpr32(ctx, ozarur::reg::a0 + n, value); }
inline uint32_t v0(const GameContext& ctx) { return uint32_t(ctx.gpr[ozarur::reg::v0]); }

// Calls a routine with up to four word arguments.
uint32_t call(GameFunction* routine, GameContext& ctx, std::initializer_list<uint32_t> args = {});

void write_bytes(uint32_t address, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_bytes(uint32_t address, uint32_t size);
void write_text(uint32_t address, const char* text);
std::string read_text(uint32_t address);

// A cartridge image behind the replacements of the cartridge transfer, the cache calls and
// the message receive, registered at their game addresses. Transfers complete at once and
// count one message for their queue; a receive that would have to block throws. Reads past
// the image give zeros.
struct FakeCartridge {
    std::vector<uint8_t> image;
    std::map<uint32_t, int> pending;        // completion messages per queue
    std::vector<uint32_t> transfer_offsets; // cartridge offset of every transfer, in order
    std::vector<uint32_t> transfer_targets;

    FakeCartridge();   // registers the routines; only one lives at a time
    ~FakeCartridge();
    static FakeCartridge* current;
};

// The decoder's tables at the game addresses the decoder reads them from (the values the
// game image carries are those of the DEFLATE format).
void seed_deflate_tables();

} // namespace boot_test
