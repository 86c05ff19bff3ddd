#pragma once
// The workload: everything the interpreter produces for one frame of the game. The interpreter
// fills one slot while the workload thread renders an earlier one; a slot is reset and reused,
// never shrunk, so a steady game allocates nothing per frame.
//
// Who owns a slot owns every field of it: the interpreter thread while it fills it, the
// workload thread while it renders it. The records carry no locks.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "prism/render/draw_call.hpp"
#include "prism/render/framebuffer_operation.hpp"
#include "prism/render/projection.hpp"
#include "prism/render/rdram_snapshots.hpp"
#include "prism/render/shader_records.hpp"

namespace Prism {

// The interpolation settings of the transforms written while the group is current.
struct TransformGroup {
    uint32_t id = 0xFFFFFFFFu;
    uint8_t decompose = 1;
    uint8_t position = 2;
    uint8_t rotation = 2;
    uint8_t scale = 2;
    uint8_t skew = 2;
    uint8_t perspective = 2;
    uint8_t vertex = 0;
    uint8_t texcoord = 0;
    uint8_t tile = 2;
    uint8_t lookAt = 2;
    uint8_t order = 1;
    uint8_t aspect = 0;
    uint8_t edit = 0;
    bool operator==(const TransformGroup&) const = default;
};
static_assert(sizeof(TransformGroup) == 20);

// The frame's arrays. Per-vertex arrays grow together: one index addresses each of them.
struct DrawData {
    std::vector<float> pos;           // 3 per vertex
    std::vector<float> vel;           // 3 per vertex
    std::vector<float> tc;            // 2 per vertex
    std::vector<float> tcVel;         // 2 per vertex
    std::vector<uint8_t> colNorm;     // 4 per vertex: r, g, b, a or normal x, y, z and alpha
    std::vector<uint16_t> viewProjIndices;
    std::vector<uint16_t> worldIndices;
    std::vector<uint16_t> fogIndices;  // fog index + 1, 0 for none
    std::vector<uint16_t> lightIndices;
    std::vector<uint8_t> lightCounts;
    std::vector<uint16_t> lookAtIndices; // look-at index x 4 + linear x 2 + 1, 0 for none
    std::vector<uint32_t> faceIndices;   // 3 per triangle
    std::vector<uint32_t> modifyPos;     // pairs {vertex x 2 (+1 for z), value}
    std::vector<float4> posTransformed;  // clip space, computed on the interpreter thread
    std::vector<float4> posScreen;       // screen space, computed on the interpreter thread
    std::vector<RDPParams> rdpParams;
    std::vector<Material> materials;
    std::vector<RenderParams> renderParams;
    std::vector<float4x4> viewTransforms;
    std::vector<float4x4> projTransforms;
    std::vector<float4x4> viewProjTransforms;
    std::vector<float4x4> worldTransforms;
    // The world transforms at the display frame's previous and current weights, and the inverse
    // transposes of the current ones that turn normals; rebuilt for every display frame.
    std::vector<float4x4> prevLerpWorldTransforms;
    std::vector<float4x4> invTWorldTransforms;
    std::vector<float4x4> lerpWorldTransforms;
    std::vector<RDPTile> rdpTiles;
    std::vector<GPUTile> gpuTiles;
    std::vector<DrawCallTile> callTiles;
    std::vector<RSPViewport> viewports;
    std::vector<int16_t> clipRatios; // 4 per projection
    std::vector<uint16_t> viewportOrigins;
    std::vector<RSPFog> fogs;
    std::vector<RSPLight> lights;
    std::vector<RSPLookAt> lookAts;
    std::vector<LoadOperation> loadOperations;
    std::vector<float> rawPositions; // 4 per vertex of rectangles and raw RDP triangles
    std::vector<float> rawTexcoords; // 2 per vertex
    std::vector<float> rawColors;    // 4 per vertex
    std::vector<TransformGroup> transformGroups;
    std::vector<uint32_t> worldGroupIndices;
    std::vector<uint32_t> viewProjGroupIndices;
    std::vector<uint32_t> worldSegmentAddresses;
    std::vector<uint32_t> worldPhysicalAddresses;
    std::vector<uint32_t> worldFirstVertices;

    // Empties every array, keeping its capacity, and pushes the defaults that vertices loaded
    // before any matrix or viewport command refer to.
    void reset();
    uint32_t vertexCount() const { return uint32_t(worldIndices.size()); }
};

// One colour image with the depth image in use while the game drew into it.
struct FramebufferPair {
    uint32_t colorAddress = 0;
    uint8_t colorFmt = 0;
    uint8_t colorSiz = 0;
    uint16_t colorWidth = 0;
    uint8_t colorInvalidated = 0;
    uint32_t depthAddress = 0;
    uint8_t depthInvalidated = 0;
    uint8_t flags = 0; // bit 0: the colour image is the next pair's depth image
    uint32_t displayListAddress = 0;
    uint64_t displayListCounter = 0;
    std::vector<Projection> projections;
    uint32_t projectionCount = 0;
    uint32_t reserved = 0;
    uint32_t drawCallCount = 0;
    bool readsDepth = false;
    bool writesDepth = false;
    bool orderedProcessing = false;
    bool onlyFillRects = true;
    std::vector<uint32_t> fbAddresses;
    std::vector<FramebufferOperation> fbOperationsFirst;
    std::vector<FramebufferOperation> fbOperationsSecond;
    uint32_t cycleCounts[4] = {};
    FixedPointRect scissorRect;
    FixedPointRect drawColorRect;
    FixedPointRect drawDepthRect;
    uint32_t closeReason = 0;

    enum : uint8_t { ColorIsDepth = 1 };

    void reset();
    void addDrawCall(const DrawCall& drawCall);
    // The last projection's index when it has this type and transform index.
    bool matchesLastProjection(uint32_t transformIndex, uint32_t type, uint32_t* index = nullptr) const;
    uint32_t addProjection(uint32_t transformIndex, uint32_t type);
    bool isEmpty() const;
    // False only for a pair whose single draw is a rectangle that writes the blend colour.
    bool countsAsDrawn() const;
};

// Consecutive draws made while one key was current (an S2DEX background drawn strip by strip).
struct DrawCallGroup {
    uint32_t pairIndex = 0;
    uint32_t projectionIndex = 0;
    uint32_t drawIndex = 0;
    uint32_t drawCount = 0;
    uint64_t key = 0;
};

// Diagnostics of the end of frame and of texture loads, shown by the inspector.
struct CheckMessage {
    int32_t kind = 0;
    std::string text;
    uint32_t indices[3] = {};
};

// The inspector's limits and free camera, copied into each submitted workload.
struct DebuggerRenderer {
    int32_t word0 = 0;
    int32_t lastFramebufferPair = -1;
    int32_t word2 = 0;
    int32_t lastDrawCall = -1;
    float pausedWeight = 1.0f;
};

struct DebuggerCamera {
    bool enabled = false;
    uint32_t groupId = 0;
    float4x4 view = float4x4::identity();
    float4x4 projection = float4x4::identity();
};

struct Workload {
    // Element counts of the uploadable arrays, in the order of updateCounts, and how many of
    // each are already on the GPU.
    struct DrawRange {
        uint64_t uploadedCount = 0;
        uint64_t count = 0;
    };
    static constexpr size_t DrawRangeCount = 29;

    uint64_t interpreterFrame = 0;
    std::array<DrawRange, DrawRangeCount> drawRanges{};
    DrawData drawData;
    std::vector<FramebufferPair> fbPairs;
    std::vector<CheckMessage> checkMessages;
    std::vector<DrawCallGroup> drawCallGroups;
    std::vector<SceneLight> presetLights;
    uint32_t fbPairCount = 0;
    uint32_t closedPairCount = 0; // pairs the interpreter closed; the last one is open until then
    uint32_t drawCallCount = 0;
    RdramSnapshots rdramSnapshots;
    uint32_t gameRate = 0;
    uint32_t viInfo[4] = {}; // the VI's view rectangle: width, height
    DebuggerRenderer debuggerRenderer;
    DebuggerCamera debuggerCamera;
    std::multimap<uint32_t, uint32_t> groupIdMap;
    // Matrix address -> world-transform index (model-view) or view-projection index; both kinds
    // share the map.
    std::multimap<uint32_t, uint32_t> worldAddressMap;
    std::vector<uint32_t> groupIdZeroList;
    uint64_t workloadId = 0;
    uint64_t presentId = 0;
    bool pausedRepeat = false;
    uint32_t faceIndexCapacityCount = 0;
    float ditherNoiseStrength = 1.0f;
    float frameFloats[4] = {}; // the texture-coordinate wrap sizes in the first two
    uint8_t presentedEarly = 0;

    Workload() { reset(); }
    void reset();
    void resetWithFrame(uint64_t frame);
    void updateCounts();
    // Starts a pair for a colour-image change; reuses the last pair when nothing was recorded
    // on it (false) instead of taking a new entry (true).
    bool addFramebufferPair(uint32_t colorAddress, uint8_t colorFmt, uint8_t colorSiz, uint16_t colorWidth,
                            uint32_t depthAddress);
    uint32_t currentFramebufferPairIndex() const { return fbPairCount == 0 ? 0 : fbPairCount - 1; }
    FramebufferPair& currentFramebufferPair() { return fbPairs[currentFramebufferPairIndex()]; }
};

// The inspector's names of the draw-call change bits.
std::string changeName(uint32_t bit);

// Small word operations the interpreter and the inspector share.
inline bool bitOfWord(uint32_t word, uint32_t n) { return ((word >> (n % 32)) & 1) != 0; }
inline bool isNonZero(uint32_t word) { return word != 0; }
// Both texture steps of a texture rectangle are exactly +-1.0 in s5.10.
inline bool isUnitTextureStep(int16_t dsdx, int16_t dtdy) {
    return (dsdx == 1024 || dsdx == -1024) && (dtdy == 1024 || dtdy == -1024);
}

} // namespace Prism
