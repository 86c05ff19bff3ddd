// The texture replay of the end of frame: each pair's recorded loads run again into TMEM in draw
// order, so that TMEM holds what the game loaded before each draw, and each tile the draw
// samples gets its texture: the content hash of its TMEM bytes, or, for tiles loaded from a
// framebuffer, a tile copy or a reinterpretation of one.
#include <atomic>
#include <cstring>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/state.hpp"
#include "prism/interpreter/texture_observer.hpp"
#include "tiles.hpp"
#include "vessik/catalog/texture_hash.hpp"

namespace Prism {

namespace {

std::atomic<TextureObserver*> g_textureObserver{nullptr};

// The hash of a raw range of TMEM: the bytes, then the start and the length (2 bytes each,
// little-endian), so equal bytes at another place or length hash differently.
uint64_t hashTmemRange(const uint8_t* tmem, uint32_t start, uint32_t count) {
    uint8_t tail[4] = {uint8_t(start), uint8_t(start >> 8), uint8_t(count), uint8_t(count >> 8)};
    XXH3_state_t s;
    XXH3_64bits_reset(&s);
    XXH3_64bits_update(&s, tmem + start, count);
    XXH3_64bits_update(&s, tail, sizeof tail);
    return XXH3_64bits_digest(&s);
}

vessik::catalog::Tile catalogTile(const TileDescriptor& t) {
    vessik::catalog::Tile c;
    c.format = t.fmt;
    c.size = t.siz;
    c.line = t.line;
    c.tmem = t.tmem;
    c.palette = t.palette;
    c.cms = t.cms, c.cmt = t.cmt;
    c.masks = t.masks, c.maskt = t.maskt;
    c.shifts = t.shifts, c.shiftt = t.shiftt;
    c.uls = t.uls, c.ult = t.ult, c.lrs = t.lrs, c.lrt = t.lrt;
    return c;
}

// The key of one reinterpretation of a tile copy, 40 bytes hashed whole.
struct ReinterpretKey {
    uint64_t tileCopyId = 0;
    uint64_t paletteId = 0;
    uint8_t framebufferSiz = 0;
    uint8_t secondFlag = 0;
    uint16_t flags = 257;
    int32_t ulsOffset = 0;
    int32_t zero0 = 0;
    int32_t ulsModulus = -1;
    int32_t minusOne = -1;
    int32_t zero1 = 0;
};
static_assert(sizeof(ReinterpretKey) == 40);

bool sameTile(const TileDescriptor& a, const TileDescriptor& b) {
    return a.fmt == b.fmt && a.siz == b.siz && a.line == b.line && a.tmem == b.tmem && a.palette == b.palette &&
           a.cms == b.cms && a.cmt == b.cmt && a.masks == b.masks && a.maskt == b.maskt && a.shifts == b.shifts &&
           a.shiftt == b.shiftt && a.uls == b.uls && a.ult == b.ult && a.lrs == b.lrs && a.lrt == b.lrt;
}

} // namespace

TextureObserver* exchangeTextureObserver(TextureObserver* observer) { return g_textureObserver.exchange(observer); }
TextureObserver* textureObserver() { return g_textureObserver.load(); }

void State::replayTextureLoads(Workload& w) {
    ReplayCursor cursor;
    for (uint32_t p = 0; p < w.fbPairCount; p++) {
        replayPairTextureLoads(w, p, cursor);
    }
}

void State::replayPairTextureLoads(Workload& w, uint32_t p, ReplayCursor& cursor) {
    DrawData& data = w.drawData;
    if (p == 0) {
        tileHashes_.count = 0;
    }
    FramebufferPair& pair = w.fbPairs[p];
    for (uint32_t j = 0; j < pair.projectionCount; j++) {
        const Projection& projection = pair.projections[j];
        for (uint32_t k = 0; k < projection.drawCallCount; k++) {
            const DrawCall& draw = projection.drawCalls[k];
            uint32_t loadsEnd = uint32_t(draw.loadStart + draw.loadCount);
            for (; cursor.nextLoad < loadsEnd && cursor.nextLoad < data.loadOperations.size(); cursor.nextLoad++) {
                rdp->replayLoad(data.loadOperations[cursor.nextLoad]);
                tileHashes_.count = 0;
            }
            uint32_t tilesEnd = draw.tileIndex + draw.tileCount;
            for (; cursor.nextTile < tilesEnd && cursor.nextTile < data.callTiles.size(); cursor.nextTile++) {
                DrawCallTile& tile = data.callTiles[cursor.nextTile];
                if (tile.used == 0) {
                    continue;
                }
                if (tile.framebufferTile == 0) {
                    resolveTmemTexture(tile, projection.type == ProjectionPerspective);
                } else if (tile.framebufferTileFlags[0] != 0) {
                    resolveReinterpretation(pair, tile, draw);
                }
            }
        }
    }
}

void State::resolveTmemTexture(DrawCallTile& tile, bool perspective) {
    const uint64_t frame = workload().interpreterFrame;
    if (tile.texture != 0) {
        // A texture known by its hash (a whole background image).
        textureHashes.registerKnownHash(textureCache, frame, tile.sampleWidth, tile.sampleHeight, tile.texture);
        return;
    }
    if (tile.tmemOverflow != 0) {
        tile.texture = hashTmemRange(rdp->tmem, 0, 4096);
        textureHashes.registerTmemLoad(textureCache, tile.texture, frame, rdp->tmem, tile.sampleWidth, tile.sampleHeight);
        return;
    }
    tile.texture = tmemTileHash(tile);
    textureHashes.registerTileTexture(textureCache, tile.texture, frame, rdp->tmem, tile.sampleWidth,
                                      tile.sampleHeight, tile.tlutMode, tile.descriptor);
    if (TextureObserver* observer = textureObserver()) {
        TextureNotification n;
        n.texture = tile.texture;
        n.rdp = rdp.get();
        n.tile = &tile;
        n.width = tile.sampleWidth;
        n.height = tile.sampleHeight;
        n.tlut = tile.tlutMode;
        n.perspective = perspective;
        n.rdram = rdram.base();
        n.lastLoad = &rdp->tmemLoadOperations[tile.descriptor.tmem % 512];
        observer->textureLoaded(n);
    }
}

uint64_t State::tmemTileHash(const DrawCallTile& tile) {
    // Draws between two loads mostly sample the same tiles of the same TMEM: their hashes are
    // reused until the next load replays.
    TileHashCache& cache = tileHashes_;
    for (uint32_t i = 0; i < cache.count; i++) {
        const TileHashCache::Entry& e = cache.entries[i];
        if (e.width == tile.sampleWidth && e.height == tile.sampleHeight && e.tlut == tile.tlutMode &&
            sameTile(e.descriptor, tile.descriptor)) {
            return e.hash;
        }
    }
    uint64_t hash = vessik::catalog::texture_hash(rdp->tmem, catalogTile(tile.descriptor), tile.sampleWidth,
                                                  tile.sampleHeight, tile.tlutMode, vessik::catalog::kTextureHashVersion);
    uint32_t slot = cache.count < TileHashCache::kEntries ? cache.count++ : cache.next++ % TileHashCache::kEntries;
    TileHashCache::Entry& e = cache.entries[slot];
    e = {tile.descriptor, tile.sampleWidth, tile.sampleHeight, tile.tlutMode, hash};
    return hash;
}

void State::resolveReinterpretation(FramebufferPair& pair, DrawCallTile& tile, const DrawCall& draw) {
    const TileDescriptor& t = tile.descriptor;
    ReinterpretKey key;
    key.tileCopyId = tile.texture;
    if (tile.tlutMode != 0) {
        key.paletteId = t.siz == 0 ? hashTmemRange(rdp->tmem, 2048 + uint32_t(t.palette & 15) * 128, 256)
                                   : hashTmemRange(rdp->tmem, 2048, 2048);
        // The palette reaches the render thread as a raw TMEM image of no size.
        textureHashes.registerTmemLoad(textureCache, key.paletteId, workload().interpreterFrame, rdp->tmem, 0, 0);
    }
    key.framebufferSiz = tile.framebufferSiz;
    key.secondFlag = tile.framebufferTileFlags[1];
    // A narrower pixel size read at a whole power-of-two step samples one texel in l: the
    // offset of the tile's first texel within that step decides which.
    const int32_t dsdx = draw.rectDsdx;
    const int32_t step = dsdx >> 10;
    if (t.siz < tile.framebufferSiz && (dsdx & 1023) == 0 && dsdx >= 2048 && (step & (step - 1)) == 0 &&
        (t.uls & 3) == 0) {
        key.ulsModulus = -step;
        key.ulsOffset = (t.uls / 4) % step;
        if (enhancementConfiguration.reinterpretationFixULS &&
            (1u << (tile.framebufferSiz - t.siz)) >= uint32_t(t.uls / 4)) {
            key.flags &= 0xFF00;
        }
    }
    const uint64_t hash = XXH3_64bits(&key, sizeof key);
    FramebufferManager& fm = framebufferManager;
    auto found = fm.frameReinterpretations.find(hash);
    if (found != fm.frameReinterpretations.end()) {
        tile.texture = found->second;
        return;
    }
    const uint64_t id = fm.allocateTileCopyId(tile.framebufferTileWidth, tile.framebufferTileHeight);
    const uint8_t lod = (draw.otherModeH() & tiles::kTextureLod) != 0 ? 1 : 0;
    // A 4-bit tile indexes the 16 entries of its palette bank, which the reinterpretation reads
    // from the low bits beside the TLUT mode.
    const uint32_t tlut = tile.tlutMode != 0 && t.siz == 0 ? tile.tlutMode | (t.palette & 15u) : tile.tlutMode;
    pair.fbOperationsSecond.push_back(makeReinterpretOperation(
        key.tileCopyId, tile.framebufferSiz, tile.framebufferFormat, id, t.siz, t.fmt, uint8_t(key.flags), lod,
        uint64_t(int64_t(key.ulsOffset)), uint64_t(int64_t(key.ulsModulus)), key.paletteId, tlut));
    fm.frameReinterpretations[hash] = id;
    tile.texture = id;
}

} // namespace Prism
