#include "prism/render/framebuffer_manager.hpp"

#include <algorithm>
#include <cstring>

#include <xxhash.h>

#include "prism/render/rdram_snapshots.hpp"

namespace Prism {

namespace {

// XXH3 of game-memory bytes [start, start + length); what lies past the usable extent hashes
// as zeros, so a framebuffer at the end of memory never reads outside it.
uint64_t hashRange(const uint8_t* rdram, uint32_t rdramSize, uint32_t start, uint32_t length) {
    uint64_t end = uint64_t(start) + length;
    if (end <= rdramSize) {
        return XXH3_64bits(rdram + start, length);
    }
    XXH3_state_t* state = XXH3_createState();
    XXH3_64bits_reset(state);
    uint32_t inside = start >= rdramSize ? 0 : rdramSize - start;
    if (inside > 0) {
        XXH3_64bits_update(state, rdram + start, inside);
    }
    static const uint8_t zeros[4096] = {};
    for (uint64_t left = length - inside; left > 0;) {
        size_t n = size_t(std::min<uint64_t>(left, sizeof zeros));
        XXH3_64bits_update(state, zeros, n);
        left -= n;
    }
    uint64_t hash = XXH3_64bits_digest(state);
    XXH3_freeState(state);
    return hash;
}

} // namespace

uint64_t hashKey32(const void* key) { return XXH3_64bits(key, 32); }

uint32_t Framebuffer::freeTileCopySlot() const {
    for (uint32_t i = 0; i < 4; i++) {
        if (drawCounters[i] == 0) {
            return i;
        }
    }
    return 4;
}

std::optional<uint64_t> Framebuffer::cachedTileCopy(uint64_t key, uint64_t frameCounter) {
    if (frameCounter != tileCopyIdsFrame || writeStamp != tileCopyIdsWriteStamp) {
        tileCopyIds.clear();
        tileCopyIdsFrame = frameCounter;
        tileCopyIdsWriteStamp = writeStamp;
    }
    auto it = tileCopyIds.find(key);
    if (it == tileCopyIds.end()) {
        return std::nullopt;
    }
    return it->second;
}

Framebuffer& FramebufferManager::getOrCreate(uint32_t address, uint8_t siz, uint32_t width, uint32_t height) {
    Framebuffer& f = framebuffers[address];
    f.widthChanged = width != f.width;
    f.sizChanged = siz != f.siz;
    if (!f.widthChanged && !f.sizChanged) {
        f.maxHeight = std::max(f.maxHeight, height);
    } else {
        f.maxHeight = height;
        f.loadedRows = 0;
    }
    f.height = f.maxHeight;
    f.siz = siz;
    f.width = width;
    f.addressStart = address;
    f.addressEnd = address + f.imageRowBytes(width) * f.height;
    return f;
}

Framebuffer* FramebufferManager::findFramebuffer(uint32_t address) {
    auto it = framebuffers.find(address);
    return it == framebuffers.end() ? nullptr : &it->second;
}

Framebuffer* FramebufferManager::findMostRecentContaining(uint32_t start, uint32_t end) {
    Framebuffer* best = nullptr;
    for (auto& [address, f] : framebuffers) {
        if (f.overlaps(start, end) && (best == nullptr || f.writeStamp >= best->writeStamp)) {
            best = &f;
        }
    }
    return best;
}

void FramebufferManager::markOverlapping(const Framebuffer& framebuffer, uint32_t start, uint32_t end) {
    for (auto& [address, f] : framebuffers) {
        if (&f != &framebuffer && f.overlaps(start, end)) {
            f.overwritten = true;
        }
    }
}

void FramebufferManager::discard(const std::vector<uint32_t>& addresses) {
    for (uint32_t address : addresses) {
        framebuffers.erase(address);
    }
}

void FramebufferManager::startFrame() {
    frameReinterpretations.clear();
    frameCounter++;
}

void FramebufferManager::resetFrameCounters() {
    for (auto& [address, f] : framebuffers) {
        f.maxHeight = 0;
        std::fill(std::begin(f.drawCounters), std::end(f.drawCounters), 0u);
    }
}

void FramebufferManager::storeHashes(const uint8_t* rdram, uint32_t rdramSize) {
    for (auto& [address, f] : framebuffers) {
        if (f.maxHeight != 0 && f.byteSize != 0) {
            f.rdramHash = hashRange(rdram, rdramSize, f.addressStart, f.byteSize);
        }
    }
}

void FramebufferManager::collectChanged(const uint8_t* rdram, uint32_t rdramSize, std::vector<Framebuffer*>& out,
                                        bool update) {
    out.clear();
    for (auto& [address, f] : framebuffers) {
        uint64_t hash = hashRange(rdram, rdramSize, f.addressStart, f.byteSize);
        if (hash != f.rdramHash) {
            out.push_back(&f);
            if (update) {
                f.rdramHash = hash;
            }
        }
    }
}

void FramebufferManager::snapshotFramebuffers(RdramSnapshots& snapshots, const uint8_t* rdram, uint32_t rdramSize,
                                              uint32_t index) {
    std::vector<uint8_t> padded;
    for (auto& [address, f] : framebuffers) {
        uint64_t end = uint64_t(f.addressStart) + f.byteSize;
        if (end <= rdramSize) {
            snapshots.append(index, f.addressStart, rdram + f.addressStart, f.byteSize);
            continue;
        }
        padded.assign(f.byteSize, 0);
        if (f.addressStart < rdramSize) {
            std::memcpy(padded.data(), rdram + f.addressStart, rdramSize - f.addressStart);
        }
        snapshots.append(index, f.addressStart, padded.data(), f.byteSize);
    }
}

void FramebufferManager::addTmemRegions(uint32_t framebufferAddress, uint32_t tmemAddress, uint32_t size,
                                        uint32_t tmemMask, bool doubled, bool pending,
                                        std::vector<TmemRegion*>* newRegions) {
    if (newRegions != nullptr) {
        newRegions->clear();
    }
    uint32_t start = tmemAddress & tmemMask;
    for (uint32_t offset : {0u, 256u}) {
        if (offset != 0 && !doubled) {
            break;
        }
        TmemRegion region;
        region.start = start + offset;
        region.end = start + size + offset;
        region.descriptor.address = framebufferAddress;
        region.pending = pending;
        tmemRegions.push_back(region);
        if (newRegions != nullptr) {
            newRegions->push_back(&tmemRegions.back());
        }
    }
}

void FramebufferManager::removeTmemRange(uint32_t tmemAddress, uint32_t size, uint32_t tmemMask) {
    auto cut = [this](uint32_t a, uint32_t b) {
        for (auto it = tmemRegions.begin(); it != tmemRegions.end();) {
            TmemRegion& r = *it;
            if (r.end <= a || r.start >= b) {
                ++it;
                continue;
            }
            if (a <= r.start && r.end <= b) {
                it = tmemRegions.erase(it);
                continue;
            }
            r.descriptor = {};
            if (r.start < a && r.end > b) {
                TmemRegion after = r;
                after.start = b;
                r.end = a;
                it = tmemRegions.insert(std::next(it), after);
            } else if (r.start < a) {
                r.end = a;
            } else {
                r.start = b;
            }
            ++it;
        }
    };
    uint32_t start = tmemAddress & tmemMask;
    uint32_t limit = tmemMask + 1;
    if (uint64_t(start) + size > limit) {
        cut(start, limit);
        cut(0, std::min(size - (limit - start), start));
    } else {
        cut(start, start + size);
    }
}

void FramebufferManager::clearPending() {
    for (TmemRegion& r : tmemRegions) {
        r.pending = false;
    }
}

TmemTileMatch FramebufferManager::lookupTmemTile(uint32_t start, uint32_t end, uint32_t lineWidth, uint8_t siz,
                                                 uint8_t format, bool checkPending, uint32_t palette) const {
    const bool is32 = format == 0 && siz == 3;
    TmemTileMatch m;
    auto overlapsPending = [this](uint32_t a, uint32_t b) {
        for (const TmemRegion& r : tmemRegions) {
            if (r.pending && r.start < b && a < r.end) {
                return true;
            }
        }
        return false;
    };
    for (const TmemRegion& r : tmemRegions) {
        if (r.pending && r.start < end && start < r.end) {
            m.pendingOverlap = true;
        }
        if (!r.descriptor.isValid() || r.start > start || r.end < end) {
            continue;
        }
        // The first covering region decides.
        const TileCopyDescriptor& d = r.descriptor;
        TmemTileMatch found = m;
        found.width = d.right - d.left;
        found.height = d.bottom - d.top;
        found.siz = d.siz;
        found.format = d.format;
        found.tileCopyId = r.tileCopyId;
        if (siz == 2 && d.siz == 2) {
            bool depthAlike = (format == 0 && d.format == 5) || (format == 5 && d.format == 0);
            found.needsReinterpret = !(format == d.format || depthAlike);
        } else {
            found.needsReinterpret = d.siz == 1 || format != d.format;
        }
        if (lineWidth != d.lineWidth || siz != d.siz) {
            if (siz < d.siz && lineWidth > d.lineWidth) {
                uint32_t diff = d.siz - siz;
                if (lineWidth != (d.lineWidth << diff)) {
                    return m;
                }
                found.width <<= diff;
            } else if (siz > d.siz && lineWidth < d.lineWidth) {
                uint32_t diff = siz - d.siz;
                if (d.lineWidth != (lineWidth << diff)) {
                    return m;
                }
                found.width >>= diff;
            } else {
                return m;
            }
            found.needsReinterpret = true;
        }
        if (is32) {
            bool upper = std::any_of(tmemRegions.begin(), tmemRegions.end(), [&](const TmemRegion& o) {
                return o.tileCopyId == r.tileCopyId && o.start == r.start + 256 && o.end == r.end + 256;
            });
            if (!upper) {
                return m;
            }
        }
        found.lineWidth = lineWidth;
        found.found = true;
        return found;
    }
    if (checkPending && !m.pendingOverlap) {
        if (is32) {
            m.pendingOverlap = overlapsPending(start + 256, end + 256);
        } else if (siz > 0) {
            m.pendingOverlap = overlapsPending(256, 512);
        } else {
            m.pendingOverlap = overlapsPending(palette * 16 + 256, palette * 16 + 272);
        }
    }
    return m;
}

bool FramebufferManager::tileCopyRegion(const Framebuffer& f, uint32_t loadStart, uint32_t loadEnd, uint32_t w,
                                        uint32_t h, TileCopyDescriptor& out) const {
    const uint32_t rowBytes = f.imageRowBytes(f.width);
    const uint32_t pixelBytes = (1u << f.siz) >> 1;
    if (f.siz == 0 || rowBytes == 0) {
        return false;
    }
    // A load that begins before the framebuffer moves forward by whole rows.
    uint64_t a = loadStart;
    if (a < f.addressStart) {
        a += (uint64_t(f.addressStart) - a + rowBytes - 1) / rowBytes * rowBytes;
    }
    if (loadEnd <= a || a >= f.addressEnd) {
        return false;
    }
    uint32_t end = std::min(loadEnd, f.addressEnd);
    uint32_t lastRow = (end - f.addressStart + rowBytes - 1) / rowBytes;
    uint32_t off = uint32_t(a - f.addressStart);
    if (off % pixelBytes != 0) {
        return false;
    }
    uint32_t top = off / rowBytes;
    uint32_t left = (off % rowBytes) / pixelBytes;
    uint64_t right = w != 0 ? uint64_t(left) + w : (rowBytes - off % rowBytes) / pixelBytes + left;
    uint64_t bottom;
    if (h != 0) {
        bottom = uint64_t(top) + h;
    } else {
        uint64_t rows = std::max<uint64_t>(1, (loadEnd - a) / rowBytes);
        if (rows > 1 && off % rowBytes != 0) {
            return false;
        }
        bottom = top + rows;
    }
    right = std::min<uint64_t>(right, f.width);
    bottom = std::min<uint64_t>({bottom, f.height, lastRow});
    if (top >= bottom || left >= right) {
        return false;
    }
    out = {};
    out.address = f.addressStart;
    out.siz = f.siz;
    out.format = f.format;
    out.left = left;
    out.top = top;
    out.right = uint32_t(right);
    out.bottom = uint32_t(bottom);
    out.lineWidth = w != 0 ? w : uint32_t(right) - left;
    out.slot = f.freeTileCopySlot();
    return true;
}

uint64_t FramebufferManager::allocateTileCopyId(uint32_t width, uint32_t height) {
    const uint32_t textureWidth = (width + 31) & ~31u, textureHeight = (height + 31) & ~31u;
    for (auto& [id, copy] : tileCopies) {
        if (copy.frameStamp != frameCounter && copy.textureWidth == textureWidth &&
            copy.textureHeight == textureHeight) {
            copy.width = width;
            copy.height = height;
            copy.frameStamp = frameCounter;
            return id;
        }
    }
    uint64_t id = tileCopies.empty() ? 1 : tileCopies.rbegin()->first + 1;
    tileCopies[id] = {id, width, height, textureWidth, textureHeight, frameCounter};
    return id;
}

FramebufferOperation makeTileCopyOperation(uint64_t id, const TileCopyDescriptor& descriptor) {
    FramebufferOperation op;
    op.type = OperationCreateTileCopy;
    op.address = descriptor.address;
    op.id = id;
    op.descriptor = descriptor;
    return op;
}

FramebufferOperation makeReinterpretOperation(uint64_t sourceId, uint8_t sourceSiz, uint8_t sourceFormat,
                                              uint64_t destinationId, uint8_t destinationSiz,
                                              uint8_t destinationFormat, uint8_t flag, uint8_t byte,
                                              uint64_t value0, uint64_t value1, uint64_t paletteHash,
                                              uint32_t paletteIndex) {
    FramebufferOperation op;
    op.type = OperationReinterpretTile;
    op.otherId = sourceId;
    op.sourceSiz = sourceSiz;
    op.sourceFormat = sourceFormat;
    op.id = destinationId;
    op.destinationSiz = destinationSiz;
    op.destinationFormat = destinationFormat;
    op.flag = flag;
    op.byte = byte;
    op.values[0] = value0;
    op.values[1] = value1;
    op.paletteHash = paletteHash;
    op.paletteIndex = paletteIndex;
    return op;
}

} // namespace Prism
