// The DDS header reader and decoder on arbitrary bytes: no read outside the input, no huge
// allocation from a lying header.
#include <cstddef>
#include <cstdint>
#include <span>

#include "vessik/upscale/codecs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    vessik::upscale::DdsInfo info;
    vessik::upscale::parse_dds_header(bytes, info);
    vessik::upscale::Image image;
    vessik::upscale::decode_dds(bytes, image);
    return 0;
}
