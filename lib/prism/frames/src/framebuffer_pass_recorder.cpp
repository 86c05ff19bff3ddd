#include "prism/frames/framebuffer_pass_recorder.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "prism/framebuffers/framebuffer_operations.hpp"
#include "prism/framebuffers/framebuffer_pair_storage.hpp"
#include "prism/framebuffers/render_target.hpp"
#include "prism/render/pixel_conversions.hpp"
#include "prism/render/renderer_settings.hpp"
#include "prism/shaders/fixed_pipelines.hpp"
#include "prism/shaders/raster_shader_cache.hpp"
#include "prism/workers/render_worker.hpp"

namespace Prism {

using keel::RenderTextureLayout;
namespace RenderBarrierStage = keel::RenderBarrierStage;
namespace RenderBufferAccess = keel::RenderBufferAccess;
namespace RenderBufferFlag = keel::RenderBufferFlag;

namespace {

constexpr int32_t NoOrigin = 0x800;
constexpr uint32_t MaxTextureSetCapacity = 8192;

bool hasOrigin(int32_t origin) { return origin != NoOrigin; }

// The point a stretch keeps in place: the screen's centre, or the alignment origin (0 to 1024
// across the width) drawn towards the centre by the anchor weight.
float anchorOf(uint32_t nativeWidth, int32_t origin, float weight, bool integral) {
    if (!hasOrigin(origin)) {
        return integral ? float(nativeWidth / 2) : float(nativeWidth) * 0.5f;
    }
    const float aligned = float(int32_t(nativeWidth) * origin / 1024) * weight + (1.0f - weight) * float(nativeWidth / 2);
    return integral ? float(std::lround(aligned)) : aligned;
}

// An origin-aligned edge snaps to the vertical scale's grid and sheds the misalignment.
float snapEdge(float edge, float scaleY, float misalignment) {
    const float step = float(std::lround(scaleY));
    return step > 0.0f ? edge - misalignment - std::fmod(edge, step) : edge - misalignment;
}

float4 unpackRgba8(uint32_t c) {
    return {float(c >> 24) / 255.0f, float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
            float(c & 0xFF) / 255.0f};
}

float4 unpackRgba5551(uint32_t c) {
    return {float((c >> 11) & 31) / 31.0f, float((c >> 6) & 31) / 31.0f, float((c >> 1) & 31) / 31.0f, float(c & 1)};
}

uint32_t cycleType(const DrawCall& d) { return (d.otherModeH() >> 20) & 3; }
bool depthTest(const DrawCall& d) { return (d.otherModeL() & 0x10) != 0 && ((d.otherModeL() >> 10) & 3) != 3; }
bool depthUpdate(const DrawCall& d) { return (d.otherModeL() & 0x20) != 0; }

template <class T>
const T* at(const std::vector<T>& v, size_t i) {
    return i < v.size() ? &v[i] : nullptr;
}

} // namespace

PixelRect mapRectangle(const FixedPointRect& rect, uint32_t nativeWidth, float2 scale, float stretch,
                       float anchorWeight, int32_t misalignment, int32_t leftOrigin, int32_t rightOrigin) {
    if (rect.isNull()) {
        return {};
    }
    const float aL = anchorOf(nativeWidth, leftOrigin, anchorWeight, true);
    const float aR = anchorOf(nativeWidth, rightOrigin, anchorWeight, true);
    // Edges round outward, past the float noise of the stretch (a scissor one pixel too wide lets
    // a draw bleed over its neighbour).
    constexpr float Noise = 1e-3f;
    PixelRect r;
    r.left = int32_t(std::floor(((float(rect.left(1)) - aL) * stretch + aL) * scale.x + Noise));
    r.right = int32_t(std::ceil(((float(rect.right(1)) - aR) * stretch + aR) * scale.x - Noise));
    r.top = int32_t(std::lround(float(rect.uly) * 0.25f * scale.y));
    r.bottom = int32_t(std::lround(float(rect.lry) * 0.25f * scale.y));
    const int32_t step = int32_t(std::lround(scale.y));
    if (hasOrigin(leftOrigin)) r.left -= misalignment + (step > 0 ? r.left % step : 0);
    if (hasOrigin(rightOrigin)) r.right -= misalignment + (step > 0 ? r.right % step : 0);
    return r;
}

struct FramebufferPassRecorder::PlayState {
    int32_t kind = 0;
    bool vertexTestIndices = false;
    const keel::RenderPipeline* pipeline = nullptr;
    PixelRect scissor;
    bool depthReadable = false;
    void reset() {
        kind = 0;
        vertexTestIndices = false;
        pipeline = nullptr;
        scissor = {};
    }
};

FramebufferPassRecorder::FramebufferPassRecorder(keel::RenderDevice* device, const FixedPipelineSet* pipelines)
    : device_(device), pipelines_(pipelines) {
    if (device_ == nullptr) {
        return;
    }
    uploader_ = std::make_unique<BufferUploadWorker>(device_);
    commonSet_ = std::make_unique<RasterCommonDescriptorSet>(*pipelines_, device_->getCapabilities().raytracing, device_);
    vertexTestSet_ = std::make_unique<RSPVertexTestZDescriptorSet>(device_);
    // Bindings of arrays a frame may leave empty (no tiles, no textured draw) point here.
    emptyBuffer_ = device_->createBuffer({256, keel::RenderHeapType::DEFAULT,
                                          RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS |
                                              RenderBufferFlag::INDEX,
                                          false});
    keel::RenderTextureDesc blank;
    blank.dimension = keel::RenderTextureDimension::TEXTURE_2D;
    blank.width = blank.height = 1;
    blank.format = keel::RenderFormat::R8G8B8A8_UNORM;
    blankTexture_ = device_->createTexture(blank);
}

FramebufferPassRecorder::~FramebufferPassRecorder() {
    if (uploader_ != nullptr) uploader_->stop();
}

void FramebufferPassRecorder::releaseDummyTargets() {
    colorDummy_.reset();
    depthDummy_.reset();
}

void FramebufferPassRecorder::resetFrame(bool ubershadersVisible, float ditherNoiseStrength,
                                         const keel::RenderMultisampling& multisampling) {
    instructions_.clear();
    renderIndices_.clear();
    pairCount_ = 0;
    frameParams_.viewUbershaders = ubershadersVisible ? 1 : 0;
    frameParams_.ditherNoiseStrength = ditherNoiseStrength;
    if (device_ == nullptr) {
        return;
    }
    keel::RenderTextureDesc desc;
    desc.dimension = keel::RenderTextureDimension::TEXTURE_2D;
    desc.width = desc.height = 4;
    desc.multisampling = multisampling;
    if (colorDummy_ == nullptr) {
        desc.format = colorTargetFormat(pipelines_->usesHDR);
        desc.flags = keel::RenderTextureFlag::RENDER_TARGET;
        colorDummy_ = device_->createTexture(desc);
        colorDummyInLayout_ = false;
    }
    if (depthDummy_ == nullptr) {
        desc.format = keel::RenderFormat::D32_FLOAT;
        desc.flags = keel::RenderTextureFlag::DEPTH_TARGET;
        depthDummy_ = device_->createTexture(desc);
        depthDummyInLayout_ = false;
    }
}

void FramebufferPassRecorder::snapshotTextures(TextureCache* cache) {
    TextureCacheSnapshot snapshot = std::move(textures_);
    if (cache != nullptr) {
        cache->snapshot(snapshot);
    } else {
        snapshot = {};
    }
    snapshotTextures(std::move(snapshot));
}

void FramebufferPassRecorder::snapshotTextures(TextureCacheSnapshot snapshot) {
    textures_ = std::move(snapshot);
    textureCount_ = uint32_t(textures_.textures.size());
    targetTextures_.clear();
    targetBarriers_.clear();
    std::swap(previousTargetIndices_, targetIndices_);
    targetIndices_.clear();
}

uint32_t FramebufferPassRecorder::allocateTargetTextureIndex(const keel::RenderTexture* texture) {
    uint32_t index;
    do {
        if (!textures_.freeIndices.empty()) {
            index = textures_.freeIndices.back();
            textures_.freeIndices.pop_back();
        } else {
            index = textureCount_++;
        }
    } while (previousTargetIndices_.count(index) != 0);
    targetIndices_.insert(index);
    targetTextures_.push_back({texture, index});
    targetBarriers_.push_back({const_cast<keel::RenderTexture*>(texture), RenderTextureLayout::SHADER_READ});
    return index;
}

void FramebufferPassRecorder::resolveTextureSlots(const DrawCallTile* tiles, uint32_t count, GPUTile* gpuTiles,
                                                  FramebufferOperations& tileCopies, TextureCache* cache,
                                                  uint64_t frameNumber) {
    const uint32_t anisotropy = std::min(texture_anisotropy_level.load(std::memory_order_relaxed), 4u);
    const bool mipmapsOption = texture_mipmaps_enabled.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < count; i++) {
        const DrawCallTile& tile = tiles[i];
        GPUTile& out = gpuTiles[i];
        if (tile.used == 0) {
            continue;
        }
        if (tile.framebufferTile != 0) {
            const TileCopyTexture* copy = tileCopies.findTileCopy(tile.texture);
            if (copy == nullptr || copy->texture == nullptr) {
                continue; // the slot keeps what it had
            }
            // A tile of no size samples the copy as it is.
            out.tcScale = {tile.framebufferTileWidth != 0 ? float(copy->width) / float(tile.framebufferTileWidth) : 1.0f,
                           tile.framebufferTileHeight != 0 ? float(copy->height) / float(tile.framebufferTileHeight)
                                                           : 1.0f};
            out.ulScale = {(copy->flag & 1) != 0 ? out.tcScale.x : 1.0f, (copy->flag & 2) != 0 ? out.tcScale.y : 1.0f};
            out.texelShift[0] = uint32_t(copy->texelOffset[0]);
            out.texelShift[1] = uint32_t(copy->texelOffset[1]);
            out.texelMask[0] = uint32_t(copy->texelMask[0]);
            out.texelMask[1] = uint32_t(copy->texelMask[1]);
            out.textureIndex = allocateTargetTextureIndex(copy->texture.get());
            out.textureDimensions[0] = float(copy->textureWidth);
            out.textureDimensions[1] = float(copy->textureHeight);
            out.textureDimensions[2] = 1.0f;
            out.flags = (out.flags & ~(0x1Fu | 0xE00u)) | (uint32_t(tile.framebufferTileFlags[0]) ^ 7u);
            continue;
        }
        TextureLookup found;
        if (cache != nullptr) {
            cache->useTexture(tile.texture, frameNumber, found);
        }
        out.tcScale = found.scale;
        out.ulScale = found.scale;
        out.texelShift[0] = uint32_t(found.offset);
        out.texelShift[1] = uint32_t(found.offset >> 32);
        out.texelMask[0] = out.texelMask[1] = 0xFFFFFFFFu;
        out.textureIndex = found.index;
        out.textureDimensions[0] = found.size.x;
        out.textureDimensions[1] = found.size.y;
        out.textureDimensions[2] = found.size.z;
        uint32_t flags = out.flags & ~(0x7u | 0x38u | 0x1C0u | 0x200u | 0xC00u);
        const bool scaled = found.hasReplacement && (found.scale.x != 1.0f || found.scale.y != 1.0f);
        if (found.hasReplacement) {
            flags |= scaled ? 0x2u : 0u;
        } else if (tile.tmemOverflow != 0) {
            flags |= 0x8u;
        }
        if (found.hasMipmaps) flags |= 1u << 4;
        if (scaled && found.shifted) flags |= 1u << 5;
        if (scaled && found.centered) flags |= 1u << 11;
        if (found.hasOffset) flags |= 1u << 10;
        flags |= anisotropy << 6;
        if (found.hasMipmaps && (!found.hasReplacement || mipmapsOption)) flags |= 1u << 9;
        out.flags = flags;
    }
}

void FramebufferPassRecorder::updateTextureDescriptors() {
    textureWrites_ = 0;
    const bool grow = textureSet_ == nullptr || textureSetCapacity_ < textureCount_ + 1;
    const bool rewrite = grow || replacementsAtRewrite_ != textures_.useReplacements;
    if (grow) {
        // Growth by half again, so that it is rare; the set in use stays alive a frame longer.
        textureSetCapacity_ = std::min((3 * textureCount_ + 3) / 2, MaxTextureSetCapacity);
        retiredTextureSet_ = std::move(textureSet_);
        textureSet_ = std::make_unique<keel::DescriptorSetBuilder>();
        textureSet_->begin();
        textureSet_->addTexture(0, MaxTextureSetCapacity);
        textureSet_->end(true, textureSetCapacity_);
        textureSet_->create(device_);
        // Slots that no texture fills yet (index 0 is what a missing texture samples) read the
        // blank texture rather than nothing.
        for (uint32_t i = 0; i < textureSetCapacity_; i++) {
            textureSet_->descriptorSet->setTexture(i, blankTexture_.get(), RenderTextureLayout::SHADER_READ);
        }
    }
    if (rewrite) {
        writtenVersions_.clear();
        writtenCacheVersion_ = 0;
        replacementsAtRewrite_ = textures_.useReplacements;
    }
    keel::RenderDescriptorSet& set = *textureSet_->descriptorSet;
    writtenVersions_.resize(textureCount_, 0);
    if (rewrite || textures_.cacheVersion != writtenCacheVersion_) {
        for (uint32_t i = 0; i < textures_.textures.size(); i++) {
            if (!rewrite && textures_.versions[i] == writtenVersions_[i]) {
                continue;
            }
            writtenVersions_[i] = textures_.versions[i];
            const keel::RenderTexture* texture =
                textures_.useReplacements && textures_.replacements[i] != nullptr ? textures_.replacements[i]
                                                                                   : textures_.textures[i];
            // An evicted texture's slot reads the blank texture, never a deleted image.
            set.setTexture(i, texture != nullptr ? texture : blankTexture_.get(), RenderTextureLayout::SHADER_READ);
            textureWrites_++;
        }
        writtenCacheVersion_ = textures_.cacheVersion;
    }
    for (const auto& [texture, index] : targetTextures_) {
        set.setTexture(index, texture, RenderTextureLayout::SHADER_READ);
        // The cache's texture is bound again when the index goes back to it.
        writtenVersions_[index] = 0;
        textureWrites_++;
    }
}

void FramebufferPassRecorder::setupPair(PairPasses& pair, const FramebufferRecordParams& params) {
    RenderTarget* color = pair.colorTarget;
    RenderTarget* depth = pair.depthTarget;
    if (pair.paramsBuffer == nullptr) {
        pair.paramsBuffer = device_->createBuffer({256, keel::RenderHeapType::UPLOAD, RenderBufferFlag::CONSTANT, false});
        pair.sets[0] = std::make_unique<RasterFramebufferDescriptorSet>(device_);
        pair.sets[1] = std::make_unique<RasterFramebufferDescriptorSet>(device_);
    }
    const float sx = params.resolutionScale[0], sy = params.resolutionScale[1];
    const FramebufferParams fb{{float(params.outputWidth) / sx, float(params.outputHeight) / sy}, {sx, sy},
                               params.horizontalMisalignment};
    std::memcpy(pair.paramsBuffer->map(), &fb, sizeof(fb));
    pair.paramsBuffer->unmap();
    const keel::RenderTexture* colorTexture =
        color != nullptr && !color->isEmpty() ? color->getReadTexture() : colorDummy_.get();
    const keel::RenderTexture* depthTextures[2] = {
        depth != nullptr && !depth->isEmpty() ? depth->texture.get() : depthDummy_.get(), depthDummy_.get()};
    for (int s = 0; s < 2; s++) {
        keel::RenderDescriptorSet& set = *pair.sets[s]->descriptorSet;
        set.setBuffer(pair.sets[s]->FbParams, pair.paramsBuffer.get());
        set.setTexture(pair.sets[s]->texture1, colorTexture, RenderTextureLayout::SHADER_READ);
        set.setTexture(pair.sets[s]->gBackgroundDepth, depthTextures[s], RenderTextureLayout::DEPTH_READ);
    }
    pair.ubershader = params.shaderCache != nullptr ? params.shaderCache->getUbershader() : params.ubershader;
    pair.layout = pair.ubershader != nullptr ? pair.ubershader->pipelineLayout() : nullptr;

    // The vertex streams and index views over the workload's buffers.
    const WorkloadBuffers* buffers = params.buffers;
    const DrawData& d = params.workload->drawData;
    const uint32_t vertices = d.vertexCount(), raw = uint32_t(d.rawPositions.size() / 4);
    const uint32_t sizes[3] = {16, 8, 16};
    for (uint32_t s = 0; s < 3; s++) {
        const keel::RenderBuffer* out = buffers->outputBuffers[WorkloadBuffers::ScreenPos + s].buffer.get();
        const keel::RenderBuffer* in = buffers->drawBuffers[WorkloadBuffers::RawPositions + s].gpuBuffer.get();
        pair.rspStream[s] = {out != nullptr ? out : emptyBuffer_.get(), out != nullptr ? vertices * sizes[s] : 0};
        pair.rawStream[s] = {in != nullptr ? in : emptyBuffer_.get(), in != nullptr ? raw * sizes[s] : 0};
    }
    const keel::RenderBuffer* faces = buffers->drawBuffers[WorkloadBuffers::FaceIndices].gpuBuffer.get();
    pair.faceIndices = {faces != nullptr ? faces : emptyBuffer_.get(),
                        faces != nullptr ? uint32_t(d.faceIndices.size() * 4) : 0, keel::RenderFormat::R32_UINT};
    pair.screenPositions = buffers->outputBuffers[WorkloadBuffers::ScreenPos].buffer.get();
    const uint64_t testBytes = std::max<uint64_t>(d.faceIndices.size() * 4, 256);
    if (vertexTestOutput_ == nullptr || vertexTestCapacity_ < testBytes) {
        vertexTestCapacity_ = BufferUploadWorker::capacityFor(testBytes);
        vertexTestOutput_ = device_->createBuffer({vertexTestCapacity_, keel::RenderHeapType::DEFAULT,
                                                   RenderBufferFlag::STORAGE | RenderBufferFlag::UNORDERED_ACCESS |
                                                       RenderBufferFlag::INDEX,
                                                   false});
    }
    pair.vertexTestIndices = {vertexTestOutput_.get(), uint32_t(testBytes), keel::RenderFormat::R32_UINT};
}

void FramebufferPassRecorder::recordFramebufferPair(const FramebufferRecordParams& params) {
    const Workload& w = *params.workload;
    const FramebufferPair& fb = w.fbPairs[params.pairIndex];
    const DrawData& d = w.drawData;
    if (pairCount_ == pairs_.size()) {
        pairs_.push_back(std::make_unique<PairPasses>());
    }
    PairPasses& pair = *pairs_[pairCount_++];
    pair.colorTarget = params.storage != nullptr ? params.storage->colorTarget : nullptr;
    pair.depthTarget = params.storage != nullptr ? params.storage->depthTarget : nullptr;
    pair.framebuffer = params.storage != nullptr ? params.storage->framebuffer.get() : nullptr;
    pair.framebufferDepthReadOnly =
        params.storage != nullptr ? params.storage->framebufferDepthReadOnly.get() : nullptr;
    if (device_ != nullptr && params.buffers != nullptr) {
        setupPair(pair, params);
    }
    pair.lists.clear();
    const float2 scale{params.resolutionScale[0], params.resolutionScale[1]};
    const uint32_t N = params.fbWidth;
    const float W = scale.x * float(N), H = float(params.outputHeight);
    pair.viewport = {0, 0, int32_t(W), int32_t(H)};
    const bool hasColor = pair.colorTarget != nullptr;
    const bool hasDepth = pair.depthTarget != nullptr;

    // The widescreen stretch applies to pairs drawn at about the game's aspect ratio.
    const FixedPointRect& bounds = fb.scissorRect;
    const float boundsWidth = float(bounds.width(0, 1)), boundsHeight = float(bounds.height(0, 1));
    const float ratio = boundsHeight > 0.0f ? boundsWidth / boundsHeight / params.gameAspect : 0.0f;
    const float aspectScale = std::fabs(ratio - 1.0f) < 0.1f ? params.targetAspect / params.gameAspect : 1.0f;
    const float inverseAspect = 1.0f / aspectScale;
    const float weight = params.extAspectPercentage;
    const float2 halfPixel{1.0f / W, -1.0f / H};
    const float margin = W / 2.0f - scale.y * float(N) / 2.0f;
    const float fraction = scale.y * float(N) / W;
    const int32_t misalignment = int32_t(params.horizontalMisalignment);
    auto coversWidth = [&](const FixedPointRect& r) { return r.ulx <= bounds.ulx && r.lrx >= bounds.lrx; };

    std::vector<uint32_t> list;
    uint32_t recorded = 0;
    bool groupOpen = false;
    uint32_t groupInstruction = 0, outputIndices = 0;
    for (uint32_t p = 0; p < fb.projectionCount && recorded < params.drawLimit; p++) {
        const Projection& projection = fb.projections[p];
        // The projection's scissor: every draw's scissor together (a draw of 3D geometry leaves
        // the rectangle union null).
        FixedPointRect projectionScissor;
        for (uint32_t c = 0; c < projection.drawCallCount; c++) {
            if (!projection.drawCalls[c].scissor.isNull()) projectionScissor.merge(projection.drawCalls[c].scissor);
        }
        if (projectionScissor.isNull()) {
            continue;
        }
        float2 screenScale{1.0f, 1.0f};
        float2 screenOffset = halfPixel;
        float aspectFactor = inverseAspect;
        PixelRect clampBox{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
        if (projection.usesFaceIndices()) {
            const uint32_t t = projection.transformIndex;
            const RSPViewport viewport = at(d.viewports, t) != nullptr ? d.viewports[t] : RSPViewport{};
            int16_t e[4] = {1, 1, -1, -1};
            if (d.clipRatios.size() >= 4 * (size_t(t) + 1)) std::copy_n(&d.clipRatios[4 * t], 4, e);
            const int32_t origin = at(d.viewportOrigins, t) != nullptr ? d.viewportOrigins[t] : NoOrigin;
            const int32_t x0 = int32_t(std::lround((viewport.translate.x - e[0] * viewport.scale.x) * 4.0f));
            const int32_t y0 = int32_t(std::lround((viewport.translate.y - e[1] * viewport.scale.y) * 4.0f));
            const int32_t x1 = int32_t(std::lround((viewport.translate.x - e[2] * viewport.scale.x) * 4.0f));
            const int32_t y1 = int32_t(std::lround((viewport.translate.y - e[3] * viewport.scale.y) * 4.0f));
            const FixedPointRect view(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
            const FixedPointRect inside = view.intersection(projectionScissor);
            const bool full = !inside.isEmpty() && coversWidth(inside);
            if (!inside.isEmpty() && inside.lrx - inside.ulx > inside.lry - inside.uly && !hasOrigin(origin) && full) {
                aspectFactor = 1.0f;
            } else {
                screenScale.x = fraction;
                if (hasOrigin(origin)) {
                    screenOffset.x =
                        ((float(origin) * margin / 512.0f) * weight + (1.0f - weight) * margin - margin) / (W / 2.0f) +
                        1.0f / W;
                }
            }
            const float A = anchorOf(N, origin, weight, false);
            float left = std::round(((float(view.left(1)) - A) * aspectFactor + A) * scale.x);
            float right = std::round(((float(view.right(1)) - A) * aspectFactor + A) * scale.x);
            const float top = std::round(float(view.uly) * 0.25f * scale.y);
            const float bottom = std::round(float(view.lry) * 0.25f * scale.y);
            if (hasOrigin(origin)) {
                left = snapEdge(left, scale.y, 0.0f);
                right = snapEdge(right, scale.y, 0.0f);
            }
            clampBox = {int32_t(std::floor(left)), int32_t(std::floor(top)), int32_t(std::ceil(right)),
                        int32_t(std::ceil(bottom))};
        }
        const bool viewReconstruction = projection.type == ProjectionPerspective && hasDepth;

        for (uint32_t c = 0; c < projection.drawCallCount && recorded < params.drawLimit; c++) {
            const DrawCall& draw = projection.drawCalls[c];
            const uint32_t index = uint32_t(instructions_.size());
            renderIndices_.push_back(
                {draw.drawIndex, draw.faceIndexStart, draw.tileIndex, draw.tileCount, draw.highlightColor});
            FramebufferInstruction ins;
            if (cycleType(draw) == 3) {
                ins.kind = FramebufferInstruction::Fill;
                if (draw.highlightColor != 0) {
                    ins.fillColor = unpackRgba8(draw.highlightColor);
                } else if (!hasColor) {
                    // The console's compressed depth, so that the cleared depth encodes back to it.
                    ins.fillColor = {depthToFloat(uint16_t(draw.fillColor >> 16)), 0.0f, 0.0f, 0.0f};
                } else {
                    ins.fillColor = fb.colorSiz == 2 ? unpackRgba5551(draw.fillColor >> 16) : unpackRgba8(draw.fillColor);
                }
                const bool stretched = coversWidth(draw.rect);
                ins.fillRect = mapRectangle(draw.rect, N, scale, stretched ? 1.0f : inverseAspect, weight,
                                            stretched ? 0 : misalignment, draw.rectLeftOrigin, draw.rectRightOrigin);
            } else if (draw.vertexTestMode == VertexTestBegin) {
                ins.kind = FramebufferInstruction::VertexTest;
                ins.vertexTest.resolutionScale = {scale.x, scale.y};
                ins.vertexTest.vertexIndex = draw.vertexTestIndex;
                ins.vertexTest.srcIndexStart = draw.faceIndexStart + 3;
                ins.vertexTest.dstIndexStart = outputIndices;
                ins.vertexTest.indexCount = 0;
                groupOpen = true;
                groupInstruction = index;
            } else if (draw.vertexTestMode == VertexTestEnd) {
                ins.kind = FramebufferInstruction::Nothing;
                groupOpen = false;
            } else {
                const bool copy = cycleType(draw) == 2;
                ins.renderParams = draw.renderParams;
                const RenderParams& rp = draw.renderParams;
                if (!params.ubershadersOnly && params.shaderCache != nullptr) {
                    const RasterShader* shader =
                        params.shaderCache->getSpecializedShader({rp.ccL, rp.ccH, rp.omL, rp.omH, rp.flags});
                    if (shader != nullptr) ins.pipeline = shader->pipeline.get();
                }
                if (ins.pipeline == nullptr && pair.ubershader != nullptr) {
                    ins.pipeline = pair.ubershader->getPipeline(!copy && depthTest(draw), !copy && depthUpdate(draw),
                                                                (draw.otherModeL() & 0x100) != 0);
                }
                if (groupOpen) ins.flags |= FramebufferInstruction::UsesVertexTestIndices;
                if (viewReconstruction) ins.flags |= FramebufferInstruction::ViewReconstruction;
                ins.triangleCount = uint32_t(std::max(draw.triangleCount, 0));
                float stretch = inverseAspect;
                int32_t shift = 0;
                switch (projection.type) {
                case ProjectionPerspective:
                case ProjectionOrthographic:
                    ins.kind = FramebufferInstruction::RspTriangles;
                    ins.start = groupOpen ? outputIndices : draw.faceIndexStart;
                    stretch = aspectFactor;
                    ins.screenScale = screenScale;
                    ins.screenOffset = screenOffset;
                    break;
                case ProjectionRectangle: {
                    ins.kind = FramebufferInstruction::Rectangles;
                    ins.start = draw.indexStart;
                    bool stretched = coversWidth(draw.rect) && !hasOrigin(draw.rectLeftOrigin) &&
                                     !hasOrigin(draw.rectRightOrigin);
                    for (uint32_t t = 0; !stretched && t < draw.tileCount; t++) {
                        const DrawCallTile* tile = at(d.callTiles, draw.tileIndex + t);
                        stretched = tile != nullptr && tile->framebufferTile != 0;
                    }
                    if (draw.rectExtendedValue == 2) stretched = false;
                    if (draw.rectExtendedValue == 1) stretched = true;
                    stretch = stretched ? 1.0f : inverseAspect;
                    shift = stretched ? 0 : misalignment;
                    const float m = stretched ? 0.0f : params.horizontalMisalignment;
                    const float aL = anchorOf(N, draw.rectLeftOrigin, weight, false);
                    const float aR = anchorOf(N, draw.rectRightOrigin, weight, false);
                    float left = std::round(((float(draw.rect.left(1)) - aL) * stretch + aL) * scale.x);
                    float right = std::round(((float(draw.rect.right(1)) - aR) * stretch + aR) * scale.x);
                    if (hasOrigin(draw.rectLeftOrigin)) left = snapEdge(left, scale.y, m);
                    if (hasOrigin(draw.rectRightOrigin)) right = snapEdge(right, scale.y, m);
                    const float top = std::round(float(draw.rect.uly) * 0.25f * scale.y);
                    const float bottom = std::round(float(draw.rect.lry) * 0.25f * scale.y);
                    const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
                    ins.screenScale = {(right - left) / W, (bottom - top) / H};
                    ins.screenOffset = {(cx - W / 2.0f) / (W / 2.0f) + 1.0f / W, (H / 2.0f - cy) / (H / 2.0f) - 1.0f / H};
                    break;
                }
                default:
                    ins.kind = FramebufferInstruction::RawTriangles;
                    ins.start = draw.indexStart;
                    ins.screenScale = screenScale;
                    ins.screenOffset = screenOffset;
                    break;
                }
                ins.scissor = mapRectangle(draw.scissor, N, scale, stretch, weight, shift, draw.scissorLeftOrigin,
                                           draw.scissorRightOrigin);
                if (ins.kind == FramebufferInstruction::RspTriangles) {
                    ins.scissor.left = std::max(ins.scissor.left, clampBox.left);
                    ins.scissor.top = std::max(ins.scissor.top, clampBox.top);
                    ins.scissor.right = std::min(ins.scissor.right, clampBox.right);
                    ins.scissor.bottom = std::min(ins.scissor.bottom, clampBox.bottom);
                    if (groupOpen) {
                        instructions_[groupInstruction].vertexTest.indexCount += ins.triangleCount * 3;
                        outputIndices += ins.triangleCount * 3;
                    }
                }
                if (params.postBlendNoise && ins.kind == FramebufferInstruction::Rectangles &&
                    ((draw.otherModeH() >> 6) & 3) == 2 && !depthTest(draw) && !depthUpdate(draw)) {
                    ins.flags |= FramebufferInstruction::PostBlendNoise;
                }
                if (params.postBlendNoiseNegative) ins.flags |= FramebufferInstruction::PostBlendNoiseNegative;
            }
            instructions_.push_back(ins);
            list.push_back(index);
            recorded++;
        }
    }
    if (!list.empty()) {
        pair.lists.push_back(std::move(list));
    }
}

void FramebufferPassRecorder::uploadFrameBuffers(RenderWorker& worker, WorkloadBuffers& buffers) {
    frameParamsArray_.assign(1, frameParams_);
    BufferUploadRequest indices;
    indices.source = renderIndices_.data();
    indices.end = renderIndices_.size();
    indices.stride = sizeof(RenderIndices);
    indices.gpuBufferFlags = RenderBufferFlag::STORAGE;
    indices.pair = &renderIndicesBuffer_;
    BufferUploadRequest frame;
    frame.source = frameParamsArray_.data();
    frame.end = 1;
    frame.stride = sizeof(FrameParams);
    frame.gpuBufferFlags = RenderBufferFlag::CONSTANT;
    frame.pair = &frameParamsBuffer_;
    uploader_->submit(&worker, {indices, frame});

    RasterCommonDescriptorSet& common = *commonSet_;
    keel::RenderDescriptorSet& set = *common.descriptorSet;
    auto structured = [&](uint32_t binding, const keel::RenderBuffer* buffer, uint32_t stride) {
        const keel::RenderBufferStructuredView view{stride, 0};
        set.setBuffer(binding, buffer != nullptr ? buffer : emptyBuffer_.get(), 0, &view);
    };
    using W = WorkloadBuffers;
    set.setBuffer(common.FrParams, frameParamsBuffer_.gpuBuffer.get());
    structured(common.instanceRDPParams, buffers.drawBuffers[W::RdpParams].gpuBuffer.get(), sizeof(RDPParams));
    structured(common.RDPTiles, buffers.drawBuffers[W::RdpTiles].gpuBuffer.get(), sizeof(RDPTile));
    structured(common.GPUTiles, buffers.drawBuffers[W::GpuTiles].gpuBuffer.get(), sizeof(GPUTile));
    structured(common.instanceRenderIndices, renderIndicesBuffer_.gpuBuffer.get(), sizeof(RenderIndices));
    structured(common.DynamicRenderParams, buffers.drawBuffers[W::RenderParamsHolder].gpuBuffer.get(),
               sizeof(RenderParams));
    updateTextureDescriptors();
}

void FramebufferPassRecorder::recordPreparation(RenderWorker& worker, const std::vector<BufferUploadWorker*>& uploadWorkers,
                                                RSPProcessPass* processPass, WorkloadBuffers* buffers) {
    keel::RenderCommandList& list = *worker.commandList;
    keel::RenderTextureBarrier barriers[3];
    uint32_t count = 0;
    if (!colorDummyInLayout_ && colorDummy_ != nullptr) {
        barriers[count++] = {colorDummy_.get(), RenderTextureLayout::SHADER_READ};
        colorDummyInLayout_ = true;
    }
    if (!depthDummyInLayout_ && depthDummy_ != nullptr) {
        barriers[count++] = {depthDummy_.get(), RenderTextureLayout::DEPTH_READ};
        depthDummyInLayout_ = true;
    }
    if (!blankInLayout_) {
        barriers[count++] = {blankTexture_.get(), RenderTextureLayout::SHADER_READ};
        blankInLayout_ = true;
    }
    if (count != 0) {
        list.barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, barriers, count);
    }
    for (BufferUploadWorker* upload : uploadWorkers) upload->recordBarriersBefore(&worker);
    uploader_->recordBarriersBefore(&worker);
    for (BufferUploadWorker* upload : uploadWorkers) upload->recordCopies(&worker);
    uploader_->recordCopies(&worker);
    for (BufferUploadWorker* upload : uploadWorkers) upload->recordBarriersAfter(&worker);
    if (processPass != nullptr && buffers != nullptr) {
        processPass->record(list, *pipelines_, *buffers);
    }
    uploader_->recordBarriersAfter(&worker);
    frameUploadWorkers_ = uploadWorkers;
    if (!targetBarriers_.empty()) {
        list.barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, targetBarriers_.data(),
                      uint32_t(targetBarriers_.size()));
    }
}

void FramebufferPassRecorder::waitForUploads() {
    for (BufferUploadWorker* upload : frameUploadWorkers_) upload->wait();
    uploader_->wait();
}

void FramebufferPassRecorder::bindRasterState(keel::RenderCommandList& list, const PairPasses& pair,
                                              bool depthReadable) {
    if (pair.colorTarget == nullptr || pair.layout == nullptr) {
        return;
    }
    list.setGraphicsPipelineLayout(pair.layout);
    list.setGraphicsDescriptorSet(commonSet_->descriptorSet.get(), 0);
    list.setGraphicsDescriptorSet(textureSet_->descriptorSet.get(), 1);
    list.setGraphicsDescriptorSet(textureSet_->descriptorSet.get(), 2);
    list.setGraphicsDescriptorSet(pair.sets[depthReadable ? 0 : 1]->descriptorSet.get(), 3);
    const keel::RenderViewport viewport{0, 0, float(pair.viewport.right), float(pair.viewport.bottom), 0, 1};
    list.setViewports(&viewport, 1);
}

void FramebufferPassRecorder::setDepthReadable(keel::RenderCommandList& list, PairPasses& pair, PlayState& state,
                                               bool readable) {
    if (state.depthReadable == readable || pair.depthTarget == nullptr) {
        return;
    }
    keel::RenderTextureBarrier barrier{pair.depthTarget->texture.get(),
                                       readable ? RenderTextureLayout::DEPTH_READ : RenderTextureLayout::DEPTH_WRITE};
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    list.setFramebuffer(readable && pair.framebufferDepthReadOnly != nullptr ? pair.framebufferDepthReadOnly
                                                                              : pair.framebuffer);
    state.depthReadable = readable;
    if (pair.colorTarget != nullptr && pair.layout != nullptr) {
        list.setGraphicsDescriptorSet(pair.sets[readable ? 0 : 1]->descriptorSet.get(), 3);
    }
}

void FramebufferPassRecorder::playPair(RenderWorker& worker, uint32_t pairIndex) {
    keel::RenderCommandList& list = *worker.commandList;
    PairPasses& pair = *pairs_[pairIndex];
    keel::RenderTextureBarrier barriers[2];
    uint32_t count = 0;
    if (pair.colorTarget != nullptr) barriers[count++] = {pair.colorTarget->texture.get(), RenderTextureLayout::COLOR_WRITE};
    if (pair.depthTarget != nullptr) barriers[count++] = {pair.depthTarget->texture.get(), RenderTextureLayout::DEPTH_WRITE};
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, count);
    list.setFramebuffer(pair.framebuffer);
    PlayState state;
    for (size_t l = 0; l < pair.lists.size(); l++) {
        setDepthReadable(list, pair, state, false);
        playInstructionList(list, pair, pair.lists[l], state);
    }
    if (pair.colorTarget != nullptr) pair.colorTarget->markDirty();
    if (pair.depthTarget != nullptr) pair.depthTarget->markDirty();
}

void FramebufferPassRecorder::playInstructionList(keel::RenderCommandList& list, PairPasses& pair,
                                                  const std::vector<uint32_t>& indices, PlayState& state) {
    state.reset();
    bindRasterState(list, pair, state.depthReadable);
    const RenderTarget* sized = pair.colorTarget != nullptr ? pair.colorTarget : pair.depthTarget;
    const keel::RenderInputSlot slots[3] = {{0, 16}, {1, 8}, {2, 16}};
    for (uint32_t i : indices) {
        const FramebufferInstruction& ins = instructions_[i];
        switch (ins.kind) {
        case FramebufferInstruction::Fill: {
            const bool whole = ins.fillRect == PixelRect{0, 0, int32_t(sized->width), int32_t(sized->height)};
            const keel::RenderRect rect{ins.fillRect.left, ins.fillRect.top, ins.fillRect.right, ins.fillRect.bottom};
            if (pair.colorTarget != nullptr) {
                list.clearColor(0, {ins.fillColor.x, ins.fillColor.y, ins.fillColor.z, ins.fillColor.w},
                                whole ? nullptr : &rect, whole ? 0 : 1);
            } else {
                list.clearDepth(true, false, ins.fillColor.x, 0, whole ? nullptr : &rect, whole ? 0 : 1);
            }
            break;
        }
        case FramebufferInstruction::VertexTest: {
            setDepthReadable(list, pair, state, true);
            const FixedPipeline& test = pair.colorTarget != nullptr && pair.colorTarget->multisampling.sampleCount >= 2
                                            ? pipelines_->rspVertexTestZMS
                                            : pipelines_->rspVertexTestZ;
            keel::RenderDescriptorSet& set = *vertexTestSet_->descriptorSet;
            const keel::RenderBufferStructuredView pos{16, 0}, word{4, 0};
            set.setBuffer(vertexTestSet_->screenPos, pair.screenPositions != nullptr ? pair.screenPositions
                                                                                    : emptyBuffer_.get(),
                          0, &pos);
            set.setBuffer(vertexTestSet_->srcFaceIndices, pair.faceIndices.buffer.ref, 0, &word);
            set.setBuffer(vertexTestSet_->dstFaceIndices, vertexTestOutput_.get(), 0, &word);
            keel::RenderBufferBarrier output{vertexTestOutput_.get(), RenderBufferAccess::WRITE};
            list.barriers(RenderBarrierStage::COMPUTE, &output, 1, nullptr, 0);
            list.setPipeline(test.pipeline.get());
            list.setComputePipelineLayout(test.layout.get());
            list.setComputePushConstants(0, &ins.vertexTest);
            list.setComputeDescriptorSet(&set, 0);
            list.setComputeDescriptorSet(pair.sets[0]->descriptorSet.get(), 1);
            list.dispatch(1, 1, 1);
            output.accessBits = RenderBufferAccess::READ;
            list.barriers(RenderBarrierStage::GRAPHICS, &output, 1, nullptr, 0);
            state.reset();
            bindRasterState(list, pair, state.depthReadable);
            break;
        }
        case FramebufferInstruction::RspTriangles:
        case FramebufferInstruction::RawTriangles:
        case FramebufferInstruction::Rectangles: {
            if (ins.kind == FramebufferInstruction::RspTriangles && ins.carLightGroupIndex != -1) break;
            const bool testIndices = (ins.flags & FramebufferInstruction::UsesVertexTestIndices) != 0;
            if (ins.kind != state.kind || (ins.kind == FramebufferInstruction::RspTriangles &&
                                           testIndices != state.vertexTestIndices)) {
                if (ins.kind == FramebufferInstruction::RspTriangles) {
                    list.setVertexBuffers(0, pair.rspStream, 3, slots);
                    list.setIndexBuffer(testIndices ? &pair.vertexTestIndices : &pair.faceIndices);
                    state.vertexTestIndices = testIndices;
                } else {
                    list.setVertexBuffers(0, pair.rawStream, 3, slots);
                }
                state.kind = ins.kind;
            }
            if (ins.scissor.isEmpty() || ins.pipeline == nullptr || pair.layout == nullptr) break;
            const uint32_t omL = uint32_t(ins.renderParams.omL);
            if (((omL >> 10) & 3) == 3) {
                setDepthReadable(list, pair, state, true);
            } else if ((omL & 0x20) != 0) {
                setDepthReadable(list, pair, state, false);
            }
            if (!(ins.scissor == state.scissor)) {
                const keel::RenderRect rect{ins.scissor.left, ins.scissor.top, ins.scissor.right, ins.scissor.bottom};
                list.setScissors(&rect, 1);
                state.scissor = ins.scissor;
            }
            if (ins.pipeline != state.pipeline) {
                list.setPipeline(ins.pipeline);
                state.pipeline = ins.pipeline;
            }
            RasterParams constants;
            constants.renderIndex = i;
            constants.screenScale = ins.screenScale;
            constants.screenOffset = ins.screenOffset;
            list.setGraphicsPushConstants(0, &constants);
            auto draw = [&] {
                if (ins.kind == FramebufferInstruction::RspTriangles) {
                    list.drawIndexedInstanced(ins.triangleCount * 3, 1, ins.start, 0, 0);
                } else {
                    list.drawInstanced(ins.triangleCount * 3, 1, ins.start, 0);
                }
            };
            draw();
            if ((ins.flags & FramebufferInstruction::PostBlendNoise) != 0 && pair.ubershader != nullptr) {
                if ((ins.flags & FramebufferInstruction::PostBlendNoiseNegative) != 0) {
                    list.setPipeline(pair.ubershader->ditherNoiseNegativePipeline());
                    draw();
                } else {
                    list.setPipeline(pair.ubershader->ditherNoiseAddPipeline());
                    draw();
                    list.setPipeline(pair.ubershader->ditherNoiseSubtractPipeline());
                    draw();
                }
                state.pipeline = nullptr;
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace Prism
