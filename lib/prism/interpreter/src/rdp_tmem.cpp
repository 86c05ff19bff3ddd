// TMEM and texture loads: G_LOADTILE, G_LOADBLOCK and G_LOADTLUT. Each command runs one shared
// routine twice: while the list is interpreted (track) it checks the framebuffer being drawn,
// registers loads from framebuffers and is recorded; at the end of frame the recorded loads are
// replayed (copy) and write TMEM byte for byte as the console's RDP lays it out.
#include <algorithm>
#include <cstring>

#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/state.hpp"
#include "prism/render/pixel_conversions.hpp"

namespace Prism {

namespace {

constexpr uint32_t kTmemBytes = 4096;
constexpr uint32_t kHalfBytes = 2048;

// The 32-bit RGBA layout keeps red and green in the low half of TMEM and blue and alpha in the
// high half at the same offset.
bool isSplit(const TileDescriptor& t) { return t.siz == 3 && t.fmt == 0; }

// Source range of a tile load.
struct TileSpan {
    uint32_t start, end, rows, wordsPerRow, rowBytes;
};

TileSpan tileSpan(const TileDescriptor& d, const TextureImage& image) {
    TileSpan s;
    s.rowBytes = (uint32_t(image.width) << image.siz) >> 1;
    s.start = image.address + (((uint32_t(d.uls) / 4) << image.siz) >> 1) + s.rowBytes * (uint32_t(d.ult) / 4);
    s.rows = uint32_t(d.lrt) / 4 - uint32_t(d.ult) / 4 + 1;
    s.wordsPerRow = ((uint32_t(d.lrs) / 4 - uint32_t(d.uls) / 4) >> (4 - d.siz)) + 1;
    s.end = s.start + s.rowBytes * (s.rows - 1) + s.wordsPerRow * 8;
    return s;
}

// Rows that reach TMEM when a load is taller than TMEM: earlier rows are written over by later
// ones. For rows no wider than the pitch that is the console's skip rule. Wider rows (or a pitch
// of 0) overlap: row r writes every 64-bit word in [d_r, d_r + pitch) whole, so the last
// ceil(area / pitch) rows write every word, and skipping the rows before them (one more is kept)
// leaves the same bytes, while a reversed row range of 2^32 rows stays cheap.
struct RowSkip {
    uint32_t skip = 0;
    uint32_t rows = 0;
};

RowSkip rowsThatSurvive(uint32_t rows, uint32_t pitch, uint32_t area, bool narrowRows) {
    uint32_t fit;
    if (pitch == 0) {
        fit = 1;
    } else if (narrowRows) {
        fit = (pitch + area - 1) / pitch;
    } else {
        fit = (area + pitch - 1) / pitch + 1;
    }
    if (rows > fit) {
        return {rows - fit, fit};
    }
    return {0, rows};
}

// One 64-bit word of the source into split TMEM at byte d: its first and third 16-bit pieces go
// to the low half of TMEM, the second and fourth to the high half; the swizzle of an odd row
// swaps the 32-bit halves.
void copySplitWord(uint8_t* tmem, const uint8_t* b, uint32_t d, uint32_t swizzle) {
    const uint8_t low[4] = {b[0], b[1], b[4], b[5]};
    const uint8_t high[4] = {b[2], b[3], b[6], b[7]};
    std::memcpy(tmem + (d ^ swizzle), low, 4);
    std::memcpy(tmem + ((d ^ swizzle) | kHalfBytes), high, 4);
}

// count source words into TMEM from byte dst on, under one swizzle; the destination wraps at
// the end of the area (mask).
void copyRun(uint8_t* tmem, const uint8_t* source, uint32_t dst, uint32_t count, uint32_t swizzle, bool split,
             uint32_t mask) {
    if (split) {
        for (uint32_t i = 0; i < count; i++) {
            copySplitWord(tmem, source + 8 * i, (dst + 4 * i) & mask, swizzle);
        }
        return;
    }
    const uint32_t rotate = swizzle != 0 ? 32 : 0;
    for (uint32_t i = 0; i < count; i++) {
        uint64_t v;
        std::memcpy(&v, source + 8 * i, 8);
        v = rotate != 0 ? (v >> 32) | (v << 32) : v;
        std::memcpy(tmem + ((dst + 8 * i) & mask), &v, 8);
    }
}

// The longest row of a tile (1024 texels of 32 bits) and the longest block, in words.
constexpr uint32_t kRowWords = 512;
constexpr uint32_t kBlockWords = 2048;

} // namespace

void RDP::recordLoad(uint32_t type, uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    LoadOperation op;
    op.type = type;
    op.tile = tiles[tile];
    op.texture = textureImage;
    op.tileIndex = tile;
    op.uls = uls, op.ult = ult, op.lrs = lrs, op.lrt = lrt;
    state->workload().drawData.loadOperations.push_back(op);
    state->markChanged(ChangeTexture);
}

namespace {

void storeCoordinates(TileDescriptor& t, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    t.uls = uls, t.ult = ult, t.lrs = lrs, t.lrt = lrt;
}

void warn(State& state, std::string text) {
    uint32_t index = uint32_t(state.workload().drawData.loadOperations.size());
    state.workload().checkMessages.push_back({0, std::move(text), {index, 0, 0}});
}

} // namespace

void RDP::loadTile(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    tile &= 7;
    TileDescriptor& t = tiles[tile];
    storeCoordinates(t, uls, ult, lrs, lrt);
    if (lrs < uls) {
        return; // kept quirk: a reversed tile load is dropped without a word
    }
    if (state->userConfiguration.developerMode && t.siz != textureImage.siz) {
        warn(*state, formatString("Load Operation #%u: RDP::loadTile called with texture image siz %u and tile "
                                  "descriptor #%u with siz %u. Pixel size mismatch might not work correctly.",
                                  uint32_t(state->workload().drawData.loadOperations.size()),
                                  uint32_t(textureImage.siz), uint32_t(tile), uint32_t(t.siz)));
    }
    lastLoadAddress = textureImage.address;
    runLoadTile(t, textureImage, true);
    recordLoad(LoadTile, tile, uls, ult, lrs, lrt);
}

void RDP::loadBlock(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t dxt) {
    tile &= 7;
    TileDescriptor& t = tiles[tile];
    storeCoordinates(t, uls, ult, lrs, dxt);
    if (lrs < uls || lrs >= 2048) {
        return; // kept quirk: dropped without a word
    }
    if (state->userConfiguration.developerMode && t.siz != textureImage.siz) {
        warn(*state, formatString("Load Operation #%u: RDP::loadBlock called with texture image siz %u and tile "
                                  "descriptor #%u with siz %u. Pixel size mismatch might not work correctly.",
                                  uint32_t(state->workload().drawData.loadOperations.size()),
                                  uint32_t(textureImage.siz), uint32_t(tile), uint32_t(t.siz)));
    }
    lastLoadAddress = textureImage.address;
    runLoadBlock(t, textureImage, true);
    recordLoad(LoadBlock, tile, uls, ult, lrs, dxt);
}

void RDP::loadTLUT(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    tile &= 7;
    TileDescriptor& t = tiles[tile];
    storeCoordinates(t, uls, ult, lrs, lrt);
    if (lrs < uls || lrt < ult) {
        // Kept: a reversed palette range ends the list as a fault.
        state->faultMessage = "LOADTLUT with a reversed range";
        return;
    }
    if (state->userConfiguration.developerMode) {
        uint32_t index = uint32_t(state->workload().drawData.loadOperations.size());
        if (textureImage.siz != 2) {
            warn(*state, formatString("Load Operation #%u: RDP::loadTLUT called with incorrect texture image siz "
                                      "%u. Loading TLUTs that don't use 16-bit formats might not work correctly.",
                                      index, uint32_t(textureImage.siz)));
        }
        if (t.siz != 0) {
            warn(*state, formatString("Load Operation #%u: RDP::loadTLUT called with incorrect tile descriptor #%u "
                                      "with siz %u. Loading TLUTs that don't use 4-bit formats as their tile size "
                                      "might not work correctly.",
                                      index, uint32_t(tile), uint32_t(t.siz)));
        }
    }
    runLoadTLUT(t, textureImage, true);
    recordLoad(LoadTLUT, tile, uls, ult, lrs, lrt);
}

void RDP::replayLoad(const LoadOperation& op) {
    tmemLoadOperations[op.tile.tmem & 511] = op;
    switch (op.type) {
    case LoadTile: runLoadTile(op.tile, op.texture, false); break;
    case LoadBlock: runLoadBlock(op.tile, op.texture, false); break;
    case LoadTLUT: runLoadTLUT(op.tile, op.texture, false); break;
    default: break;
    }
}

void RDP::runLoadTile(const TileDescriptor& d, const TextureImage& image, bool track) {
    const bool split = isSplit(d);
    TileSpan s = tileSpan(d, image);
    if (track) {
        checkImageOverlap(s.start, s.end);
        uint32_t wrapMask = split ? 255 : 511;
        uint32_t tmemWords = (uint32_t(d.line) * 8 * (s.rows - 1) + s.wordsPerRow * (split ? 4 : 8)) / 8;
        state->framebufferManager.removeTmemRange(d.tmem, tmemWords, wrapMask);
        registerTileCopies(d.tmem, tmemWords, wrapMask, s.start, s.end,
                           uint32_t(d.line) << (4 + (split ? 1 : 0) - d.siz), s.rows, split, true);
        return;
    }
    const uint32_t area = split ? kHalfBytes : kTmemBytes;
    const uint32_t mask = area - 1;
    const uint32_t pitch = uint32_t(d.line) * 8;
    const uint32_t wordStep = split ? 4 : 8;
    uint32_t dest = (uint32_t(d.tmem) * 8) & (mask & ~7u);
    uint32_t swizzle = 0;
    uint32_t start = s.start;
    bool narrow = split ? s.wordsPerRow * 4 <= pitch : s.wordsPerRow <= d.line;
    RowSkip keep = rowsThatSurvive(s.rows, pitch, area, narrow);
    if (keep.skip > 0) {
        start += keep.skip * s.rowBytes;
        dest = (uint32_t(d.tmem) * 8 + keep.skip * pitch) & (mask & ~7u);
        swizzle = (keep.skip & 1) != 0 ? 4 : 0;
    }
    uint8_t words[kRowWords * 8];
    for (uint32_t row = 0; row < keep.rows; row++) {
        uint32_t dst = dest;
        for (uint32_t first = 0; first < s.wordsPerRow; first += kRowWords) {
            uint32_t count = std::min(kRowWords, s.wordsPerRow - first);
            state->rdram.readConsoleBytes(words, start + 8 * first, 8 * count);
            copyRun(tmem, words, dst, count, swizzle, split, mask);
            dst = (dst + wordStep * count) & mask;
        }
        start += s.rowBytes;
        dest = (dest + pitch) & mask;
        swizzle ^= 4;
    }
}

void RDP::runLoadBlock(const TileDescriptor& d, const TextureImage& image, bool track) {
    const bool split = isSplit(d);
    const uint32_t rowBytes = (uint32_t(image.width) << image.siz) >> 1;
    const uint32_t start = image.address + ((uint32_t(d.uls) << image.siz) >> 1) + rowBytes * d.ult;
    const uint32_t words = ((uint32_t(d.lrs) - d.uls) >> (4 - d.siz)) + 1;
    const uint32_t dxt = d.lrt;
    if (track) {
        uint32_t end = start + words * 8;
        checkImageOverlap(start, end);
        uint32_t wrapMask = split ? 255 : 511;
        uint32_t tmemWords = (words * (split ? 4 : 8)) / 8;
        state->framebufferManager.removeTmemRange(d.tmem, tmemWords, wrapMask);
        registerTileCopies(d.tmem, tmemWords, wrapMask, start, end, 0, 0, split, true);
        return;
    }
    const uint32_t mask = split ? kHalfBytes - 1 : kTmemBytes - 1;
    uint32_t dst = (uint32_t(d.tmem) * 8) & (mask & ~7u);
    uint32_t swizzle = 0;
    uint32_t counter = 0;
    // Words run linearly until the line counter passes 2048: then the next line starts (a
    // line's pitch further) with the other swizzle.
    const uint32_t step = split ? 4 : 8;
    uint8_t source[kBlockWords * 8];
    const uint32_t total = std::min(words, kBlockWords);
    state->rdram.readConsoleBytes(source, start, 8 * total);
    for (uint32_t k = 0; k < total;) {
        uint32_t run = total - k;
        if (dxt != 0) {
            run = std::min(run, (2048 - counter + dxt - 1) / dxt);
        }
        copyRun(tmem, source + 8 * k, dst, run, swizzle, split, mask);
        uint32_t last = (dst + step * (run - 1)) & mask;
        counter += run * dxt;
        while (counter >= 2048) {
            last += uint32_t(d.line) * 8;
            counter -= 2048;
            swizzle ^= 4;
        }
        dst = (last + step) & mask;
        k += run;
    }
}

void RDP::runLoadTLUT(const TileDescriptor& d, const TextureImage& image, bool track) {
    const bool split = isSplit(d);
    const uint32_t rowBytes = (uint32_t(image.width) << image.siz) >> 1;
    uint32_t start = image.address + (((uint32_t(d.uls) / 4) << image.siz) >> 1) + rowBytes * (uint32_t(d.ult) / 4);
    const uint32_t rows = uint32_t(d.lrt) / 4 - uint32_t(d.ult) / 4 + 1;
    const uint32_t entries = uint32_t(d.lrs) / 4 - uint32_t(d.uls) / 4 + 1;
    const uint32_t end = start + rowBytes * (rows - 1) + entries * 8;
    const uint32_t pitch = uint32_t(d.line) * 32;
    if (track) {
        checkImageOverlap(start, end);
        uint32_t wrapMask = split ? 255 : 511;
        uint32_t tmemWords = (pitch * (rows - 1) + entries * (split ? 1 : 2)) / 8;
        FramebufferManager& fm = state->framebufferManager;
        fm.removeTmemRange(d.tmem, tmemWords, wrapMask);
        Framebuffer* f = fm.findMostRecentContaining(start, end);
        if (f != nullptr && state->emulatorConfiguration.copyWithGPU) {
            fm.addTmemRegions(f->addressStart, d.tmem, std::min(tmemWords, 512u), wrapMask, split,
                              f->overlaps(start, end), nullptr);
        }
        return;
    }
    const uint32_t area = split ? kHalfBytes : kTmemBytes;
    const uint32_t mask = area - 1;
    uint32_t dest = (uint32_t(d.tmem) * 8) & (mask & ~7u);
    uint32_t swizzle = 0;
    bool narrow = split ? entries * 4 <= pitch : entries * 8 <= pitch;
    RowSkip keep = rowsThatSurvive(rows, pitch, area, narrow);
    if (keep.skip > 0) {
        start += keep.skip * rowBytes;
        dest = (uint32_t(d.tmem) * 8 + keep.skip * pitch) & (mask & ~7u);
        swizzle = (keep.skip & 1) != 0 ? 4 : 0;
    }
    constexpr uint32_t kChunkEntries = 1024;
    uint8_t chunk[kChunkEntries * 2];
    for (uint32_t row = 0; row < keep.rows; row++) {
        uint32_t dst = dest;
        for (uint32_t e = 0; e < entries; e++) {
            if (e % kChunkEntries == 0) {
                state->rdram.readConsoleBytes(chunk, start + 2 * e, 2 * std::min(kChunkEntries, entries - e));
            }
            const uint8_t* entry = chunk + 2 * (e % kChunkEntries);
            if (!split) {
                for (uint32_t j = 0; j < 4; j++) {
                    tmem[(dst + 2 * j) ^ swizzle] = entry[0];
                    tmem[(dst + 2 * j + 1) ^ swizzle] = entry[1];
                }
                dst = (dst + 8) & mask;
            } else {
                for (uint32_t j = 0; j < 4; j++) {
                    uint32_t at = (dst + j) ^ swizzle;
                    tmem[at] = entry[j & 1];
                    tmem[at | kHalfBytes] = entry[j & 1];
                }
                dst = (dst + 4) & mask;
            }
        }
        start += rowBytes;
        dest = (dest + pitch) & mask;
        swizzle ^= 4;
    }
}

void RDP::checkImageOverlap(uint32_t start, uint32_t end) {
    Workload& w = state->workload();
    FramebufferPair& pair = w.currentFramebufferPair();
    if (pair.drawColorRect.isEmpty()) {
        return;
    }
    uint32_t colorRow = (uint32_t(pair.colorWidth) << pair.colorSiz) >> 1;
    int32_t top = pair.drawColorRect.top(0), bottom = pair.drawColorRect.bottom(1);
    uint32_t cStart = pair.colorAddress + colorRow * uint32_t(top);
    uint32_t cEnd = cStart + uint32_t(bottom - top) * colorRow;
    if (end > cStart && start < cEnd) {
        colorImageChanged = true;
        state->flushDraw();
        state->closeFramebufferPair(CloseSamplesColor);
        return;
    }
    if ((pair.readsDepth || pair.writesDepth) && !pair.drawDepthRect.isEmpty()) {
        uint32_t depthRow = uint32_t(pair.colorWidth) * 2;
        int32_t dTop = pair.drawDepthRect.top(0), dBottom = pair.drawDepthRect.bottom(1);
        uint32_t dStart = pair.depthAddress + depthRow * uint32_t(dTop);
        uint32_t dEnd = dStart + uint32_t(dBottom - dTop) * depthRow;
        if (end > dStart && start < dEnd) {
            depthImageChanged = true;
            state->flushDraw();
            state->closeFramebufferPair(colorImageChanged ? CloseSamplesColor : CloseSamplesDepth);
        }
    }
}

void RDP::registerTileCopies(uint32_t tmemStart, uint32_t tmemWords, uint32_t wrapMask, uint32_t start,
                             uint32_t end, uint32_t linePitch, uint32_t rows, bool split, bool tryCopy) {
    FramebufferManager& fm = state->framebufferManager;
    Framebuffer* f = fm.findMostRecentContaining(start, end);
    if (f == nullptr || !state->emulatorConfiguration.copyWithGPU) {
        return;
    }
    TileCopyDescriptor descriptor;
    bool copied = tryCopy && fm.tileCopyRegion(*f, start, end, linePitch, rows, descriptor);
    uint32_t words = std::min(tmemWords, 512u);
    bool overlap = f->overlaps(start, end);
    if (!copied) {
        fm.addTmemRegions(f->addressStart, tmemStart, words, wrapMask, split, overlap, nullptr);
        return;
    }
    fm.addTmemRegions(f->addressStart, tmemStart, words, wrapMask, split, overlap, &tileCopyTargets);
    uint64_t key = hashKey32(&descriptor);
    uint64_t id;
    if (std::optional<uint64_t> cached = f->cachedTileCopy(key, fm.frameCounter)) {
        id = *cached;
    } else {
        id = fm.allocateTileCopyId(descriptor.right - descriptor.left, descriptor.bottom - descriptor.top);
        state->pendingPairOperations.push_back(makeTileCopyOperation(id, descriptor));
        f->cacheTileCopy(key, id);
    }
    for (TmemRegion* region : tileCopyTargets) {
        region->descriptor = descriptor;
        region->tileCopyId = id;
    }
}

} // namespace Prism
