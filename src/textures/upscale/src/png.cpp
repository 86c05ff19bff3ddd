#include "vessik/upscale/codecs.hpp"

#include <climits>
#include <cstring>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace vessik::upscale {

namespace {

void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool decode_with_stb(std::span<const uint8_t> bytes, Image& out) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) {
        return false;
    }
    const auto* data = bytes.data();
    const int length = int(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The declared size is checked before anything is allocated for the pixels.
    if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0 || width <= 0 || height <= 0 ||
        uint32_t(width) > kMaxDecodedSide || uint32_t(height) > kMaxDecodedSide) {
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return false;
    }
    out.width = uint32_t(width);
    out.height = uint32_t(height);
    out.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return true;
}

} // namespace

bool encode_png(const Image& image, std::vector<uint8_t>& out) {
    if (image.width == 0 || image.height == 0 || image.width > INT_MAX / 4 || image.height > INT_MAX ||
        image.rgba.size() < size_t(image.width) * image.height * 4) {
        return false;
    }
    out.clear();
    return stbi_write_png_to_func(append, &out, int(image.width), int(image.height), 4, image.rgba.data(),
                                  int(image.width * 4)) != 0;
}

bool write_png(const std::filesystem::path& path, const Image& image) {
    std::vector<uint8_t> bytes;
    return encode_png(image, bytes) && write_file(path, bytes);
}

bool decode_image(std::span<const uint8_t> bytes, Image& out) {
    return decode_dds(bytes, out) || decode_with_stb(bytes, out);
}

bool load_image_file(const std::filesystem::path& path, Image& out) {
    return decode_with_stb(read_file(path), out);
}

} // namespace vessik::upscale
