#pragma once
// The process-wide observer of new texture uploads: the race prewarm records the textures a track
// loads through it. At most one is set (by the prewarm, which never clears it); the interpreter's
// texture registration reads the pointer each time it would notify and skips a null one. The TMEM
// image is valid during the call only: the observer copies what it keeps.
#include <atomic>
#include <cstdint>

#include "prism/render/draw_call.hpp"

namespace Prism {

class TextureUploadObserver {
public:
    virtual ~TextureUploadObserver() = default;
    // tmem: the 4096-byte TMEM image; tile: the load's tile descriptor (zero when not decoded).
    virtual void textureUploaded(uint64_t hash, const uint8_t* tmem, uint16_t width, uint16_t height, uint32_t tlut,
                                 const TileDescriptor* tile, bool decodeTMEM) = 0;
};

inline std::atomic<TextureUploadObserver*> textureUploadObserver{nullptr};

} // namespace Prism
