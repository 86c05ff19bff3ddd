#include "zarnik/game_heap.hpp"

#include <cstdio>
#include <mutex>
#include <string>

#include "ozarur/error.hpp"
#include "ozarur/game_memory.hpp"
#include "zarnik/sections.hpp"
#include "zarnikui/game_heap_allocator.hpp"

namespace zarnik {

namespace {

struct GameHeap {
    std::mutex mutex;
    uint32_t offset = 0;
    uint32_t size = 0;
    bool ready = false;
};

GameHeap& heap() {
    static GameHeap instance;
    return instance;
}

// The allocator's bookkeeping lives at the start of the heap region itself.
zarnikui::GameHeapAllocator* allocator(uint8_t* rdram, const GameHeap& state) {
    return reinterpret_cast<zarnikui::GameHeapAllocator*>(rdram + state.offset);
}

} // namespace

bool init_heap(uint8_t* rdram, uint32_t address) {
    GameHeap& state = heap();
    std::lock_guard lock(state.mutex);
    state.ready = false;
    state.offset = 0;
    state.size = 0;
    // 64-bit so that an address near the top cannot wrap the rounding or the size.
    uint64_t aligned = (uint64_t(address) + 15) & ~uint64_t(15);
    uint64_t start = ozarur::game_memory_base_address;
    uint64_t end = start + ozarur::game_memory_usable_size;
    if (aligned < start || aligned + zarnikui::game_heap_min_region > end) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "The mods use too much game memory (up to 0x%08X): no room is left for the zarnik heap.",
                      address);
        ozarur::show_error_message(text);
        return false;
    }
    uint32_t offset = uint32_t(aligned - start);
    uint32_t size = ozarur::game_memory_usable_size - offset;
    std::printf("Initializing zarnik heap at offset 0x%08X with size 0x%08X\n", offset, size);
    std::fflush(stdout);
    if (zarnikui::game_heap_init(rdram + offset, size) == nullptr) {
        return false;
    }
    state.offset = offset;
    state.size = size;
    state.ready = true;
    return true;
}

void* game_heap_alloc(uint8_t* rdram, uint32_t size) {
    GameHeap& state = heap();
    std::lock_guard lock(state.mutex);
    if (!state.ready) {
        return nullptr;
    }
    return zarnikui::game_heap_alloc_block(allocator(rdram, state), size);
}

void game_heap_free(uint8_t* rdram, void* block) {
    GameHeap& state = heap();
    std::lock_guard lock(state.mutex);
    if (!state.ready) {
        return;
    }
    zarnikui::game_heap_free_block(allocator(rdram, state), block);
}

uint32_t game_heap_offset() {
    std::lock_guard lock(heap().mutex);
    return heap().offset;
}

uint32_t game_heap_size() {
    std::lock_guard lock(heap().mutex);
    return heap().size;
}

uint32_t game_heap_alloc_address(uint8_t* rdram, uint32_t size) {
    auto* block = static_cast<uint8_t*>(game_heap_alloc(rdram, size));
    return block == nullptr ? 0 : uint32_t(block - rdram) + ozarur::game_memory_base_address;
}

void zarnik_alloc(uint8_t* rdram, ozarur::GameContext* context) {
    ozarur::set_result(*context, game_heap_alloc_address(rdram, ozarur::arg_u32(*context, ozarur::reg::a0)));
}

void zarnik_free(uint8_t* rdram, ozarur::GameContext* context) {
    uint32_t address = ozarur::arg_u32(*context, ozarur::reg::a0);
    if (address != 0) {
        game_heap_free(rdram, ozarur::game_pointer(rdram, address));
    }
}

void register_memory_exports() {
    mods::register_base_export("zarnik_alloc", zarnik_alloc);
    mods::register_base_export("zarnik_free", zarnik_free);
}

} // namespace zarnik
