#include "prism/frames/rsp_vertex_passes.hpp"

#include <algorithm>

#include "prism/shaders/fixed_pipelines.hpp"

namespace Prism {

namespace RenderBufferFlag = keel::RenderBufferFlag;
namespace RenderBarrierStage = keel::RenderBarrierStage;
namespace RenderBufferAccess = keel::RenderBufferAccess;
using keel::RenderFormat;

namespace {

constexpr uint32_t OutputStrides[6] = {16, 8, 16, 16, 16, 16};

void bindFormatted(keel::RenderDescriptorSet& set, uint32_t index, const BufferPair& pair, size_t view = 0) {
    set.setBuffer(index, pair.gpuBuffer.get(), 0, nullptr, view < pair.views.size() ? pair.views[view].get() : nullptr);
}

void bindStructured(keel::RenderDescriptorSet& set, uint32_t index, const keel::RenderBuffer* buffer, uint32_t stride) {
    const keel::RenderBufferStructuredView view{stride, 0};
    set.setBuffer(index, buffer, 0, &view);
}

template <class T>
BufferUploadRequest request(const std::vector<T>& array, BufferPair& pair, uint32_t flags,
                            std::vector<RenderFormat> formats = {}, const Workload::DrawRange* range = nullptr) {
    BufferUploadRequest r;
    r.source = array.data();
    r.begin = range != nullptr ? std::min<uint64_t>(range->uploadedCount, array.size()) : 0;
    r.end = array.size();
    r.stride = sizeof(T);
    r.gpuBufferFlags = flags;
    r.viewFormats = std::move(formats);
    r.pair = &pair;
    return r;
}

void outputBarrier(keel::RenderCommandList& list, WorkloadBuffers& buffers, std::initializer_list<uint32_t> outputs,
                   uint32_t stage, uint32_t access) {
    keel::RenderBufferBarrier barriers[3];
    uint32_t count = 0;
    for (uint32_t o : outputs) {
        barriers[count++] = {buffers.outputBuffers[o].buffer.get(), access};
    }
    list.barriers(stage, barriers, count, nullptr, 0);
}

// One pass over `threads` items: its outputs made writable for compute, the dispatch, then the
// outputs made readable by the stage that reads them next.
template <class Constants>
void recordDispatch(keel::RenderCommandList& list, const FixedPipeline& pipeline, const Constants& constants,
                    keel::RenderDescriptorSet* set, uint32_t threads, WorkloadBuffers& buffers,
                    std::initializer_list<uint32_t> outputs, uint32_t readingStage) {
    outputBarrier(list, buffers, outputs, RenderBarrierStage::COMPUTE, RenderBufferAccess::WRITE);
    list.setPipeline(pipeline.pipeline.get());
    list.setComputePipelineLayout(pipeline.layout.get());
    list.setComputePushConstants(0, &constants);
    list.setComputeDescriptorSet(set, 0);
    list.dispatch((threads + 63) / 64, 1, 1);
    outputBarrier(list, buffers, outputs, readingStage, RenderBufferAccess::READ);
}

} // namespace

void WorkloadBuffers::ensureOutputBuffers(keel::RenderDevice& device, uint32_t vertexCount) {
    for (uint32_t o = 0; o < outputBuffers.size(); o++) {
        OutputBuffer& out = outputBuffers[o];
        const uint64_t needed = std::max<uint64_t>(uint64_t(vertexCount) * OutputStrides[o], OutputStrides[o]);
        if (out.buffer == nullptr || out.capacity < needed) {
            out.capacity = BufferUploadWorker::capacityFor(needed);
            out.buffer = device.createBuffer({out.capacity, keel::RenderHeapType::DEFAULT,
                                              RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS |
                                                  RenderBufferFlag::VERTEX,
                                              false});
        }
    }
}

void WorkloadBuffers::clearOutputCursorsA() {
    for (uint32_t o = ScreenPos; o <= ScreenCol; o++) outputBuffers[o].usedBytes = 0;
}

void WorkloadBuffers::clearOutputCursorsB() {
    for (uint32_t o = WorldPos; o <= WorldVel; o++) outputBuffers[o].usedBytes = 0;
}

void prepareWorldTransforms(DrawData& d) {
    d.lerpWorldTransforms = d.worldTransforms;
    d.prevLerpWorldTransforms = d.worldTransforms;
    d.invTWorldTransforms.resize(d.worldTransforms.size());
    for (size_t i = 0; i < d.worldTransforms.size(); i++) {
        const float4x4 inv = inverse(d.worldTransforms[i]);
        for (int r = 0; r < 4; r++) {
            for (int c = 0; c < 4; c++) d.invTWorldTransforms[i].m[r][c] = inv.m[c][r];
        }
    }
}

std::vector<BufferUploadRequest> drawDataUploadRequests(const Workload& w, WorkloadBuffers& b) {
    using W = WorkloadBuffers;
    const DrawData& d = w.drawData;
    const auto* r = w.drawRanges.data();
    auto& h = b.drawBuffers;
    constexpr uint32_t Typed = RenderBufferFlag::FORMATTED, Structured = RenderBufferFlag::STORAGE;
    const std::vector<RenderFormat> f32{RenderFormat::R32_FLOAT}, u16{RenderFormat::R16_UINT};
    return {
        request(d.pos, h[W::Pos], Typed, f32, &r[0]),
        request(d.vel, h[W::Vel], Typed, f32, &r[1]),
        request(d.tc, h[W::Tc], Typed, f32, &r[2]),
        request(d.tcVel, h[W::TcVel], Typed, f32, &r[3]),
        request(d.colNorm, h[W::ColNorm], Typed, {RenderFormat::R8_UINT, RenderFormat::R8_SINT}, &r[4]),
        request(d.viewProjIndices, h[W::ViewProjIndices], Typed, u16, &r[5]),
        request(d.worldIndices, h[W::WorldIndices], Typed, u16, &r[6]),
        request(d.fogIndices, h[W::FogIndices], Typed, u16, &r[7]),
        request(d.lightIndices, h[W::LightIndices], Typed, u16, &r[8]),
        request(d.lightCounts, h[W::LightCounts], Typed, {RenderFormat::R8_UINT}, &r[9]),
        request(d.lookAtIndices, h[W::LookAtIndices], Typed, u16, &r[10]),
        request(d.faceIndices, h[W::FaceIndices], RenderBufferFlag::INDEX | Structured, {}, &r[11]),
        request(d.modifyPos, h[W::ModifyPos], Typed, {RenderFormat::R32_UINT}, &r[12]),
        request(d.rdpParams, h[W::RdpParams], Structured, {}, &r[13]),
        request(d.renderParams, h[W::RenderParamsHolder], Structured, {}, &r[15]),
        request(d.rdpTiles, h[W::RdpTiles], Structured, {}, &r[18]),
        request(d.viewports, h[W::Viewports], Structured, {}, &r[21]),
        request(d.fogs, h[W::Fogs], Structured, {}, &r[22]),
        request(d.lights, h[W::Lights], Structured, {}, &r[23]),
        request(d.lookAts, h[W::LookAts], Structured, {}, &r[24]),
        request(d.rawPositions, h[W::RawPositions], RenderBufferFlag::VERTEX, {}, &r[26]),
        request(d.rawTexcoords, h[W::RawTexcoords], RenderBufferFlag::VERTEX, {}, &r[27]),
        request(d.rawColors, h[W::RawColors], RenderBufferFlag::VERTEX, {}, &r[28]),
    };
}

void markUploaded(Workload& w) {
    for (Workload::DrawRange& range : w.drawRanges) range.uploadedCount = range.count;
}

BufferUploadRequest gpuTileUploadRequest(const DrawData& d, WorkloadBuffers& buffers) {
    BufferUploadRequest tiles;
    tiles.source = d.gpuTiles.data();
    tiles.end = d.gpuTiles.size();
    tiles.stride = sizeof(GPUTile);
    tiles.gpuBufferFlags = RenderBufferFlag::STORAGE;
    tiles.pair = &buffers.drawBuffers[WorkloadBuffers::GpuTiles];
    return tiles;
}

std::vector<BufferUploadRequest> transformUploadRequests(const DrawData& d, WorkloadBuffers& b) {
    using W = WorkloadBuffers;
    auto& h = b.drawBuffers;
    constexpr uint32_t Structured = RenderBufferFlag::STORAGE;
    return {
        request(d.lerpWorldTransforms, h[W::WorldTransforms], Structured),
        request(d.viewProjTransforms, h[W::ViewProjTransforms], Structured),
        request(d.prevLerpWorldTransforms, h[W::PrevWorldTransforms], Structured),
        request(d.invTWorldTransforms, h[W::InvTWorldTransforms], Structured),
    };
}

RSPProcessPass::RSPProcessPass(keel::RenderDevice* device) : processSet_(device), modifySet_(device) {}

void RSPProcessPass::setup(const DrawData& data, WorkloadBuffers& buffers, float prevFrameWeight,
                           float curFrameWeight) {
    using W = WorkloadBuffers;
    auto& out = buffers.outputBuffers;
    constants.vertexStart = uint32_t(out[W::ScreenPos].usedBytes / 16);
    constants.vertexCount = data.vertexCount() - constants.vertexStart;
    constants.prevFrameWeight = prevFrameWeight;
    constants.curFrameWeight = curFrameWeight;
    out[W::ScreenPos].usedBytes += uint64_t(constants.vertexCount) * 16;
    out[W::ScreenTc].usedBytes += uint64_t(constants.vertexCount) * 8;
    out[W::ScreenCol].usedBytes += uint64_t(constants.vertexCount) * 16;

    const auto& h = buffers.drawBuffers;
    keel::RenderDescriptorSet& s = *processSet_.descriptorSet;
    const RSPProcessDescriptorSet& p = processSet_;
    bindFormatted(s, p.srcPos, h[W::Pos]);
    bindFormatted(s, p.srcVel, h[W::Vel]);
    bindFormatted(s, p.srcTc, h[W::Tc]);
    bindFormatted(s, p.srcTcVel, h[W::TcVel]);
    bindFormatted(s, p.srcCol, h[W::ColNorm], 0);
    bindFormatted(s, p.srcNorm, h[W::ColNorm], 1);
    bindFormatted(s, p.srcViewProjIndices, h[W::ViewProjIndices]);
    bindFormatted(s, p.srcWorldIndices, h[W::WorldIndices]);
    bindFormatted(s, p.srcFogIndices, h[W::FogIndices]);
    bindFormatted(s, p.srcLightIndices, h[W::LightIndices]);
    bindFormatted(s, p.srcLightCounts, h[W::LightCounts]);
    bindFormatted(s, p.srcLookAtIndices, h[W::LookAtIndices]);
    bindStructured(s, p.rspViewportVector, h[W::Viewports].gpuBuffer.get(), 24);
    bindStructured(s, p.rspFogVector, h[W::Fogs].gpuBuffer.get(), 8);
    bindStructured(s, p.rspLightVector, h[W::Lights].gpuBuffer.get(), 48);
    bindStructured(s, p.rspLookAtVector, h[W::LookAts].gpuBuffer.get(), 24);
    bindStructured(s, p.viewProjTransforms, h[W::ViewProjTransforms].gpuBuffer.get(), 64);
    bindStructured(s, p.worldTransforms, h[W::WorldTransforms].gpuBuffer.get(), 64);
    bindStructured(s, p.dstPos, out[W::ScreenPos].buffer.get(), 16);
    bindStructured(s, p.dstTc, out[W::ScreenTc].buffer.get(), 8);
    bindStructured(s, p.dstCol, out[W::ScreenCol].buffer.get(), 16);

    modifyConstants.modifyCount = uint32_t(data.modifyPos.size() / 2) & 0x7FFFFFFFu;
    keel::RenderDescriptorSet& m = *modifySet_.descriptorSet;
    bindFormatted(m, modifySet_.srcModifyPos, h[W::ModifyPos]);
    bindStructured(m, modifySet_.screenPos, out[W::ScreenPos].buffer.get(), 16);
}

void RSPProcessPass::record(keel::RenderCommandList& list, const FixedPipelineSet& pipelines,
                            WorkloadBuffers& buffers) {
    using W = WorkloadBuffers;
    if (constants.vertexCount != 0) {
        recordDispatch(list, pipelines.rspProcess, constants, processSet_.descriptorSet.get(), constants.vertexCount,
                       buffers, {W::ScreenPos, W::ScreenTc, W::ScreenCol}, RenderBarrierStage::GRAPHICS);
    }
    if (modifyConstants.modifyCount != 0) {
        recordDispatch(list, pipelines.rspModify, modifyConstants, modifySet_.descriptorSet.get(),
                       modifyConstants.modifyCount, buffers, {W::ScreenPos}, RenderBarrierStage::GRAPHICS);
    }
}

RSPWorldPass::RSPWorldPass(keel::RenderDevice* device) : worldSet_(device) {}

void RSPWorldPass::setup(const DrawData& data, WorkloadBuffers& buffers, float prevFrameWeight, float curFrameWeight) {
    using W = WorkloadBuffers;
    auto& out = buffers.outputBuffers;
    constants.vertexStart = uint32_t(out[W::WorldPos].usedBytes / 16);
    constants.vertexCount = data.vertexCount() - constants.vertexStart;
    constants.prevFrameWeight = prevFrameWeight;
    constants.curFrameWeight = curFrameWeight;
    for (uint32_t o = W::WorldPos; o <= W::WorldVel; o++) {
        out[o].usedBytes += uint64_t(constants.vertexCount) * 16;
    }
    const auto& h = buffers.drawBuffers;
    keel::RenderDescriptorSet& s = *worldSet_.descriptorSet;
    bindFormatted(s, worldSet_.srcPos, h[W::Pos]);
    bindFormatted(s, worldSet_.srcVel, h[W::Vel]);
    bindFormatted(s, worldSet_.srcNorm, h[W::ColNorm], 1);
    bindFormatted(s, worldSet_.srcIndices, h[W::WorldIndices]);
    bindStructured(s, worldSet_.worldMats, h[W::WorldTransforms].gpuBuffer.get(), 64);
    bindStructured(s, worldSet_.invTWorldMats, h[W::InvTWorldTransforms].gpuBuffer.get(), 64);
    bindStructured(s, worldSet_.prevWorldMats, h[W::PrevWorldTransforms].gpuBuffer.get(), 64);
    bindStructured(s, worldSet_.dstPos, out[W::WorldPos].buffer.get(), 16);
    bindStructured(s, worldSet_.dstNorm, out[W::WorldNorm].buffer.get(), 16);
    bindStructured(s, worldSet_.dstVel, out[W::WorldVel].buffer.get(), 16);
}

void RSPWorldPass::record(keel::RenderCommandList& list, const FixedPipelineSet& pipelines, WorkloadBuffers& buffers) {
    using W = WorkloadBuffers;
    if (constants.vertexCount != 0) {
        recordDispatch(list, pipelines.rspWorld, constants, worldSet_.descriptorSet.get(), constants.vertexCount,
                       buffers, {W::WorldPos, W::WorldNorm, W::WorldVel}, RenderBarrierStage::COMPUTE);
    }
}

} // namespace Prism
