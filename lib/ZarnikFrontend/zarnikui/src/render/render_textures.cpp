// Textures of the render interface: handles 0 (white) and 1 (transparent) made on first use,
// generated textures uploaded through one growing buffer, and images queued by name.
#include <cstring>

#include "prism/textures/image_bytes.hpp"
#include "prism/textures/texture_cache.hpp"
#include "queued_images.hpp"
#include "render_interface_prism.hpp"

namespace zarnikui {

namespace {
constexpr uint64_t kUploadRowAlignment = 256;
}

void RmlRenderInterface_Prism_impl::run_copy_list() {
    copy_queue_->executeCommandList(copy_list_.get(), copy_fence_.get());
    copy_queue_->waitForCommandFence(copy_fence_.get());
}

RmlRenderInterface_Prism_impl::TextureData RmlRenderInterface_Prism_impl::make_entry(
    std::unique_ptr<keel::RenderTexture> texture) {
    TextureData entry;
    entry.descriptor_set = device_->createDescriptorSet(texture_set_template_.descriptorSetDesc);
    entry.descriptor_set->setTexture(texture_slot_, texture.get(), keel::RenderTextureLayout::SHADER_READ);
    entry.texture = std::move(texture);
    return entry;
}

void RmlRenderInterface_Prism_impl::retire(TextureData entry) {
    // A draw recorded earlier in this frame may still sample it.
    retired_textures_.push_back(std::move(entry));
}

bool RmlRenderInterface_Prism_impl::create_texture(uiengine::TextureHandle handle, const uint8_t* rgba,
                                                   uiengine::Vector2i dimensions) {
    // Sizes in 64 bits, and sides past the device's limit refused before anything is allocated.
    const uint64_t limit = device_->getCapabilities().maxTextureSize;
    if (dimensions.x <= 0 || dimensions.y <= 0 || rgba == nullptr ||
        (limit != 0 && (uint64_t(dimensions.x) > limit || uint64_t(dimensions.y) > limit))) {
        return false;
    }
    const uint32_t width = uint32_t(dimensions.x), height = uint32_t(dimensions.y);
    keel::RenderTextureDesc desc;
    desc.dimension = keel::RenderTextureDimension::TEXTURE_2D;
    desc.width = width;
    desc.height = height;
    desc.format = keel::RenderFormat::R8G8B8A8_UNORM;
    auto texture = device_->createTexture(desc);
    if (texture == nullptr) {
        return false;
    }
    const uint64_t row_bytes = uint64_t(width) * 4;
    const uint64_t pitch = (row_bytes + kUploadRowAlignment - 1) / kUploadRowAlignment * kUploadRowAlignment;
    const uint64_t needed = pitch * height;
    if (upload_capacity_ < needed) {
        // The last upload was waited for: the old buffer is free.
        upload_capacity_ = needed * 3 / 2;
        upload_buffer_ = device_->createBuffer({upload_capacity_, keel::RenderHeapType::UPLOAD, 0, false});
    }
    auto* mapped = static_cast<uint8_t*>(upload_buffer_->map());
    if (mapped == nullptr) {
        return false;
    }
    Prism::copyRows(mapped, pitch, rgba, row_bytes, row_bytes, height);
    upload_buffer_->unmap();

    copy_list_->begin();
    keel::RenderTextureBarrier barrier{texture.get(), keel::RenderTextureLayout::COPY_DEST};
    copy_list_->barriers(keel::RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
    copy_list_->copyTextureRegion(keel::RenderTextureCopyLocation::Subresource(texture.get()),
                                  keel::RenderTextureCopyLocation::PlacedFootprint(
                                      upload_buffer_.get(), keel::RenderFormat::R8G8B8A8_UNORM, width, height, 1,
                                      uint32_t(pitch / 4)));
    copy_list_->end();
    run_copy_list();
    textures_[handle] = make_entry(std::move(texture));
    return true;
}

bool RmlRenderInterface_Prism_impl::GenerateTexture(uiengine::TextureHandle& handle, const uint8_t* rgba,
                                                    uiengine::Vector2i dimensions) {
    if (dimensions.x == 0 || dimensions.y == 0) {
        handle = 0;
        return true;
    }
    handle = next_handle_++;
    return create_texture(handle, rgba, dimensions);
}

bool RmlRenderInterface_Prism_impl::UpdateTexture(uiengine::TextureHandle handle, const uint8_t* rgba,
                                                  uiengine::Vector2i dimensions) {
    auto found = textures_.find(handle);
    if (handle <= 1 || found == textures_.end()) {
        return false;
    }
    retire(std::move(found->second));
    textures_.erase(found);
    return create_texture(handle, rgba, dimensions);
}

void RmlRenderInterface_Prism_impl::ReleaseTexture(uiengine::TextureHandle handle) {
    if (handle <= 1) {
        return;
    }
    auto found = textures_.find(handle);
    if (found != textures_.end()) {
        retire(std::move(found->second));
        textures_.erase(found);
    }
    named_.forget(handle);
}

bool RmlRenderInterface_Prism_impl::release_image(const std::string& name) {
    const std::vector<uint64_t> handles = named_.take(name);
    for (uint64_t handle : handles) ReleaseTexture(handle);
    return !handles.empty();
}

bool RmlRenderInterface_Prism_impl::LoadTexture(uiengine::TextureHandle& handle, uiengine::Vector2i& dimensions,
                                                const std::string& source) {
    const ImageFromBytes* image = images_->find(source);
    if (image == nullptr) {
        // Not handed over (yet): a transparent placeholder, reported as loaded.
        handle = 1;
        dimensions = {1, 1};
        return true;
    }
    std::unique_ptr<keel::RenderBuffer> upload;
    std::unique_ptr<Prism::Texture> texture;
    copy_list_->begin();
    if (image->kind == ImageFromBytes::file) {
        texture = Prism::TextureCache::loadTextureFromBytes(device_, copy_list_.get(), image->bytes, upload);
    } else if (image->kind == ImageFromBytes::rgba32 && raw_image_size_matches(*image)) {
        texture = std::make_unique<Prism::Texture>();
        if (!texture->setRGBA32(device_, copy_list_.get(), image->bytes.data(), image->bytes.size(),
                                uint32_t(image->width), uint32_t(image->height), uint32_t(image->width) * 4, upload)) {
            texture.reset();
        }
    }
    copy_list_->end();
    run_copy_list();
    if (texture == nullptr || texture->texture == nullptr) {
        return false;
    }
    handle = next_handle_++;
    dimensions = {int(texture->width), int(texture->height)};
    textures_[handle] = make_entry(std::move(texture->texture));
    named_.add(handle, source);
    return true;
}

} // namespace zarnikui
