#pragma once
// The ubershader: one prebuilt vertex and pixel shader that read each draw's description from
// DynamicRenderParams at run time, so that every description can be drawn before (or without)
// its specialised shader. It is eight pipelines, one per combination of depth test, depth write
// and additive coverage (alpha blending always on, culling and depth clip off), built in parallel
// on a few threads while the renderer starts; it also owns the raster pipeline layout that the
// specialised shaders share, and the three dither-noise pipelines drawn after a draw.
//
// Contract: the constructing thread may use the layout and the dither-noise pipelines at once;
// pipelines 0 to 7 only after waitForPipelines has returned on some thread.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "keel/render_interface.hpp"
#include "prism/shaders/raster_shader.hpp"

namespace Prism {

struct FixedPipelineSet;

class Ubershader {
public:
    // threadCount: build threads for the eight pipelines (0 counts as 1; at most 8 are used).
    // A format other than DXIL and SPIR-V makes an empty object.
    Ubershader(keel::RenderDevice* device, keel::RenderShaderFormat format, const keel::RenderMultisampling& multisampling,
               const FixedPipelineSet& fixedPipelines, uint32_t threadCount);
    // Waits for the build threads, then destroys everything.
    ~Ubershader();
    Ubershader(const Ubershader&) = delete;
    Ubershader& operator=(const Ubershader&) = delete;

    // Returns once pipelines 0 to 7 exist; the first call joins the build threads.
    void waitForPipelines();
    // Index depthTest + 2 x depthWrite + 4 x coverageAdd.
    keel::RenderPipeline* getPipeline(bool depthTest, bool depthWrite, bool coverageAdd) const {
        return pipelines[uint32_t(depthTest) + 2 * uint32_t(depthWrite) + 4 * uint32_t(coverageAdd)].get();
    }

    enum : uint32_t { DitherNoiseAdd = 8, DitherNoiseSubtract = 9, DitherNoiseNegative = 10 };
    keel::RenderPipeline* ditherNoiseAddPipeline() const { return pipelines[DitherNoiseAdd].get(); }
    keel::RenderPipeline* ditherNoiseSubtractPipeline() const { return pipelines[DitherNoiseSubtract].get(); }
    keel::RenderPipeline* ditherNoiseNegativePipeline() const { return pipelines[DitherNoiseNegative].get(); }
    keel::RenderPipelineLayout* pipelineLayout() const { return layout.get(); }

    // The job lists of the build threads, as pipeline indices (for tests).
    std::vector<std::vector<uint32_t>> jobIndices() const;

private:
    void buildLoop(uint32_t thread);

    std::unique_ptr<keel::RenderPipeline> pipelines[11];
    std::mutex mutex;
    std::condition_variable firstBuilt;
    bool firstDone = false; // pipeline 0's creation has returned
    bool ready = false;
    std::unique_ptr<keel::RenderPipelineLayout> layout;
    std::vector<std::vector<PipelineCreation>> jobs;
    std::vector<std::thread> threads;
    std::unique_ptr<keel::RenderShader> vertexShader;
    std::unique_ptr<keel::RenderShader> pixelShader;
};

} // namespace Prism
