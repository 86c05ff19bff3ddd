#pragma once
// The interpreter's model of the geometry half of the graphics microcode: what the microcode
// keeps in its data memory and the RSP commands change. It never draws: vertex loads and
// triangles append records to the workload being written and raise change bits of the State.
//
// One RSP belongs to each State and runs on the graphics thread only. Each command handler calls
// one operation with its fields already decoded. Matrices follow prism/render/math.hpp.
#include <bitset>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "prism/render/math.hpp"
#include "prism/render/workload.hpp"

namespace Prism {

class State;
struct GBI;

class RSP {
public:
    struct Viewport {
        float3 scale;
        float3 translate;
    };
    struct OtherMode {
        uint32_t low = 0;
        uint32_t high = 0;
    };
    struct FloatBuffer {
        uint32_t vertexBase = 0; // segmented
        uint32_t buffer = 0;     // segmented
    };
    // A wall triangle recorded for double-siding.
    struct WallRecord {
        uint32_t copyIndex = 0xFFFFFFFFu;
        float3 p0, p1, p2;
        float distance = 0;
        bool culled = false;
    };

    explicit RSP(State* state);

    // Resets (a new graphics task; the renderer's own state also at the end of every frame).
    void reset();
    void resetExtendedState();
    void setGBI(const GBI* gbi);

    // Segments. Both resolve a segmented address to a physical one; the masked form keeps 24
    // bits, 8-byte aligned, as every RSP load does.
    uint32_t fromSegmented(uint32_t address) const;
    uint32_t fromSegmentedMasked(uint32_t address) const;
    void setSegment(uint32_t segment, uint32_t base);

    // Matrices.
    void matrix(uint32_t address, uint8_t params);
    void matrixFloat(uint32_t address, uint8_t params);
    void popMatrix(uint32_t count);
    int32_t pushProjectionMatrix();
    int32_t popProjectionMatrix();
    void insertMatrix(uint16_t offset, uint32_t value);
    void forceMatrix(uint32_t address);
    void updateModelViewProj();
    void setForceMatrixFlag(uint8_t value);
    void setViewAdjust(uint32_t address);
    void setProjectionAdjust(uint32_t address);
    void setTransformGroup(uint32_t id, bool push, bool projection, const TransformGroup& settings);
    void editTransformGroups(uint32_t address, bool projection, const TransformGroup& settings);
    void popTransformGroups(uint8_t count, bool projection);
    void setNoNearClipping(uint8_t value);

    // Render state.
    void setViewport(uint32_t address);
    void loadViewport(uint32_t address, uint16_t origin, int16_t offsetX, int16_t offsetY);
    void setViewportAlign(uint16_t origin, int16_t offsetX, int16_t offsetY);
    void pushViewport();
    void popViewport();
    void setClipRatio(uint32_t index, int16_t value);
    void setClipRatioAll(int16_t r);
    void setLight(uint32_t slot, uint32_t address);
    void setLightColor(uint32_t slot, uint32_t color);
    void setLightCount(uint32_t count);
    void setLookAt(uint32_t axis, uint32_t address);
    void setLookAtAxes(const float3& x, const float3& y);
    void setFog(int16_t multiplier, int16_t offset);
    void setFogFloat(float multiplier, float offset);
    void setTexture(uint8_t tile, uint8_t level, uint8_t on, uint16_t scaleS, uint16_t scaleT);
    void setGeometryMode(uint32_t bits);
    void clearGeometryMode(uint32_t bits);
    void modifyGeometryMode(uint32_t clearMask, uint32_t setBits);
    void pushGeometryMode();
    void popGeometryMode();
    void setOtherMode(uint32_t high, uint32_t low);
    void setOtherModeL(uint32_t length, uint32_t shift, uint32_t data);
    void setOtherModeH(uint32_t length, uint32_t shift, uint32_t data);
    void pushOtherMode();
    void popOtherMode();
    void setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setDepthImage(uint32_t address);
    void setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setObjRenderMode(uint32_t mode);
    void setForceBranch(bool value) { forceBranch = value; }
    void setPerspNorm(uint32_t) {}

    // Vertices.
    void loadVertices(uint32_t address, uint32_t count, uint32_t first);
    void loadVerticesIndexedColor(uint32_t address, uint32_t count, uint32_t first);
    void loadVerticesWithPrevious(uint32_t address, uint32_t count, uint32_t first);
    void setVertexColorBase(uint32_t address);
    void setVertexFloatBuffer(bool enable, uint32_t buffer, uint32_t vertexBase, uint32_t bufferAddress);
    void modifyVertex(uint16_t slot, uint16_t where, uint32_t value);
    void updateProjection(uint32_t type);

    // Triangles, depth branches and vertex tests.
    void drawTriangle(uint32_t a, uint32_t b, uint32_t c) { emitTriangle(a, b, c, false); }
    void emitTriangle(uint32_t a, uint32_t b, uint32_t c, bool global);
    void branchZ(uint32_t address, uint32_t slot, uint32_t z, const uint8_t*& cursor);
    void branchW(uint32_t address, uint32_t slot, uint32_t w, const uint8_t*& cursor);
    void vertexTestBegin(uint8_t slot);
    void vertexTestEnd();

    // Wall double-siding.
    bool processWallTriangle(uint32_t a, uint32_t b, uint32_t c);
    void setWallMode(uint8_t mode) { wallMode = mode & 3; }
    void excludeWallTexture(uint32_t address);

    // Current tops of the stacks.
    uint32_t geometryMode() const { return geometryModeStack[geometryModeStackSize - 1]; }
    const OtherMode& otherMode() const { return otherModeStack[otherModeStackSize - 1]; }
    const Viewport& viewport() const { return viewportStack[viewportStackSize - 1]; }
    const float4x4& modelView() const { return modelViewStack[modelViewStackSize - 1]; }
    const float4x4& projection() const { return projStack[projStackSize - 1]; }
    const float4x4& viewProjection() const { return viewProjStack[projStackSize - 1]; }
    // 1 perspective, 2 anything else, by the projection part of the projection stack's top.
    uint32_t projectionType() const;

    State* state;
    float4x4 modelViewStack[32];
    uint32_t modelViewSegmentedAddresses[32] = {};
    uint32_t modelViewPhysicalAddresses[32] = {};
    int32_t modelViewStackSize = 1;
    float4x4 viewStack[16];
    float4x4 projStack[16];
    float4x4 viewProjStack[16];
    float4x4 invViewProjStack[16];
    uint32_t projSegmentedAddresses[16] = {};
    uint32_t projPhysicalAddresses[16] = {};
    int32_t projStackSize = 1;
    uint16_t projectionIndex = 0;
    uint16_t transformIndex = 0;
    uint16_t fogIndex = 0;
    uint16_t lightIndex = 0;
    uint16_t lookAtCode = 0;
    uint8_t lightCount = 0;
    uint8_t projectionChanged = 0;
    uint8_t invViewProjValid = 0;
    uint8_t viewportChanged = 0;
    float4x4 modelViewProj;
    uint8_t modelViewChanged = 0;
    uint8_t modelViewProjForced = 0;
    int32_t projectionSlot = -1;
    Viewport viewportStack[16];
    int32_t viewportStackSize = 1;
    int16_t clipRatio[4] = {1, 1, -1, -1};
    uint8_t vertices[256][16] = {};
    uint32_t vertexIndices[256] = {};
    std::bitset<256> usedVertices;
    uint8_t rawLights[8][16] = {};
    uint32_t lightNumber = 0;
    int32_t fogRecordIndex = 0;
    int32_t lightRecordIndex = 0;
    int32_t lightRecordCount = 0;
    int32_t lookAtRecordIndex = 0;
    uint32_t vertexColorBase = 0;
    uint8_t fogChanged = 1;
    uint8_t lightsChanged = 0;
    uint8_t lookAtChanged = 1;
    float3 lookAtX;
    float3 lookAtY;
    OtherMode otherModeStack[16];
    int32_t otherModeStackSize = 1;
    uint32_t geometryModeStack[16] = {};
    int32_t geometryModeStackSize = 1;
    uint8_t textureTile = 0;
    uint8_t textureLevels = 0;
    uint8_t textureOn = 0;
    uint16_t textureScaleS = 0;
    uint16_t textureScaleT = 0;
    uint32_t objRenderMode = 0;
    float fogMul = 0;
    float fogOffset = 0;
    uint8_t noNearClipping = 0;
    uint32_t cullBothMask = 0;
    uint32_t cullFrontMask = 0;
    uint32_t projectionFlag = 0;
    uint32_t loadFlag = 0;
    uint32_t pushFlag = 0;
    uint32_t shadingSmoothMask = 0;
    const GBI* gbi = nullptr; // the current microcode's table, for its point-lighting flag
    uint32_t segments[16] = {};
    uint8_t objectBuffer[256] = {};
    uint32_t objectTextureStatus[4] = {};
    uint8_t objectLoadMarker = 0;
    uint16_t viewportOrigin = 2048;
    int16_t viewportOffsetX = 0;
    int16_t viewportOffsetY = 0;
    uint16_t viewportStackOrigins[16] = {};
    uint8_t vertexTestMode = 0;
    uint32_t vertexTestIndex = 0;
    TransformGroup modelViewGroups[256];
    int32_t modelViewGroupsSize = 1;
    uint8_t modelViewGroupDirty = 0;
    uint32_t modelViewGroupIndex = 0;
    TransformGroup projectionGroups[256];
    int32_t projectionGroupsSize = 1;
    uint8_t projectionGroupDirty = 0;
    uint32_t projectionGroupIndex = 0;
    float4x4 viewAdjust, projectionAdjust, combinedAdjust;
    float4 directionAdjust[3];
    float4x4 invViewAdjust, invProjectionAdjust, invCombinedAdjust;
    FloatBuffer floatBuffers[2];
    uint8_t floatBufferEnabled[2] = {};
    uint8_t forceBranch = 0;
    uint8_t wallMode = 0;
    std::unordered_map<uint64_t, std::vector<WallRecord>> wallTriangles;
    int32_t wallTrianglesWorkload = -1;
    uint64_t wallTrianglesIndexCount = 0;
    std::vector<uint32_t> wallExcludedTextures;

private:
    enum class VertexSource { Standard, IndexedColor, WithPrevious };
    void applyMatrix(const float4x4& m, uint8_t params, uint32_t address);
    void processVertices(uint32_t address, uint32_t start, uint32_t end, VertexSource source);
    RSPLight lightRecord(uint32_t slot, bool point) const;
    bool findWallOverlaps(uint32_t bucket, float distance, int sign, const WallRecord& record, float2 tangent);
};

} // namespace Prism
