#pragma once
// The game's framebuffers: plain ranges of game memory that the game draws into as a colour or
// depth image and may read back as textures, write with the CPU, or reinterpret. The framebuffer
// manager keeps one record per address with the bookkeeping that keeps render targets and game
// memory in step: which framebuffers exist and when each was drawn, which others a draw
// overwrote, whether the CPU changed one since the GPU drew it (by hashing its bytes), which
// parts of TMEM hold texels loaded from a framebuffer, and the tile copies made of them.
//
// The CPU side lives here; the GPU storage of framebuffers and tile copies belongs to the frame
// renderer. A manager is used by the one thread of its owner (the interpreter state's on the
// graphics thread, the frame renderer's on the workload thread) and takes no lock.
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "prism/render/fixed_point.hpp"
#include "prism/render/workload.hpp"

namespace Prism {

class RdramSnapshots;

// One framebuffer in game memory.
struct Framebuffer {
    uint32_t addressStart = 0, addressEnd = 0;
    uint8_t siz = 0;
    uint32_t width = 0, height = 0;
    uint32_t maxHeight = 0;  // largest height used this frame
    uint32_t loadedRows = 0; // rows already written into the render target
    uint8_t format = 0;      // 5: a depth buffer
    uint8_t lastDrawType = 0; // 0 none, 1 colour, 2 depth
    uint64_t writeStamp = 0;
    uint32_t changedBytes = 0; // bytes the CPU changed since the GPU last drew
    uint32_t byteSize = 0;     // largest row bytes x height drawn
    uint64_t rdramHash = 0;
    uint32_t drawCounters[4] = {};
    bool widthChanged = false, sizChanged = false, overwritten = false, usedAsDepth = false;
    FixedPointRect modifiedRect;
    bool presented = false; // set by the present thread on the framebuffer it showed

    // Tile copies already registered for this framebuffer: descriptor hash -> tile-copy id,
    // valid for one frame counter and one write stamp.
    std::unordered_map<uint64_t, uint64_t> tileCopyIds;
    uint64_t tileCopyIdsFrame = 0;
    uint64_t tileCopyIdsWriteStamp = 0;

    uint32_t imageRowBytes(uint32_t n) const { return (n << siz) >> 1; }
    bool overlaps(uint32_t start, uint32_t end) const { return start < addressEnd && addressStart < end; }
    void clearModified() {
        lastDrawType = 0;
        modifiedRect = FixedPointRect::null();
    }
    bool hasOtherWriter(uint8_t type) const { return lastDrawType != 0 && lastDrawType != type; }
    uint32_t freeTileCopySlot() const;
    // Adds each count to the matching tile-copy slot's counter.
    void addCounters(const uint32_t (&counts)[4]) {
        for (uint32_t i = 0; i < 4; i++) drawCounters[i] += counts[i];
    }
    // Takes the first free tile-copy slot (4 when every slot is taken) and has record(slot) record
    // the copy into it on the GPU (the frame renderer's RenderTargetChanges::copyTile); returns
    // the slot. The caller raises the slot's counter through addCounters.
    template <class Record>
    uint32_t createTileCopy(Record&& record) {
        const uint32_t slot = freeTileCopySlot();
        record(slot);
        return slot;
    }
    // The cached id for the descriptor hash; empties the cache when the frame or the write stamp
    // moved on since it was filled.
    std::optional<uint64_t> cachedTileCopy(uint64_t key, uint64_t frameCounter);
    void cacheTileCopy(uint64_t key, uint64_t id) { tileCopyIds[key] = id; }
};

// Part of TMEM that holds texels loaded from a framebuffer, in 64-bit words (the upper half
// begins at word 256).
struct TmemRegion {
    uint32_t start = 0, end = 0;
    TileCopyDescriptor descriptor; // all zero once a later load cut the region
    uint64_t tileCopyId = 0;
    bool pending = false; // loaded from a part drawn in the current frame
};

// A tile copy's bookkeeping; its texture is the frame renderer's.
struct TileCopy {
    uint64_t id = 0;
    uint32_t width = 0, height = 0;              // as last asked for
    uint32_t textureWidth = 0, textureHeight = 0; // rounded up to multiples of 32
    uint64_t frameStamp = 0;
};

// What a tile sampling TMEM found there.
struct TmemTileMatch {
    uint64_t tileCopyId = 0;
    uint32_t width = 0, height = 0, lineWidth = 0;
    uint8_t siz = 0, format = 0;
    bool needsReinterpret = false;
    bool pendingOverlap = false;
    bool found = false;
};

class FramebufferManager {
public:
    // Framebuffers.
    Framebuffer& getOrCreate(uint32_t address, uint8_t siz, uint32_t width, uint32_t height);
    Framebuffer* findFramebuffer(uint32_t address);
    Framebuffer* findMostRecentContaining(uint32_t start, uint32_t end);
    void markOverlapping(const Framebuffer& framebuffer, uint32_t start, uint32_t end);
    void discard(const std::vector<uint32_t>& addresses);
    uint64_t nextWriteStamp() { return ++writeCounter; }
    void startFrame();
    void resetFrameCounters();
    void resetReinterpretSets() { reinterpretSetCount = 0; }
    void clearTileCopies() { tileCopies.clear(); }

    // CPU writes: hashes of the framebuffers' game-memory bytes (rdram is game memory's base,
    // rdramSize its usable extent; bytes past it hash as zeros).
    void storeHashes(const uint8_t* rdram, uint32_t rdramSize);
    void collectChanged(const uint8_t* rdram, uint32_t rdramSize, std::vector<Framebuffer*>& out, bool update);
    void snapshotFramebuffers(RdramSnapshots& snapshots, const uint8_t* rdram, uint32_t rdramSize, uint32_t index);

    // TMEM regions loaded from framebuffers.
    void addTmemRegions(uint32_t framebufferAddress, uint32_t tmemAddress, uint32_t size, uint32_t tmemMask,
                        bool doubled, bool pending, std::vector<TmemRegion*>* newRegions);
    void removeTmemRange(uint32_t tmemAddress, uint32_t size, uint32_t tmemMask);
    void clearPending();
    TmemTileMatch lookupTmemTile(uint32_t start, uint32_t end, uint32_t lineWidth, uint8_t siz, uint8_t format,
                                 bool checkPending, uint32_t palette) const;

    // Tile copies.
    bool tileCopyRegion(const Framebuffer& framebuffer, uint32_t loadStart, uint32_t loadEnd, uint32_t width,
                        uint32_t height, TileCopyDescriptor& out) const;
    uint64_t allocateTileCopyId(uint32_t width, uint32_t height);

    std::unordered_map<uint32_t, Framebuffer> framebuffers;
    std::map<uint64_t, TileCopy> tileCopies;
    std::unordered_map<uint64_t, uint64_t> frameReinterpretations;
    std::list<TmemRegion> tmemRegions;
    uint32_t reinterpretSetCount = 0;
    uint64_t frameCounter = 0;
    uint64_t writeCounter = 0;
};

// Framebuffer operations of a pair.
FramebufferOperation makeTileCopyOperation(uint64_t id, const TileCopyDescriptor& descriptor);
FramebufferOperation makeReinterpretOperation(uint64_t sourceId, uint8_t sourceSiz, uint8_t sourceFormat,
                                              uint64_t destinationId, uint8_t destinationSiz,
                                              uint8_t destinationFormat, uint8_t flag, uint8_t byte,
                                              uint64_t value0, uint64_t value1, uint64_t paletteHash,
                                              uint32_t paletteIndex);

} // namespace Prism
