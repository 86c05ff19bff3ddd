// The LZS decoder over arbitrary bytes: it must end, within the input, with at most 17 output
// bytes per input byte pair.
#include "vessik/cars/lzs.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    vessik::cars::lzs_decompress(data, size, out);
    if (out.size() > size * 9) std::abort();
    return 0;
}
