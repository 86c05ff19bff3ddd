// The CHD container over arbitrary bytes: open must refuse or succeed without faults, and every
// hunk of an opened image must read or fail cleanly.
#include "chd/chd_file.hpp"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vessik::chd;
    ChdFile file;
    auto read_at = [data, size](uint64_t offset, uint8_t* out, std::size_t n) {
        if (offset > size || n > size - offset) return false;
        std::memcpy(out, data + offset, n);
        return true;
    };
    if (!file.open(read_at, size)) return 0;
    std::vector<uint8_t> hunk(file.hunk_bytes());
    const uint32_t hunks = std::min<uint32_t>(file.hunk_count(), 64);
    for (uint32_t h = 0; h < hunks; ++h) file.read_hunk(h, hunk.data());
    return 0;
}
