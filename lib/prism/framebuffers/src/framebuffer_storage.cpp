#include "prism/framebuffers/framebuffer_storage.hpp"

namespace Prism {

using namespace keel;

FramebufferStorageEntry& FramebufferStorage::getOrCreate(RenderDevice* device, bool depth, uint32_t width,
                                                         uint32_t height, bool highPrecision) {
    width = roundStorageSize(width);
    height = roundStorageSize(height);
    // Depth entries hold R32_FLOAT whatever the colour precision.
    highPrecision = highPrecision && !depth;
    for (auto& [id, entry] : entries_) {
        if (!entry.used && entry.depth == depth && entry.highPrecision == highPrecision && entry.width == width &&
            entry.height == height) {
            entry.used = true;
            return entry;
        }
    }
    FramebufferStorageEntry& entry = entries_[nextId_];
    entry.id = nextId_++;
    entry.depth = depth;
    entry.highPrecision = highPrecision;
    entry.width = width;
    entry.height = height;
    entry.used = true;

    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = width;
    desc.height = height;
    desc.flags = RenderTextureFlag::STORAGE | RenderTextureFlag::UNORDERED_ACCESS;
    desc.format = depth ? RenderFormat::R32_FLOAT : colorTargetFormat(highPrecision);
    entry.colorTexture = device->createTexture(desc);
    entry.colorTexture->setName("Framebuffer Storage Color #" + std::to_string(entry.id));
    desc.format = RenderFormat::R8_UINT;
    entry.auxTexture = device->createTexture(desc);
    entry.auxTexture->setName("Framebuffer Storage Aux #" + std::to_string(entry.id));

    entry.sampleSet = std::make_unique<StorageSampleDescriptorSet>(device);
    RenderDescriptorSet& sample = *entry.sampleSet->descriptorSet;
    sample.setTexture(entry.sampleSet->gColor, entry.colorTexture.get(), RenderTextureLayout::SHADER_READ);
    sample.setTexture(entry.sampleSet->gDepth, entry.colorTexture.get(), RenderTextureLayout::SHADER_READ);
    sample.setTexture(entry.sampleSet->gBoolean, entry.auxTexture.get(), RenderTextureLayout::SHADER_READ);
    entry.storageSet = std::make_unique<StorageDescriptorSet>(device);
    RenderDescriptorSet& storage = *entry.storageSet->descriptorSet;
    storage.setTexture(entry.storageSet->gOutputChangeColor, entry.colorTexture.get(), RenderTextureLayout::GENERAL);
    storage.setTexture(entry.storageSet->gOutputChangeDepth, entry.colorTexture.get(), RenderTextureLayout::GENERAL);
    storage.setTexture(entry.storageSet->gOutputChangeBoolean, entry.auxTexture.get(), RenderTextureLayout::GENERAL);
    return entry;
}

FramebufferStorageEntry* FramebufferStorage::findAt(uint64_t id) {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

void FramebufferStorage::release(uint64_t id) {
    if (FramebufferStorageEntry* entry = findAt(id)) {
        entry->used = false;
    }
}

void FramebufferStorage::clearUsedFlags() {
    for (auto& [id, entry] : entries_) {
        entry.used = false;
    }
}

} // namespace Prism
