#include "ozarur/game_memory.hpp"

#include "ozarur/platform/virtual_memory.hpp"

namespace ozarur {

void copy_to_game(uint8_t* rdram, GameAddress destination, const void* source, uint32_t size) {
    auto* bytes = static_cast<const uint8_t*>(source);
    for (uint32_t i = 0; i < size; i++) {
        game_byte(rdram, destination + i) = bytes[i];
    }
}

void copy_from_game(const uint8_t* rdram, void* destination, GameAddress source, uint32_t size) {
    auto* bytes = static_cast<uint8_t*>(destination);
    auto* base = const_cast<uint8_t*>(rdram);
    for (uint32_t i = 0; i < size; i++) {
        bytes[i] = game_byte(base, source + i);
    }
}

uint8_t* reserve_game_memory() {
    void* base = platform::reserve_memory(game_memory_reservation_size);
    if (base == nullptr) {
        return nullptr;
    }
    if (!platform::protect_memory(base, game_memory_usable_size, platform::Protection::read_write)) {
        platform::release_memory(base, game_memory_reservation_size);
        return nullptr;
    }
    return static_cast<uint8_t*>(base);
}

bool release_game_memory(uint8_t* rdram) {
    return platform::release_memory(rdram, game_memory_reservation_size);
}

} // namespace ozarur
