#include "vessik/content/brimlow_rom.hpp"

#include <mutex>

namespace vessik::brimlow {

namespace {
struct RomHolder {
    std::mutex mutex;
    RomImage image;
};
RomHolder& holder() {
    static RomHolder instance;
    return instance;
}
} // namespace

RomImage rom() {
    std::lock_guard lock(holder().mutex);
    return holder().image;
}

void set_rom(RomImage image) {
    std::lock_guard lock(holder().mutex);
    holder().image = std::move(image);
}

uint32_t read_rom_word(std::span<const uint8_t> image, uint32_t address) {
    if (address < 0x80053710 || address > 0x800E861C) {
        return 0;
    }
    uint64_t at = address - 0x800369B0u;
    if (at + 4 > image.size()) {
        return 0;
    }
    return uint32_t(image[at]) << 24 | uint32_t(image[at + 1]) << 16 | uint32_t(image[at + 2]) << 8 | image[at + 3];
}

} // namespace vessik::brimlow
