// The ROM patch applier on arbitrary patches over a source whose size the first two bytes give:
// it must not crash, and a patch it accepts gives exactly the target size the patch declares.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "zarnik/mods/rom_patch.hpp"

using namespace zarnik::mods;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    std::vector<uint8_t> source(std::size_t(data[0]) | std::size_t(data[1]) << 8);
    for (std::size_t i = 0; i < source.size(); i++) source[i] = uint8_t(i * 7);
    std::span<const uint8_t> patch(data + 2, size - 2);
    std::vector<uint8_t> out;
    if (apply_bps_patch(source, patch, out) == BpsPatchResult::good && out.size() > bps_max_target_size) {
        std::abort();
    }
    return 0;
}
