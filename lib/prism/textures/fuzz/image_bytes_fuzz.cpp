// Image files handed to the UI by mods: any bytes decode to an image of the size they claim or to
// nothing, within bounded memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "prism/textures/image_bytes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<Prism::DecodedImage> image = Prism::decodeImageBytes(data, size);
    if (image && image->rgba.size() != size_t(image->width) * image->height * 4) {
        std::abort();
    }
    return 0;
}
