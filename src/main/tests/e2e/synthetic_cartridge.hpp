#pragma once
// A cartridge image built for the end-to-end boot: a header, the boot segment at ROM 0x1000
// carrying the DEFLATE tables its decoder reads, and a packed main segment at the offset the
// boot code unpacks from. Deterministic, so the test and the test game agree on its digest.
#include <cstdint>
#include <vector>

namespace vessik::e2e {

// Big-endian, as stored.
const std::vector<uint8_t>& synthetic_cartridge();
// The same image in the byte-swapped ".v64" order.
std::vector<uint8_t> byte_swapped(const std::vector<uint8_t>& image);

} // namespace vessik::e2e
