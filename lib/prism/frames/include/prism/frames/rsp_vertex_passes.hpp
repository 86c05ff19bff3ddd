#pragma once
// The RSP's vertex work as compute passes: the interpreter records vertices untransformed with
// indices into the workload's transform, viewport, fog, light and look-at arrays; the process
// pass turns them into what the rasterizer draws (screen positions, texture coordinates, shade
// colours) and applies the game's vertex modifications, the world pass gives the added effects
// world-space positions, normals and velocities. Both run again at every display frame with the
// weights of that frame.
//
// The workload thread owns the passes and a slot's buffers: setup binds a workload's buffers and
// takes its counts, record then records the dispatches into a command list that runs after the
// uploads.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "keel/render_interface.hpp"
#include "prism/render/workload.hpp"
#include "prism/shaders/buffer_upload_worker.hpp"
#include "prism/shaders/descriptor_sets.hpp"
#include "prism/shaders/fixed_pipeline_records.hpp"

namespace Prism {

struct FixedPipelineSet;

// A buffer the vertex passes write, with how much of it the passes of this display frame filled.
struct OutputBuffer {
    std::unique_ptr<keel::RenderBuffer> buffer;
    uint64_t capacity = 0;
    uint64_t usedBytes = 0;
};

// The GPU side of one workload slot.
struct WorkloadBuffers {
    // The draw data's arrays, numbered as the passes bind them.
    enum Holder : uint32_t {
        Pos = 0, Vel = 1, Tc = 2, TcVel = 3, ColNorm = 4, ViewProjIndices = 5, WorldIndices = 6, FogIndices = 7,
        LightIndices = 8, LightCounts = 9, LookAtIndices = 10, FaceIndices = 11, ModifyPos = 12, RdpParams = 13,
        FramebufferArrays = 14, RenderParamsHolder = 16, RdpTiles = 17, GpuTiles = 18, Viewports = 19, Fogs = 20,
        Lights = 21, LookAts = 22, WorldTransforms = 23, ViewProjTransforms = 24, PrevWorldTransforms = 25,
        InvTWorldTransforms = 26, RawPositions = 27, RawTexcoords = 28, RawColors = 29, HolderCount = 30
    };
    // Screen positions, texture coordinates, colours; world positions, normals, velocities.
    enum Output : uint32_t { ScreenPos = 0, ScreenTc = 1, ScreenCol = 2, WorldPos = 3, WorldNorm = 4, WorldVel = 5 };

    std::array<BufferPair, HolderCount> drawBuffers;
    std::array<OutputBuffer, 6> outputBuffers;

    // Grows the outputs to the vertex count (16 bytes a vertex, 8 for texture coordinates).
    void ensureOutputBuffers(keel::RenderDevice& device, uint32_t vertexCount);
    void clearOutputCursorsA();
    void clearOutputCursorsB();
};

// The world transforms of a display frame that no transform match moves: the current and previous
// ones are the workload's own, the normals turn by their inverse transposes.
void prepareWorldTransforms(DrawData& data);

// The end of frame's uploads of the workload's arrays, for one buffer upload worker: each array
// from the elements already on the GPU (its draw range) to its end. The draw data must stay
// unchanged until the upload is copied; markUploaded then records that everything is there.
std::vector<BufferUploadRequest> drawDataUploadRequests(const Workload& workload, WorkloadBuffers& buffers);
void markUploaded(Workload& workload);
// The upload of the frame's GPU tiles (their texture slots resolved), whole.
BufferUploadRequest gpuTileUploadRequest(const DrawData& data, WorkloadBuffers& buffers);

// The display frame's transforms: world transforms at both weights with their inverse
// transposes (prepared first), and the view-projection transforms.
std::vector<BufferUploadRequest> transformUploadRequests(const DrawData& data, WorkloadBuffers& buffers);

class RSPProcessPass {
public:
    explicit RSPProcessPass(keel::RenderDevice* device);

    // Takes the vertices past those already processed in this display frame (all of them after
    // the cursors were cleared) and the weights of the display frame.
    void setup(const DrawData& data, WorkloadBuffers& buffers, float prevFrameWeight, float curFrameWeight);
    // The process dispatch, one thread a vertex, then the modification dispatch; each only when
    // it has work.
    void record(keel::RenderCommandList& list, const FixedPipelineSet& pipelines, WorkloadBuffers& buffers);

    shaders::RSPProcessCB constants{};
    shaders::RSPModifyCB modifyConstants{};

private:
    RSPProcessDescriptorSet processSet_;
    RSPModifyDescriptorSet modifySet_;
};

class RSPWorldPass {
public:
    explicit RSPWorldPass(keel::RenderDevice* device);
    void setup(const DrawData& data, WorkloadBuffers& buffers, float prevFrameWeight, float curFrameWeight);
    void record(keel::RenderCommandList& list, const FixedPipelineSet& pipelines, WorkloadBuffers& buffers);

    shaders::RSPWorldCB constants{};

private:
    RSPWorldDescriptorSet worldSet_;
};

} // namespace Prism
