// Any bytes through both ".ghost" readers: no crash, no read past the bytes, and no allocation
// beyond what the bytes can hold (the run's memory limit catches one).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "vessik/progress/ghost.hpp"

namespace {

void read_both(std::span<const uint8_t> bytes) {
    vessik::ghost::Ghost ghost;
    vessik::ghost::decode_file(bytes, ghost);
    vessik::ghost::Header header;
    vessik::ghost::decode_header(bytes, header);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A file that declares the format's largest tick count and holds none of them.
    std::vector<uint8_t> huge(vessik::ghost::file_header_bytes + 12, 0);
    std::memcpy(huge.data(), vessik::ghost::file_magic, sizeof vessik::ghost::file_magic);
    uint32_t ticks = 0x4000000;
    std::memcpy(huge.data() + vessik::ghost::file_header_bytes + 8, &ticks, sizeof ticks);
    read_both(huge);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    read_both({data, size});
    return 0;
}
