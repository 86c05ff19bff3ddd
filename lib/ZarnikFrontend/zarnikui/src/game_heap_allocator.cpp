#include "zarnikui/game_heap_allocator.hpp"

#include <cstring>

namespace zarnikui {

// Layout inside the region, all fields host-order 32-bit offsets from the region's start:
//   0x00 control: magic, end (offset past the last block), head of the free list, spare
//   0x10 first block
// A block: header {size including header, size of the block before it (0 for the first),
// tag | used bit, spare}, then its payload. A free block keeps {next free, previous free} at the
// start of its payload; 0 ends the list (offset 0 is the control record, never a block).
// Neighbours are found through the sizes, which makes merging on free O(1).
namespace {

constexpr uint32_t region_magic = 0x4748'4541u;  // "GHEA"
constexpr uint32_t block_tag = 0x424C'0000u;     // marks a header written by this allocator
constexpr uint32_t tag_mask = 0xFFFF'0000u;
constexpr uint32_t used_bit = 1;
constexpr uint32_t header_size = 16;
constexpr uint32_t first_block = 16;
constexpr uint32_t min_block = 32;  // a header and the two free-list links, rounded to 16

struct Region {
    uint8_t* base;

    uint32_t load(uint32_t offset) const {
        uint32_t value;
        std::memcpy(&value, base + offset, 4);
        return value;
    }
    void store(uint32_t offset, uint32_t value) const { std::memcpy(base + offset, &value, 4); }

    uint32_t end() const { return load(4); }
    uint32_t head() const { return load(8); }
    void set_head(uint32_t block) const { store(8, block); }

    uint32_t size(uint32_t block) const { return load(block); }
    uint32_t prev_size(uint32_t block) const { return load(block + 4); }
    uint32_t flags(uint32_t block) const { return load(block + 8); }
    bool used(uint32_t block) const { return (flags(block) & used_bit) != 0; }
    uint32_t next_free(uint32_t block) const { return load(block + header_size); }
    uint32_t prev_free(uint32_t block) const { return load(block + header_size + 4); }

    void write_header(uint32_t block, uint32_t size, uint32_t prev_size, bool used) const {
        store(block, size);
        store(block + 4, prev_size);
        store(block + 8, block_tag | (used ? used_bit : 0));
        store(block + 12, 0);
    }
    // Keeps the following block's back link right after `block` changed size.
    void fix_next_prev_size(uint32_t block) const {
        uint32_t next = block + size(block);
        if (next < end()) {
            store(next + 4, size(block));
        }
    }

    void unlink(uint32_t block) const {
        uint32_t next = next_free(block);
        uint32_t prev = prev_free(block);
        if (prev != 0) {
            store(prev + header_size, next);
        } else {
            set_head(next);
        }
        if (next != 0) {
            store(next + header_size + 4, prev);
        }
    }
    void push(uint32_t block) const {
        uint32_t old = head();
        store(block + header_size, old);
        store(block + header_size + 4, 0);
        if (old != 0) {
            store(old + header_size + 4, block);
        }
        set_head(block);
    }
};

Region region_of(const GameHeapAllocator* allocator) {
    return Region{reinterpret_cast<uint8_t*>(const_cast<GameHeapAllocator*>(allocator))};
}

} // namespace

GameHeapAllocator* game_heap_init(void* memory, std::size_t size) {
    if (memory == nullptr || (reinterpret_cast<uintptr_t>(memory) & 15) != 0 || size < game_heap_min_region ||
        size >= 0x1'0000'0000ull) {
        return nullptr;
    }
    Region region{static_cast<uint8_t*>(memory)};
    uint32_t end = uint32_t(size) & ~15u;
    region.store(0, region_magic);
    region.store(4, end);
    region.store(8, 0);
    region.store(12, 0);
    region.write_header(first_block, end - first_block, 0, false);
    region.push(first_block);
    return static_cast<GameHeapAllocator*>(memory);
}

void* game_heap_alloc_block(GameHeapAllocator* allocator, uint32_t size) {
    if (allocator == nullptr || size == 0) {
        return nullptr;
    }
    Region region = region_of(allocator);
    // 64-bit so that sizes near 4 GiB cannot wrap into a small request.
    uint64_t wanted = ((uint64_t(size) + 15) & ~uint64_t(15)) + header_size;
    if (wanted < min_block) {
        wanted = min_block;
    }
    if (wanted > region.end()) {
        return nullptr;
    }
    uint32_t need = uint32_t(wanted);
    for (uint32_t block = region.head(); block != 0; block = region.next_free(block)) {
        uint32_t have = region.size(block);
        if (have < need) {
            continue;
        }
        region.unlink(block);
        if (have - need >= min_block) {
            uint32_t rest = block + need;
            region.write_header(block, need, region.prev_size(block), true);
            region.write_header(rest, have - need, need, false);
            region.fix_next_prev_size(rest);
            region.push(rest);
        } else {
            region.write_header(block, have, region.prev_size(block), true);
        }
        return region.base + block + header_size;
    }
    return nullptr;
}

void game_heap_free_block(GameHeapAllocator* allocator, void* pointer) {
    if (allocator == nullptr || pointer == nullptr) {
        return;
    }
    Region region = region_of(allocator);
    auto* bytes = static_cast<uint8_t*>(pointer);
    if (bytes < region.base + first_block + header_size || bytes >= region.base + region.end() ||
        ((bytes - region.base) & 15) != 0) {
        return;
    }
    uint32_t block = uint32_t(bytes - region.base) - header_size;
    uint32_t flags = region.flags(block);
    uint32_t size = region.size(block);
    // A double free or a pointer into the middle of a block must not corrupt the lists.
    if ((flags & tag_mask) != block_tag || (flags & used_bit) == 0 || size < min_block ||
        size > region.end() - block) {
        return;
    }
    uint32_t next = block + size;
    if (next < region.end() && !region.used(next)) {
        region.unlink(next);
        size += region.size(next);
    }
    uint32_t prev_size = region.prev_size(block);
    if (prev_size != 0 && !region.used(block - prev_size)) {
        uint32_t prev = block - prev_size;
        region.unlink(prev);
        size += region.size(prev);
        block = prev;
    }
    region.write_header(block, size, region.prev_size(block), false);
    region.fix_next_prev_size(block);
    region.push(block);
}

std::size_t game_heap_free_bytes(const GameHeapAllocator* allocator) {
    Region region = region_of(allocator);
    std::size_t total = 0;
    for (uint32_t block = region.head(); block != 0; block = region.next_free(block)) {
        total += region.size(block) - header_size;
    }
    return total;
}

std::size_t game_heap_largest_free(const GameHeapAllocator* allocator) {
    Region region = region_of(allocator);
    std::size_t largest = 0;
    for (uint32_t block = region.head(); block != 0; block = region.next_free(block)) {
        std::size_t payload = region.size(block) - header_size;
        largest = payload > largest ? payload : largest;
    }
    return largest;
}

} // namespace zarnikui
