#pragma once
// Cartridge DMA: transfers between game memory and the two images that stand for the
// cartridge, the ROM (physical 0x10000000 up) and save memory (the SRAM window, physical
// 0x08000000 up, for save types 3 and 5). Each transfer completes at once on the calling game
// thread and posts message 0 to the named queue through the host-message queue.
//
// Transfers never reach past an image: ROM bytes beyond its end and save-window bytes beyond
// the save buffer read as 0, and writes beyond the save buffer are dropped.
#include <cstdint>
#include <span>

#include "ozarur/game_context.hpp"
#include "ozarur/replacements.hpp"

namespace zarnik {

inline constexpr uint32_t cart_handle_address = 0x8080'0000u;
inline constexpr uint32_t rom_physical_base = 0x1000'0000u;
inline constexpr uint32_t sram_physical_base = 0x0800'0000u;

enum class DmaDirection : uint32_t { read = 0, write = 1 };

// direction 0 reads from the cartridge into game memory; anything else writes.
void do_dma(uint8_t* rdram, uint32_t queue, int32_t address, uint32_t physical, uint32_t length, uint32_t direction);
// ROM into game memory with no message (the start-up copy of the boot code).
void read_rom(uint8_t* rdram, int32_t address, uint32_t physical, uint32_t length);

// Replacements of the game's cartridge routines.
void osPiStartDma_zarnik(uint8_t* rdram, ozarur::GameContext* ctx);
void osCartRomInit_zarnik(uint8_t* rdram, ozarur::GameContext* ctx);
void pi_manager_stub_80006120(uint8_t* rdram, ozarur::GameContext* ctx);  // does nothing
[[noreturn]] void osEPiRawStartDma_zarnik(uint8_t* rdram, ozarur::GameContext* ctx);

// The four by game address, beside ozarur::replaced_system_routines().
std::span<const ozarur::ReplacedRoutine> replaced_cartridge_routines();

} // namespace zarnik
