#pragma once
// The LZSS variant that the sequel's packed files use. A flag byte governs the next eight items,
// least significant bit first: a set bit is one literal byte, a clear bit a two-byte reference
// (distance = high nibble of the first byte << 8 | second byte, counted back from the end of the
// output; length = low nibble + 2, copied byte by byte so it may overlap what it produces; bytes
// before the output's start read as 0). The pair 0, 0 ends the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vessik::cars {

// Clears `out` and decodes into it. False when the input ends before the end pair or inside an
// item, or for a reference of distance 0 (outside the format); `out` then holds what was decoded.
bool lzs_decompress(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out);

} // namespace vessik::cars
