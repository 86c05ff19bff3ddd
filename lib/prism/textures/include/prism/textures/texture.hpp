#pragma once
// One texture of the texture cache, and one upload job that makes one.
#include <cstdint>
#include <memory>
#include <vector>

#include "keel/render_interface.hpp"
#include "prism/render/draw_call.hpp"

namespace Prism {

// The tile descriptor of a texture load (the RDP's tile, copied whole into jobs and textures).
using LoadTileDescriptor = TileDescriptor;

// A cached GPU texture. Owned by whoever holds it (the texture map or its deferred-deletion list);
// destroying it releases the views, then the images.
struct Texture {
    uint64_t creationFrame = 0;
    // What draws sample: the decoded RGBA8 image (with its mip chain), null for raw TMEM uploads.
    std::unique_ptr<keel::RenderTexture> texture;
    // The raw TMEM bytes as a one-dimensional 8-bit image (width 1 when there were none).
    std::unique_ptr<keel::RenderTexture> tmem;
    // One view per mip level from 1 (level 0 is the texture itself).
    std::vector<std::unique_ptr<keel::RenderTextureView>> mipmapViews;
    keel::RenderFormat format = keel::RenderFormat::UNDEFINED;
    uint32_t width = 0, height = 0;
    uint32_t tlut = 0;
    LoadTileDescriptor loadTile;
    uint32_t mipmaps = 0; // 0 for a raw TMEM upload
    bool generatedMipmaps = false;
    uint64_t memorySize = 0;
    std::vector<uint8_t> bytesTMEM;
    bool decodeTMEM = false;

    // Makes `texture` an RGBA8 image (one level) of width x height from `height` rows of
    // `rowPitch` bytes and records its upload on `list` through a new buffer stored in
    // `uploadBuffer` (the caller runs the list, waits for it, then frees the buffer). The image is
    // left in the copy-destination layout. False, with nothing made, for an empty size, a side
    // past the device's limit, a pitch shorter than a row, or fewer bytes than the rows need.
    bool setRGBA32(keel::RenderDevice* device, keel::RenderCommandList* list, const uint8_t* bytes,
                   uint64_t byteCount, uint32_t width, uint32_t height, uint32_t rowPitch,
                   std::unique_ptr<keel::RenderBuffer>& uploadBuffer);
};

struct TextureUpload {
    uint64_t hash = 0;
    uint64_t creationFrame = 0; // 0 for prewarmed jobs
    uint32_t width = 0, height = 0;
    uint32_t tlut = 0;
    LoadTileDescriptor loadTile;  // all zero when the job is not decoded
    std::vector<uint8_t> bytes;   // the TMEM image (at most 4096 bytes) or nothing
    bool decodeTMEM = false;      // decode into an RGBA8 image with the tile's parameters
};

} // namespace Prism
