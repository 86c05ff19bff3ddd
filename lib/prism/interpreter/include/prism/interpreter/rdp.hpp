#pragma once
// The interpreter's model of the display processor's registers: images, tile descriptors,
// colours, modes, scissor, convert and key values, with the renderer's value stacks and
// alignment records. Setters never draw: each stores its value and raises one change bit of the
// State, and the next draw copies what changed (State::refreshDraw).
//
// One RDP belongs to each State and runs on the graphics thread only.
#include <cstdint>
#include <vector>

#include "prism/render/draw_call.hpp"
#include "prism/render/fixed_point.hpp"

namespace Prism {

class State;
struct GBI;
struct TmemRegion;

struct ColorImage {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;
    bool operator==(const ColorImage&) const = default;
};

// Alignment of rectangles and scissors to the screen's edges; an origin of 2048 or more is off.
struct ExtendedAlignment {
    uint16_t leftOrigin = 0x800;
    uint16_t rightOrigin = 0x800;
    int32_t ulxOffset = 0, ulyOffset = 0, lrxOffset = 0, lryOffset = 0;
    int32_t minX = INT32_MIN, minY = INT32_MIN, maxX = INT32_MAX, maxY = INT32_MAX;
};

class RDP {
public:
    explicit RDP(State* state);

    void reset();
    void resetExtendedState();
    void setCommandTable(const GBI* table) { commandHandlers = table; }

    // Setters of the RDP commands.
    void setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setDepthImage(uint32_t address);
    void setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setCombine(uint64_t combine);
    void setTile(uint8_t tile, uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette, uint8_t cmt,
                 uint8_t cms, uint8_t maskt, uint8_t masks, uint8_t shiftt, uint8_t shifts);
    void setTileSize(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    void setFillColor(uint32_t color);
    void setPrimColor(uint8_t lodFraction, uint8_t minLevel, uint32_t color);
    void setEnvColor(uint32_t color);
    void setBlendColor(uint32_t color);
    void setFogColor(uint32_t color);
    void setOtherMode(uint32_t high, uint32_t low);
    void setPrimDepth(uint16_t z, uint16_t dz);
    void setScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);
    void setScissorAligned(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry,
                           const ExtendedAlignment& alignment);
    void setConvert(int32_t k0, int32_t k1, int32_t k2, int32_t k3, int32_t k4, int32_t k5);
    void setKeyR(uint8_t center, uint8_t scale, uint16_t width);
    void setKeyGB(uint8_t greenCenter, uint8_t greenScale, uint16_t greenWidth, uint8_t blueCenter,
                  uint8_t blueScale, uint16_t blueWidth);

    // Texture loads (rdp_tmem.cpp). While lists run a load is checked against the framebuffer
    // being drawn, registered when it reads a framebuffer, and recorded; TMEM bytes are written
    // only when the end of frame replays the recorded loads (replayLoad).
    void loadTile(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    void loadBlock(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t dxt);
    void loadTLUT(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    void replayLoad(const LoadOperation& operation);
    // track: the interpreting pass (checks and registration); otherwise the TMEM copy.
    void runLoadTile(const TileDescriptor& tile, const TextureImage& image, bool track);
    void runLoadBlock(const TileDescriptor& tile, const TextureImage& image, bool track);
    void runLoadTLUT(const TileDescriptor& tile, const TextureImage& image, bool track);
    // Closes the current framebuffer pair when [start, end) lies in what it drew.
    void checkImageOverlap(uint32_t start, uint32_t end);
    void registerTileCopies(uint32_t tmemStart, uint32_t tmemWords, uint32_t wrapMask, uint32_t start, uint32_t end,
                            uint32_t linePitch, uint32_t rows, bool split, bool tryCopy);

    // The renderer's own state, set by extended commands: value stacks, alignment records and
    // the extended draw attributes.
    void pushCombine();
    void popCombine();
    void pushEnvColor();
    void popEnvColor();
    void pushPrimColor();
    void popPrimColor();
    void pushBlendColor();
    void popBlendColor();
    void pushFogColor();
    void popFogColor();
    void pushFillColor();
    void popFillColor();
    void pushScissor();
    void popScissor();
    void setRectAlign(const ExtendedAlignment& alignment) { rectAlign = alignment; }
    void setScissorAlign(const ExtendedAlignment& alignment) { scissorAlign = alignment; }
    void setRectExtendedValue(uint8_t value) { rectExtendedValue = value; }
    // One field of extendedDrawFlags: width bits from shift take the value's low bits.
    void setExtendedDrawField(uint32_t shift, uint32_t width, uint32_t value);
    void setExtendedDrawValue(uint32_t value);
    void setExtendedDrawValue16(uint16_t value);
    void setTileReplacementHash(uint8_t tile, uint64_t hash);
    void clearTileReplacementHash(uint8_t tile) { setTileReplacementHash(tile, 0); }

    // Rectangles and raw RDP triangles (rdp_rectangles.cpp): geometry of the current draw that
    // skips the RSP's vertex pipeline. Coordinates in 10.2 fixed point; s and t in s10.5,
    // dsdx and dtdy in s5.10.
    void fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);
    void fillRectAligned(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const ExtendedAlignment& alignment);
    void textureRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                     int16_t dsdx, int16_t dtdy, bool flip);
    void textureRectAligned(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                            int16_t dsdx, int16_t dtdy, bool flip, const ExtendedAlignment& alignment);
    void drawRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int16_t s, int16_t t, int16_t dsdx,
                  int16_t dtdy, bool flip, const ExtendedAlignment& alignment);
    // count triangles of three vertices each: positions in pixels (four floats a vertex),
    // texture coordinates (two) and colours (four).
    void drawTriangles(uint32_t count, const float* positions, const float* texcoords, const float* colors,
                       uint8_t tile, uint8_t levels);
    // Widens the sampled rectangle of the current draw's tiles to the texel (s, t), or to the
    // box of texels from (sMin, tMin) to (sMax, tMax).
    void extendTexcoordBounds(float s, float t) { extendTexcoordBox(s, t, s, t); }
    void extendTexcoordBox(float sMin, float tMin, float sMax, float tMax);

    // Whole-image backgrounds (s2dex_backgrounds.cpp): whether the area a load of the tile would
    // read is one texture the cache knows (by its content hash), or a tile copy of a framebuffer.
    bool hashTileImage(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt, uint8_t siz,
                       uint8_t fmt, uint16_t load, uint16_t palette, uint64_t& hash);
    bool canCopyFromFramebuffer(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);

    // x moved by the origin's share of the colour image's width, unless the origin is off.
    int32_t applyOrigin(int32_t x, uint16_t origin) const;
    // Starts a new framebuffer pair when the colour or depth image changed since the last draw.
    void checkFramebufferPair();

    const FixedPointRect& scissor() const { return scissorStack[scissorStackSize - 1]; }
    uint64_t combine() const { return combineStack[combineStackSize - 1]; }

    uint8_t tmem[4096] = {};
    TextureImage textureImage;
    TileDescriptor tiles[8];
    // A texture known by its hash that a tile samples instead of its TMEM bytes (a whole
    // background image); 0 for none.
    uint64_t tileReplacementHashes[8] = {};
    ColorImage colorImage;
    bool colorImageChanged = false;
    uint32_t depthImageAddress = 0;
    bool depthImageChanged = false;
    ExtendedAlignment rectAlign;
    ExtendedAlignment scissorAlign;
    uint8_t rectExtendedValue = 0;
    uint16_t scissorLeftOrigins[16] = {};
    uint16_t scissorRightOrigins[16] = {};
    uint32_t extendedDrawFlags = 0;
    uint32_t extendedDrawValue = 0;
    uint16_t extendedDrawValue16 = 0;
    uint32_t lastLoadAddress = 0;
    LoadOperation tmemLoadOperations[512];
    const GBI* commandHandlers = nullptr;
    State* state;
    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    uint64_t combineStack[16] = {};
    float4 envColorStack[16];
    float4 primColorStack[16];
    float4 primLODStack[16];
    float4 primDepthStack[16];
    float4 blendColorStack[16];
    float4 fogColorStack[16];
    uint32_t fillColorStack[16] = {};
    FixedPointRect scissorStack[16];
    uint8_t scissorModeStack[16] = {};
    int32_t combineStackSize = 1;
    int32_t envColorStackSize = 1;
    int32_t primColorStackSize = 1;
    int32_t primDepthStackSize = 1;
    int32_t blendColorStackSize = 1;
    int32_t fogColorStackSize = 1;
    int32_t fillColorStackSize = 1;
    int32_t scissorStackSize = 1;
    int32_t convertK[6] = {};
    float4 keyCenter;
    float4 keyScale;
    // A raw command cut at the end of one RDP list, completed from the next.
    uint32_t partialBytesHeld = 0;
    uint32_t partialBytesMissing = 0;
    uint8_t partialBytes[256] = {};
    // Scratch lists of the raw triangle command.
    std::vector<const uint8_t*> triangleCommands;
    std::vector<float> trianglePositions;
    std::vector<float> triangleColors;
    std::vector<float> triangleTexcoords;
    // TMEM regions of the framebuffer manager that a load is registering as a tile copy.
    std::vector<TmemRegion*> tileCopyTargets;

private:
    void recordLoad(uint32_t type, uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
};

} // namespace Prism
