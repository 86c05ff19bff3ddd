#pragma once
// The raster shader cache: builds a specialised raster shader for every shader description the
// game's frames use, on background workers, keeps them by description hash, and shares what it
// built with later runs through a cache file in the shader-cache folder. Until a description's
// shader exists the renderer draws it with the ubershader, which the cache also owns; nothing on
// the frame's path waits for a build.
//
// Who calls what:
// - the renderer application: the constructor, setup (after the fixed pipelines exist, and again
//   after cancelPendingBuilds and clearShaders when the multisampling changes), destruction;
// - the interpreter's thread at the end of each frame: submit for each draw's description;
// - the thread that records a frame: getSpecializedShader (no lock: one probe of a table the
//   workers publish into), getUbershader;
// - the inspector: specializedShaderCount.
// setup and clearShaders run only while no frame is recorded and no build is queued.
//
// Threads: up to four compile workers "Prism Shader" at idle priority and, per setup with a cache
// folder, the disk thread "Prism Shader Disk", which reads the file, queues what it holds as
// stored builds (after every game request), then appends each new shader. A lock file next to
// the cache file (an exclusive lock held while it is open) makes the first running copy the
// file's only writer; another copy reads the file and writes nothing.
//
// Locks: the requested-key lock before the queue lock (only the disk thread holds both); the
// shader-map lock and the disk lock are taken alone.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "keel/render_interface.hpp"
#include "prism/render/frame_services.hpp"
#include "prism/shaders/file_lock.hpp"
#include "prism/shaders/raster_shader.hpp"
#include "prism/shaders/shader_compiler.hpp"
#include "prism/shaders/ubershader.hpp"

namespace Prism {

struct FixedPipelineSet;
class ShaderLookupTable;

// One stored shader: its description and, for DXIL, its compiled code (empty: not stored).
struct ShaderRecord {
    ShaderDescription description;
    ShaderBytes bytes;
};

// Nanoseconds of the steady clock.
int64_t steadyNanoseconds();

// Whether a byte vector is a structurally sound DXBC container.
bool isDxbcContainerValid(const std::vector<uint8_t>& bytes);

// The cache file's name in the shader-cache folder, by format and sample count.
std::filesystem::path shaderCacheFilePath(const std::filesystem::path& folder, keel::RenderShaderFormat format,
                                          uint32_t sampleCount);

class RasterShaderCache : public ShaderCacheService {
public:
    // Sizes for H hardware threads (1 when the system reports 0): max(1, H / 2) workers, at most
    // four; max(1, H - 2) ubershader build threads.
    static uint32_t workerCountFor(uint32_t hardwareThreads);
    static int32_t ubershaderThreadCountFor(uint32_t hardwareThreads);

    // Starts the compile workers; there is no device until setup.
    RasterShaderCache(uint32_t workerCount, int32_t ubershaderThreadCount);
    // Stops the disk thread and the workers (each finishes its build), then frees everything.
    ~RasterShaderCache() override;
    RasterShaderCache(const RasterShaderCache&) = delete;
    RasterShaderCache& operator=(const RasterShaderCache&) = delete;

    // Binds the cache to a device, builds a new ubershader and starts the disk side. The queues and
    // maps are left as they are.
    void setup(keel::RenderDevice* device, keel::RenderShaderFormat format, const FixedPipelineSet& fixedPipelines,
               const keel::RenderMultisampling& multisampling);
    // Queues a build unless the description was requested before (since the last clearShaders).
    void submit(const ShaderDescription& description);
    // The built shader, or null: draw with the ubershader.
    RasterShader* getSpecializedShader(const ShaderDescription& description) const;
    Ubershader* getUbershader() const { return ubershader.get(); }
    // The end of frame's side: a draw's render parameters are its description.
    void submitShader(const RenderParams& params) override {
        submit({params.ccL, params.ccH, params.omL, params.omH, params.flags});
    }
    void waitForUbershader() override {
        if (ubershader != nullptr) ubershader->waitForPipelines();
    }
    uint32_t specializedShaderCount() const;
    // Stops the disk thread, drops every queued build, returns once no worker is busy.
    void cancelPendingBuilds();
    // Destroys every specialised shader and forgets every requested description.
    void clearShaders();
    // Returns once the disk thread has read the file and queued what it holds, then once both
    // queues are empty and no worker is building (tests and tools).
    void waitUntilIdle();

    // The disk side. stopDiskThread is called only by the application's thread.
    void stopDiskThread();
    void writeToDisk(const ShaderDescription& description, const ShaderBytes& bytes);

private:
    class CompileWorker;
    void workerLoop(CompileWorker* worker);
    // True when the shader was built and published.
    bool build(const ShaderDescription& description, const ShaderBytes* stored, ShaderBytes* output);
    void startDiskSide();
    void diskThreadLoop(std::filesystem::path path, uint64_t expectedFingerprint);

    keel::RenderDevice* device = nullptr;
    std::unique_ptr<Ubershader> ubershader;
    SpirvRasterLibrary spirvLibrary;

    std::mutex requestedMutex;
    std::unordered_map<uint64_t, bool> requested;

    std::mutex queueMutex;
    std::deque<ShaderDescription> requestQueue;
    std::deque<ShaderRecord> storedQueue;
    int32_t busyCount = 0;
    std::condition_variable workAvailable;
    std::condition_variable workersIdle; // a worker became idle (cancelPendingBuilds waits on it)

    mutable std::mutex shaderMapMutex;
    std::unordered_map<uint64_t, std::unique_ptr<RasterShader>> shaderMap;
    // The same shaders for lookups without the lock (written under it).
    std::unique_ptr<ShaderLookupTable> lookupTable;

    std::vector<std::unique_ptr<CompileWorker>> workers;
    uint32_t workerCount;
    int32_t ubershaderThreadCount;
    keel::RenderShaderFormat shaderFormat = keel::RenderShaderFormat::UNDEFINED;
    ShaderCompiler compiler;
    keel::RenderMultisampling multisampling;

    // Disk side: everything below but the thread and its stop flag is guarded by diskMutex.
    std::mutex diskMutex;
    std::ofstream fileWriter;
    FileLock lockFile;
    bool readOnly = false;
    std::unordered_set<uint64_t> writtenKeys;
    bool diskActive = false; // this setup started a disk thread that was not stopped
    std::vector<ShaderRecord> pendingWrites;
    std::unique_ptr<std::thread> diskThread;
    std::atomic<bool> diskStop{false};
    std::atomic<uint32_t> storedBuildsOutstanding{0};
    int64_t setupTime = 0;
};

} // namespace Prism
