#pragma once
// The hashes of the textures the interpreter has handed to the texture cache (or found there):
// each tile texture of a frame is registered with its hash when the end of frame replays the
// frame's loads, and only a hash new to the set, and to the cache, is queued for upload with a
// copy of TMEM. A hash leaves the set when the cache evicts its texture, so that a texture loaded
// again later is queued again. One per interpreter state; used on the interpreter's thread only.
#include <cstdint>
#include <set>
#include <vector>

#include "prism/render/draw_call.hpp"
#include "prism/render/frame_services.hpp"

namespace Prism {

class TextureHashRegistry {
public:
    // A texture the tile describes in TMEM: queued to be decoded with the tile's parameters.
    void registerTileTexture(TextureCacheService* cache, uint64_t hash, uint64_t frame, const uint8_t* tmem,
                             uint16_t width, uint16_t height, uint32_t tlut, const TileDescriptor& tile);
    // A raw range of TMEM (a tile past what TMEM holds, a palette): queued undecoded, with the
    // whole TMEM image.
    void registerTmemLoad(TextureCacheService* cache, uint64_t hash, uint64_t frame, const uint8_t* tmem,
                          uint16_t width, uint16_t height);
    // A hash the tile already carries (a whole background image): queued without bytes.
    void registerKnownHash(TextureCacheService* cache, uint64_t frame, uint16_t width, uint16_t height, uint64_t hash);
    void forgetHashes(const std::vector<uint64_t>& hashes);

    std::set<uint64_t> knownHashes;
    std::set<uint64_t> dumpedHashes; // written by the texture dump writer

private:
    void registerNew(TextureCacheService* cache, uint64_t hash, uint64_t frame, const uint8_t* tmem, uint16_t width,
                     uint16_t height, uint32_t tlut, const TileDescriptor& tile, bool decode);
};

} // namespace Prism
