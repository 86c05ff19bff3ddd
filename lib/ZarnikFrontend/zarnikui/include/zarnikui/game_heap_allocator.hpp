#pragma once
// The block allocator behind the game-memory heap: first fit over a free list, with its
// bookkeeping inside the region it manages, so the heap needs no host memory of its own.
//
// Blocks are 16-byte aligned (given a 16-byte aligned region) and carry a 16-byte header.
// The allocator takes no lock: its owner serialises every call.
#include <cstddef>
#include <cstdint>

namespace zarnikui {

struct GameHeapAllocator;

// The smallest region that holds the bookkeeping and one block.
inline constexpr std::size_t game_heap_min_region = 64;

// Sets up an allocator over [memory, memory + size). Null, with nothing written, when memory is
// null or not a multiple of 16, or size is below `game_heap_min_region` or 4 GiB or more.
GameHeapAllocator* game_heap_init(void* memory, std::size_t size);
// A block of at least `size` bytes, or null when size is 0 or no free block is large enough.
void* game_heap_alloc_block(GameHeapAllocator* allocator, uint32_t size);
// Returns a block, merging free neighbours. Null, and pointers that are not live blocks of this
// allocator, are ignored.
void game_heap_free_block(GameHeapAllocator* allocator, void* block);

// Bytes in free blocks (headers excluded) and the largest block that could be returned now.
std::size_t game_heap_free_bytes(const GameHeapAllocator* allocator);
std::size_t game_heap_largest_free(const GameHeapAllocator* allocator);

} // namespace zarnikui
