#include "prism/render/texture_hash_registry.hpp"

#include "prism/render/texture_upload_observer.hpp"

namespace Prism {

void TextureHashRegistry::registerNew(TextureCacheService* cache, uint64_t hash, uint64_t frame, const uint8_t* tmem,
                                      uint16_t width, uint16_t height, uint32_t tlut, const TileDescriptor& tile,
                                      bool decode) {
    if (cache == nullptr || !knownHashes.insert(hash).second || cache->hasTexture(hash)) {
        return;
    }
    cache->queueTextureUpload(hash, frame, tmem, 4096, width, height, tlut, tile, decode);
    if (TextureUploadObserver* observer = textureUploadObserver.load()) {
        observer->textureUploaded(hash, tmem, width, height, tlut, &tile, decode);
    }
}

void TextureHashRegistry::registerTileTexture(TextureCacheService* cache, uint64_t hash, uint64_t frame,
                                              const uint8_t* tmem, uint16_t width, uint16_t height, uint32_t tlut,
                                              const TileDescriptor& tile) {
    registerNew(cache, hash, frame, tmem, width, height, tlut, tile, true);
}

void TextureHashRegistry::registerTmemLoad(TextureCacheService* cache, uint64_t hash, uint64_t frame,
                                           const uint8_t* tmem, uint16_t width, uint16_t height) {
    registerNew(cache, hash, frame, tmem, width, height, 0, TileDescriptor{}, false);
}

void TextureHashRegistry::registerKnownHash(TextureCacheService* cache, uint64_t frame, uint16_t width,
                                            uint16_t height, uint64_t hash) {
    if (cache == nullptr || !knownHashes.insert(hash).second) {
        return;
    }
    cache->queueTextureUpload(hash, frame, nullptr, 0, width, height, 0, TileDescriptor{}, false);
}

void TextureHashRegistry::forgetHashes(const std::vector<uint64_t>& hashes) {
    for (uint64_t hash : hashes) knownHashes.erase(hash);
}

} // namespace Prism
