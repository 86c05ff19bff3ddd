// decode_image on arbitrary bytes (DDS first, then every format stb_image reads).
#include <cstddef>
#include <cstdint>
#include <span>

#include "vessik/upscale/codecs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vessik::upscale::Image image;
    vessik::upscale::decode_image(std::span<const uint8_t>(data, size), image);
    return 0;
}
