#pragma once
// The game-memory heap: the game memory above the game and the mods' code, from which natives,
// converters and mods take blocks. Mods reach it as the exports "zarnik_alloc" and
// "zarnik_free".
//
// `init_heap` runs once per game start on the Game Start Thread, after mods are loaded at
// 0x81000000. Allocation and freeing may then come from any thread (game threads, converter
// workers); one lock serialises them.
#include <cstdint>

#include "ozarur/game_context.hpp"

namespace zarnik {

// Sets up the heap from `address` (rounded up to 16) to the end of usable game memory and prints
// "Initializing zarnik heap at offset 0x%08X with size 0x%08X". False, with an error message and
// no heap, when the address leaves no room (mods using 496 MiB or more) or lies below game memory.
bool init_heap(uint8_t* rdram, uint32_t address);
// A host pointer into game memory, 16-byte aligned; null when there is no room or no heap.
void* game_heap_alloc(uint8_t* rdram, uint32_t size);
// The same block as a game address; 0 when there is no room or no heap.
uint32_t game_heap_alloc_address(uint8_t* rdram, uint32_t size);
// Returns a block; null and pointers that are not heap blocks are ignored.
void game_heap_free(uint8_t* rdram, void* block);

// The heap's range as game-memory offsets (0 and 0 when there is no heap).
uint32_t game_heap_offset();
uint32_t game_heap_size();

// Mod exports: a0 = size, v0 = block's game address (0 when there is no room); a0 = address.
void zarnik_alloc(uint8_t* rdram, ozarur::GameContext* context);
void zarnik_free(uint8_t* rdram, ozarur::GameContext* context);
void register_memory_exports();

} // namespace zarnik
