#pragma once
// The pool of GPU textures into which framebuffer rows read from game memory are decoded: each
// entry holds a colour (or depth) texture and a byte texture of flags, bound for sampling by the
// passes that draw them into render targets and for writing by the decode pass. Entries are
// handed out per frame and reused by later requests of the same rounded size and kind, so the
// pool grows only to the most entries of one size a frame uses at once.
//
// Used by one thread at a time (the owner's, or the present queue's under its storage mutex).
#include <cstdint>
#include <map>
#include <memory>

#include "keel/render_interface.hpp"
#include "prism/shaders/target_interfaces.hpp"

namespace Prism {

struct FramebufferStorageEntry {
    uint64_t id = 0;
    bool depth = false;
    bool highPrecision = false; // colour entries: R16G16B16A16 rather than R8G8B8A8
    uint32_t width = 0, height = 0; // multiples of 32
    std::unique_ptr<keel::RenderTexture> colorTexture; // R32_FLOAT for depth, else the colour-target format
    std::unique_ptr<keel::RenderTexture> auxTexture;   // R8_UINT: the decode pass's per-pixel flags
    // The sets go before the textures they bind.
    std::unique_ptr<StorageSampleDescriptorSet> sampleSet;
    std::unique_ptr<StorageDescriptorSet> storageSet;
    bool used = false;
};

// A size rounded up to a multiple of 32 (0 stays 0).
inline uint32_t roundStorageSize(uint32_t v) { return ((v - 1) & ~31u) + 32; }

class FramebufferStorage {
public:
    // The first unused entry of the kind, rounded size and colour precision, marked used; else a
    // new one.
    FramebufferStorageEntry& getOrCreate(keel::RenderDevice* device, bool depth, uint32_t width, uint32_t height,
                                         bool highPrecision);
    FramebufferStorageEntry* findAt(uint64_t id);
    void release(uint64_t id);
    void clearUsedFlags();
    size_t size() const { return entries_.size(); }

private:
    std::map<uint64_t, FramebufferStorageEntry> entries_;
    uint64_t nextId_ = 0;
};

} // namespace Prism
