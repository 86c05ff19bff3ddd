#include "prism/framebuffers/framebuffer_pair_storage.hpp"

#include <xxhash.h>

#include "prism/framebuffers/render_target.hpp"
#include "prism/workers/retired_objects.hpp"

namespace Prism {

using namespace keel;

uint64_t hashPairDescription(const FramebufferPairDescription& description) {
    return XXH3_64bits(description.data(), description.size());
}

void RenderFramebufferStorage::release() {
    RetiredObjects::release(framebuffer);
    RetiredObjects::release(framebufferDepthReadOnly);
}

RenderFramebufferStorage& RenderFramebufferStorageCache::get(RenderDevice* device,
                                                             const FramebufferPairDescription& description,
                                                             RenderTarget* colorTarget, RenderTarget* depthTarget) {
    std::unique_ptr<RenderFramebufferStorage>& storage = storages_[description];
    if (storage != nullptr) {
        return *storage;
    }
    storage = std::make_unique<RenderFramebufferStorage>();
    storage->description = description;
    storage->colorTarget = colorTarget;
    storage->depthTarget = depthTarget;
    storage->colorGeneration = colorTarget != nullptr ? colorTarget->generation : 0;
    storage->depthGeneration = depthTarget != nullptr ? depthTarget->generation : 0;
    const RenderTexture* color = colorTarget != nullptr ? colorTarget->texture.get() : nullptr;
    RenderFramebufferDesc desc;
    desc.colorAttachments = &color;
    desc.colorAttachmentsCount = colorTarget != nullptr ? 1 : 0;
    desc.depthAttachment = depthTarget != nullptr ? depthTarget->texture.get() : nullptr;
    storage->framebuffer = device->createFramebuffer(desc);
    if (depthTarget != nullptr) {
        desc.depthAttachmentReadOnly = true;
        storage->framebufferDepthReadOnly = device->createFramebuffer(desc);
    }
    return *storage;
}

void RenderFramebufferStorageCache::invalidateTarget(const RenderTarget* target) {
    for (auto it = storages_.begin(); it != storages_.end();) {
        if (it->second->colorTarget == target || it->second->depthTarget == target) {
            it->second->release();
            it = storages_.erase(it);
        } else {
            ++it;
        }
    }
}

void RenderFramebufferStorageCache::clear() {
    for (auto& [description, storage] : storages_) {
        storage->release();
    }
    storages_.clear();
}

} // namespace Prism
