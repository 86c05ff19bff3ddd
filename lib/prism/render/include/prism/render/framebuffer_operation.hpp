#pragma once
// The operations on framebuffers that the interpreter records into a frame's pairs and the
// frame renderer carries out on the GPU: write CPU changes into a target, create a tile copy,
// reinterpret a tile copy with another pixel size or format.
#include <cstdint>

namespace Prism {

// A rectangle of a framebuffer that a texture load read: the key of a tile copy.
struct TileCopyDescriptor {
    uint32_t address = 0; // framebuffer start
    uint8_t siz = 0;
    uint8_t format = 0;
    uint16_t padding = 0;
    uint32_t left = 0, top = 0, right = 0, bottom = 0; // framebuffer pixels, right and bottom exclusive
    uint32_t lineWidth = 0; // pixels of one loaded line
    uint32_t slot = 0;      // 0 to 4, the framebuffer's first free tile-copy slot
    bool isValid() const { return left < right && top < bottom; }
    bool operator==(const TileCopyDescriptor&) const = default;
};
static_assert(sizeof(TileCopyDescriptor) == 32);

// XXH3-64 (seed 0) of a 32-byte key.
uint64_t hashKey32(const void* key);

enum FramebufferOperationType : uint32_t {
    OperationWriteChanges = 1,
    OperationCreateTileCopy = 2,
    OperationReinterpretTile = 3,
};

struct FramebufferOperation {
    uint32_t type = 0;
    uint32_t address = 0; // write changes, create tile copy: the framebuffer
    uint64_t id = 0;      // write changes: storage entry; create tile copy: the copy; reinterpret: destination
    uint64_t otherId = 0; // reinterpret: the source tile copy
    TileCopyDescriptor descriptor; // create tile copy
    // Reinterpret: pixel sizes and formats, the flag byte, a second byte and two values that
    // travel into the destination copy, and the palette.
    uint8_t sourceSiz = 0, sourceFormat = 0, destinationSiz = 0, destinationFormat = 0;
    uint8_t flag = 0, byte = 0;
    uint64_t values[2] = {};
    uint64_t paletteHash = 0;
    uint32_t paletteIndex = 0;
};

} // namespace Prism
