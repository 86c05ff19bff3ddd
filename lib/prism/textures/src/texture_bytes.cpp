// Textures made from pixels the program hands over (the UI's images), outside the TMEM cache.
#include "prism/textures/image_bytes.hpp"
#include "prism/textures/texture.hpp"
#include "prism/textures/texture_cache.hpp"

namespace Prism {

namespace {
constexpr uint64_t kUploadRowAlignment = 256;
}

bool Texture::setRGBA32(keel::RenderDevice* device, keel::RenderCommandList* list, const uint8_t* bytes,
                        uint64_t byteCount, uint32_t width, uint32_t height, uint32_t rowPitch,
                        std::unique_ptr<keel::RenderBuffer>& uploadBuffer) {
    const uint64_t rowBytes = uint64_t(width) * 4;
    const uint64_t limit = device->getCapabilities().maxTextureSize;
    // All sizes in 64 bits: a large side must be refused, not wrapped into a small buffer.
    if (width == 0 || height == 0 || (limit != 0 && (width > limit || height > limit)) || rowPitch < rowBytes ||
        bytes == nullptr || byteCount < uint64_t(rowPitch) * (height - 1) + rowBytes) {
        return false;
    }
    keel::RenderTextureDesc desc;
    desc.dimension = keel::RenderTextureDimension::TEXTURE_2D;
    desc.width = width;
    desc.height = height;
    desc.format = keel::RenderFormat::R8G8B8A8_UNORM;
    auto image = device->createTexture(desc);
    if (image == nullptr) {
        return false;
    }
    const uint64_t pitch = (rowBytes + kUploadRowAlignment - 1) / kUploadRowAlignment * kUploadRowAlignment;
    uploadBuffer = device->createBuffer({pitch * height, keel::RenderHeapType::UPLOAD, 0, false});
    auto* mapped = static_cast<uint8_t*>(uploadBuffer->map());
    if (mapped == nullptr) {
        uploadBuffer.reset();
        return false;
    }
    copyRows(mapped, pitch, bytes, rowPitch, rowBytes, height);
    uploadBuffer->unmap();

    keel::RenderTextureBarrier barrier{image.get(), keel::RenderTextureLayout::COPY_DEST};
    list->barriers(keel::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
    list->copyTextureRegion(keel::RenderTextureCopyLocation::Subresource(image.get()),
                            keel::RenderTextureCopyLocation::PlacedFootprint(
                                uploadBuffer.get(), keel::RenderFormat::R8G8B8A8_UNORM, width, height, 1,
                                uint32_t(pitch / 4)));
    texture = std::move(image);
    format = keel::RenderFormat::R8G8B8A8_UNORM;
    this->width = width;
    this->height = height;
    mipmaps = 1;
    memorySize = rowBytes * height;
    return true;
}

std::unique_ptr<Texture> TextureCache::loadTextureFromBytes(keel::RenderDevice* device, keel::RenderCommandList* list,
                                                           std::vector<uint8_t> bytes,
                                                           std::unique_ptr<keel::RenderBuffer>& uploadBuffer) {
    std::optional<DecodedImage> image = decodeImageBytes(bytes.data(), bytes.size());
    if (!image) {
        return nullptr;
    }
    auto texture = std::make_unique<Texture>();
    if (!texture->setRGBA32(device, list, image->rgba.data(), image->rgba.size(), image->width, image->height,
                            image->width * 4, uploadBuffer)) {
        return nullptr;
    }
    return texture;
}

} // namespace Prism
