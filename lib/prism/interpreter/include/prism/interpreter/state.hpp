#pragma once
// The interpreter's whole mutable state for one renderer instance: the way back into the
// runtime (game memory, the MI interrupt register and its callback), the RSP and RDP models,
// the draw call under construction with its change bits, the display-list stack and call
// history, and the settings the renderer's own commands change for one frame.
//
// Every display list, RDP list and end of frame runs against it on the runtime's graphics
// thread. A State that was never set up works on the CPU alone: it fills its own workload.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "prism/interpreter/rdram.hpp"
#include "prism/render/configuration.hpp"
#include "prism/render/draw_call.hpp"
#include "prism/render/frame_services.hpp"
#include "prism/render/framebuffer_manager.hpp"
#include "prism/render/profiling_timer.hpp"
#include "prism/render/texture_hash_registry.hpp"
#include "prism/render/vi.hpp"
#include "prism/render/workload.hpp"

namespace keel {
struct RenderDevice;
}

namespace Prism {

class WorkloadQueue;

class RSP;
class RDP;
class DisplayListInterpreter;

// Change bits of the draw under construction: which parts of the state changed since it was
// refreshed. A setter raises one; the next primitive closes the draw and refreshes those parts.
enum ChangeBit : uint32_t {
    ChangeScissor = 5,
    ChangeCombine = 7,
    ChangeTexture = 8,
    ChangeOtherMode = 9,
    ChangeGeometryMode = 11,
    ChangePrimColor = 12,
    ChangeEnvColor = 13,
    ChangeFogColor = 14,
    ChangeFillColor = 15,
    ChangeBlendColor = 16,
    ChangeLights = 18,
    ChangeFramebuffer = 21,
    ChangePrimDepth = 22,
    ChangeConvert = 23,
    ChangeKey = 24,
    ChangeObjRenderMode = 25,
    ChangeVertexTest = 26,
    ChangeExtendedDraw = 27,
};
inline constexpr uint32_t AllChangeBits = 0x0FFFFFFF;

// Why a framebuffer pair was closed.
enum CloseReason : uint32_t {
    CloseSamplesColor = 1, // "The next framebuffer pair samples from this color image."
    CloseSamplesDepth = 2, // "The next framebuffer pair samples from this depth image."
    CloseColorImage = 3, // "The color image was changed."
    CloseDepthImage = 4, // "The depth image was changed."
    CloseEndOfFrame = 5,
};

// What the renderer's set-up lends the state; nothing of it is owned. A state without a pair
// renderer never renders to game memory itself; without a workload queue it fills its own two
// workloads.
struct StateSetup {
    keel::RenderDevice* device = nullptr;
    WorkloadQueue* workloadQueue = nullptr;
    ShaderCacheService* shaderCache = nullptr;
    TextureCacheService* textureCache = nullptr;
    PairRenderService* pairRenderer = nullptr;
    bool highPrecisionColor = false; // the fixed pipelines' colour format
};

class State {
public:
    using InterruptCallback = std::function<void(State&)>;

    // rdramSize is the usable extent of game memory: nothing past it is read or written.
    State(uint8_t* rdram, uint32_t rdramSize, uint32_t* interruptRegister, InterruptCallback interruptCallback);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Once after construction: the renderer's services, and targets at the user configuration's
    // MSAA sample count.
    void setup(const StateSetup& setup);
    // After the graphics settings changed, with the workload queue and the presents drained: the
    // pair renderer's targets are made again at the configured sample count.
    void reconfigure();

    // The workload being written: the slot at the write index of the workload queue, or, without
    // a queue, one of two workloads of the State's own that alternate at each end of frame.
    Workload& workload() { return *workload_; }
    uint32_t workloadIndex() const { return workloadIndex_; }
    void setWorkload(Workload* workload, uint32_t index);
    // Lends the queue's slots (null: back to the State's own workloads).
    void setWorkloadQueue(WorkloadQueue* queue);
    WorkloadQueue* workloadQueue() const { return queue_; }
    // The workload the last end of frame handed over.
    Workload& submittedWorkload();

    // The end of frame (end_of_frame.cpp): finishes the workload, replays the frame's texture
    // loads into tile textures, stamps and submits it, and resets for the next frame. Steps that
    // need a device, the shader and texture caches or the presentation are skipped while those
    // are not set up.
    void endFrame();

    // Interrupts of the MI register: the DP after a frame ends, the SP after every list.
    void raiseDPInterrupt();
    void raiseSPInterrupt();

    // Display-list calls and returns. A call past the deepest nesting is absorbed: it branches
    // without a return address (the microcode's own stack is far shallower).
    static constexpr size_t DisplayListStackLimit = 64;
    void pushDisplayList(const uint8_t* command) {
        if (displayListStack.size() < DisplayListStackLimit) {
            displayListStack.push_back(command);
        }
    }
    const uint8_t* popDisplayList();
    uint32_t recordCall(const uint8_t* from, uint32_t to, uint8_t opcode);

    // Draw calls.
    void markChanged(uint32_t bit) { changeBits |= 1u << bit; }
    bool flushIfChanged();
    void refreshDraw();
    void flushDraw();
    void closeFramebufferPair(uint32_t reason);
    void checkFramebufferChanges();
    // Draw-call groups: consecutive draws made while one key (a background's hash) was current.
    void beginGroup(uint64_t key);
    void endGroup();
    // Whether the texture cache holds a texture under the hash; false without a cache.
    bool textureKnown(uint64_t hash) const {
        return textureCache != nullptr ? textureCache->hasTexture(hash)
                                       : textureCacheLookup ? textureCacheLookup(hash) : false;
    }

    Rdram rdram;
    uint32_t* interruptRegister;
    InterruptCallback interruptCallback;
    std::unique_ptr<RSP> rsp;
    std::unique_ptr<RDP> rdp;
    DisplayListInterpreter* interpreter = nullptr;

    DrawCall drawCall;
    uint32_t changeBits = AllChangeBits;
    uint8_t lit = 0;
    // The RSP's texture values as the current draw took them.
    uint8_t textureOn = 0, textureTile = 0, textureLevels = 0;
    std::vector<FramebufferOperation> pendingPairOperations;
    std::vector<uint32_t> pendingPairAddresses;
    DrawCallGroup group;
    bool groupOpen = false;

    struct CallRecord {
        uint32_t from = 0;
        uint32_t to = 0;
        uint8_t opcode = 0;
    };
    std::vector<const uint8_t*> displayListStack;
    CallRecord callHistory[64];
    uint32_t callCount = 0;
    uint32_t displayListAddress = 0;
    uint64_t displayListCounter = 0;
    uint8_t framebufferChangesPending = 1;
    uint64_t frameCounter = 0;
    ProfilingTimer displayListTimer{120};
    ProfilingTimer screenUpdateTimer{120};
    ProfilingTimer presentTimer{120};
    uint8_t configurationSavePending = 0;
    uint64_t lastWorkloadId = 0;
    uint64_t lastPresentId = 0;
    uint32_t sampleCountExponent = 0;
    bool highPrecisionColor = false; // the fixed pipelines' colour format, once set up
    keel::RenderDevice* device = nullptr;
    std::function<bool(uint64_t)> textureCacheLookup;
    // The renderer's caches (not owned), connected by the renderer application; the end of frame
    // submits each draw's shader, waits for the ubershader, and registers the frame's textures.
    ShaderCacheService* shaderCache = nullptr;
    TextureCacheService* textureCache = nullptr;
    // The device side that draws the pairs when the frame renders to game memory (not owned).
    PairRenderService* pairRenderer = nullptr;
    TextureHashRegistry textureHashes;
    ViHistory viHistory;
    EmulatorConfiguration emulatorConfiguration;
    EnhancementConfiguration enhancementConfiguration;
    UserConfiguration userConfiguration;
    FramebufferManager framebufferManager;
    // Load operations of the workload that a draw has taken into its load range.
    uint32_t loadOperationsTaken = 0;

    // A handler that meets a command it cannot carry out names it here; the list then ends.
    const char* faultMessage = nullptr;
    // Commands one display list may run before it is ended as a fault; far above any frame of
    // the game.
    uint64_t commandLimit = uint64_t(1) << 24;
    uint32_t rdpHalf1 = 0;
    uint32_t rdpHalf2 = 0;

    // Settings for one frame, set by the renderer's own commands and reset after every frame.
    float texcoordWrap[2] = {8092.0f, 8092.0f};
    int16_t frameRateOverride = -1;
    int8_t renderToRamOverride = -1;
    uint8_t insideVertexTest = 0;
    float ditherNoiseStrength = 1.0f;
    uint8_t extendedRdramAddressing = 0;

    // The light estimate of perspective projections (off by default).
    bool lightEstimateEnabled = false;
    float lightEstimateIntensity = 1.5f;
    float lightEstimateDistance = 25000.0f;

private:
    void refreshTiles();
    // Whether the tile's TMEM words came from a framebuffer: the tile then samples a tile copy.
    bool sampleFramebufferTile(DrawCallTile& record, uint32_t width, uint32_t height, bool tlut);
    void checkTextureTiles(Workload& w, bool developerMode);
    void buildRenderParams(Workload& w, bool developerMode, bool threePointFiltering);
    // Where the replay of a frame's loads and tiles stands.
    struct ReplayCursor {
        uint32_t nextLoad = 0, nextTile = 0;
    };
    void replayTextureLoads(Workload& w);
    void replayPairTextureLoads(Workload& w, uint32_t pairIndex, ReplayCursor& cursor);
    // Render-to-RAM: pairs drawn in order, in batches, each batch before the first pair that reads
    // what the pairs before it drew.
    void renderPairsToMemory(Workload& w);
    void renderPairsUpTo(Workload& w, uint32_t end);
    void resolveTmemTexture(DrawCallTile& tile, bool perspective);
    uint64_t tmemTileHash(const DrawCallTile& tile);
    void resolveReinterpretation(FramebufferPair& pair, DrawCallTile& tile, const DrawCall& draw);
    void applyMaterials(Workload& w);
    void resetForNextFrame();
    void applySampleCount();

    // The tile hashes of the TMEM as it stands since the last replayed load.
    struct TileHashCache {
        static constexpr uint32_t kEntries = 8;
        struct Entry {
            TileDescriptor descriptor;
            uint16_t width = 0, height = 0;
            uint32_t tlut = 0;
            uint64_t hash = 0;
        };
        Entry entries[kEntries];
        uint32_t count = 0, next = 0;
    };
    TileHashCache tileHashes_;
    uint32_t renderedPairs_ = 0;

    std::unique_ptr<Workload> ownWorkloads_[2];
    Workload* workload_;
    uint32_t workloadIndex_ = 0;
    WorkloadQueue* queue_ = nullptr;
};

} // namespace Prism
