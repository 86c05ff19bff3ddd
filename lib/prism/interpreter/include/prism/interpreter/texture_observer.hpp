#pragma once
// The process-wide texture observer: the texture dump and upscaling feature registers one to be
// told of every texture the end of frame gives a tile from TMEM. The pointer is set and swapped
// atomically by that feature; the interpreter only calls it, on the graphics thread, and the
// observer must copy what it keeps (TMEM and the records are valid during the call only).
#include <cstdint>

#include "prism/render/draw_call.hpp"

namespace Prism {

class RDP;

struct TextureNotification {
    uint64_t texture = 0;          // the texture's content hash
    const RDP* rdp = nullptr;      // TMEM as the tile saw it
    const DrawCallTile* tile = nullptr;
    uint16_t width = 0, height = 0;
    uint32_t tlut = 0;
    bool perspective = false;      // the draw's projection is a perspective one
    const uint8_t* rdram = nullptr;
    const LoadOperation* lastLoad = nullptr; // the load that last filled the tile's TMEM start
};

class TextureObserver {
public:
    virtual ~TextureObserver() = default;
    virtual void textureLoaded(const TextureNotification& notification) = 0;
};

// Sets the observer (null: none) and returns the previous one.
TextureObserver* exchangeTextureObserver(TextureObserver* observer);
TextureObserver* textureObserver();

} // namespace Prism
