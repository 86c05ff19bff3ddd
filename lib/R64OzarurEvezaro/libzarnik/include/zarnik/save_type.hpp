#pragma once
// The kind and size of a cartridge's save memory.
#include <cstdint>

namespace zarnik {

enum class SaveType : uint32_t {
    none = 0,
    eep4k = 1,      // 512 bytes
    eep16k = 2,     // 2048 bytes
    sram = 3,       // 32768 bytes, reachable through the SRAM window
    flashram = 4,   // 131072 bytes
    sram_large = 5, // 131072 bytes, reachable through the SRAM window
};

constexpr uint32_t save_memory_size(SaveType type) {
    switch (type) {
    case SaveType::eep4k: return 512;
    case SaveType::eep16k: return 2048;
    case SaveType::sram: return 32768;
    case SaveType::flashram:
    case SaveType::sram_large: return 131072;
    default: return 0;
    }
}

constexpr bool is_sram_window_save(SaveType type) { return type == SaveType::sram || type == SaveType::sram_large; }

} // namespace zarnik
