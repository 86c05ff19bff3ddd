#include "natives_state.hpp"

#include "zarnik/game_heap.hpp"

namespace vessik::race {

NativesState& natives_state() {
    static NativesState state;
    return state;
}

Settings& settings() {
    static Settings instance;
    return instance;
}

uint32_t heap_block(uint8_t* rdram, uint32_t size) {
    void* block = zarnik::game_heap_alloc(rdram, size);
    if (block == nullptr) {
        return 0;
    }
    return ozarur::game_memory_base_address + uint32_t(static_cast<uint8_t*>(block) - rdram);
}

void reset_game_natives() { natives_state() = {}; }

} // namespace vessik::race
