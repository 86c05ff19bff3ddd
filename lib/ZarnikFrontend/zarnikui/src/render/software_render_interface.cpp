#include "software_render_interface.hpp"

#include <algorithm>

#include "queued_images.hpp"

namespace zarnikui {

void SoftwareRenderInterface::start(int32_t width, int32_t height) {
    if (width != this->width() || height != this->height()) {
        resize(width, height);
    } else {
        clear({0, 0, 0, 0});
    }
}

void SoftwareRenderInterface::end(keel::MemoryFramebuffer& target) const {
    // The picture was blended over transparent black, so its colours are already weighted by
    // their alpha: over the target as they stand.
    const int w = std::min<int>(width(), int(target.getWidth()));
    const int h = std::min<int>(height(), int(target.getHeight()));
    for (int y = 0; y < h; y++) {
        const uint8_t* source = &pixels()[size_t(y) * width() * 4];
        uint8_t* destination = &target.pixels()[size_t(y) * target.getWidth() * 4];
        for (int x = 0; x < w * 4; x += 4) {
            const int keep = 255 - source[x + 3];
            for (int c = 0; c < 4; c++) {
                destination[x + c] = uint8_t(std::min(255, source[x + c] + (destination[x + c] * keep + 127) / 255));
            }
        }
    }
}

bool SoftwareRenderInterface::LoadTexture(uiengine::TextureHandle& handle, uiengine::Vector2i& dimensions,
                                          const std::string& source) {
    const ImageFromBytes* image = images_->find(source);
    if (image == nullptr) {
        const uint8_t clear[4] = {0, 0, 0, 0};
        dimensions = {1, 1};
        return GenerateTexture(handle, clear, dimensions);
    }
    std::optional<Prism::DecodedImage> pixels = decode_image(*image);
    if (!pixels) {
        return false;
    }
    dimensions = {int(pixels->width), int(pixels->height)};
    if (!GenerateTexture(handle, pixels->rgba.data(), dimensions)) {
        return false;
    }
    named_.add(handle, source);
    return true;
}

void SoftwareRenderInterface::ReleaseTexture(uiengine::TextureHandle handle) {
    named_.forget(handle);
    CpuRasteriser::ReleaseTexture(handle);
}

bool SoftwareRenderInterface::release_image(const std::string& name) {
    const std::vector<uint64_t> handles = named_.take(name);
    for (uint64_t handle : handles) CpuRasteriser::ReleaseTexture(handle);
    return !handles.empty();
}

} // namespace zarnikui
