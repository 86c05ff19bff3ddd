#include "raster_harness.hpp"

#include <cstring>

#include "prism/shaders/descriptor_sets.hpp"
#include "prism/shaders/raster_descriptor_sets.hpp"
#include "prism/shaders/target_interfaces.hpp"

namespace Prism::test {

using namespace keel;

struct RasterHarness::Sets {
    RasterCommonDescriptorSet common;
    DescriptorSetBuilder textures;
    RasterFramebufferDescriptorSet framebuffer;
    Sets(const FixedPipelineSet& pipelines, RenderDevice* device)
        : common(pipelines, device->getCapabilities().raytracing, device), framebuffer(device) {
        // The bindless texture set, made with room for a few textures as the frame recorder makes it.
        textures.begin();
        textures.addTexture(0, 8192);
        textures.end(true, 16);
        textures.create(device);
    }
};

namespace {

template <class T>
std::unique_ptr<RenderBuffer> buffer(keel::test::VulkanContext& context, const std::vector<T>& elements, uint32_t flags) {
    std::vector<T> copy = elements;
    if (copy.empty()) copy.resize(1);
    return context.uploadBuffer(copy.data(), copy.size() * sizeof(T), flags);
}

} // namespace

RasterHarness::RasterHarness(keel::test::VulkanContext& context, const FixedPipelineSet& fixedPipelines,
                             const RenderPipelineLayout* layout)
    : context(context), fixedPipelines(fixedPipelines), layout(layout),
      sets(std::make_unique<Sets>(fixedPipelines, context.device.get())) {
    RenderTextureDesc depth;
    depth.dimension = RenderTextureDimension::TEXTURE_2D;
    depth.width = depth.height = 1;
    depth.format = RenderFormat::D32_FLOAT;
    depth.flags = RenderTextureFlag::DEPTH_TARGET;
    backgroundDepth = context.device->createTexture(depth);
    context.run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{backgroundDepth.get(), RenderTextureLayout::DEPTH_READ};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    });
    sets->framebuffer.descriptorSet->setTexture(sets->framebuffer.gBackgroundDepth, backgroundDepth.get(),
                                                RenderTextureLayout::DEPTH_READ);
}

RasterHarness::~RasterHarness() = default;

void RasterHarness::bindTexture(uint32_t index, RenderTexture* texture) {
    sets->textures.descriptorSet->setTexture(index, texture, RenderTextureLayout::SHADER_READ);
}

std::unique_ptr<RenderTexture> RasterHarness::texture(uint32_t width, uint32_t height,
                                                      const std::vector<uint32_t>& texels) {
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_2D;
    desc.width = width;
    desc.height = height;
    desc.format = RenderFormat::R8G8B8A8_UNORM;
    auto result = context.device->createTexture(desc);
    auto upload = context.uploadBuffer(texels.data(), texels.size() * 4, RenderBufferFlag::NONE);
    context.run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{result.get(), RenderTextureLayout::COPY_DEST};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list.copyTextureRegion(RenderTextureCopyLocation::Subresource(result.get()),
                               RenderTextureCopyLocation::PlacedFootprint(upload.get(), RenderFormat::R8G8B8A8_UNORM,
                                                                          width, height, 1, width));
        barrier.layout = RenderTextureLayout::SHADER_READ;
        list.barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, &barrier, 1);
    });
    return result;
}

std::unique_ptr<RenderTexture> RasterHarness::tmemTexture(const std::vector<uint8_t>& tmem) {
    RenderTextureDesc desc;
    desc.dimension = RenderTextureDimension::TEXTURE_1D;
    desc.width = uint32_t(tmem.size());
    desc.height = 1;
    desc.format = RenderFormat::R8_UINT;
    auto result = context.device->createTexture(desc);
    auto upload = context.uploadBuffer(tmem.data(), tmem.size(), RenderBufferFlag::NONE);
    context.run([&](RenderCommandList& list) {
        RenderTextureBarrier barrier{result.get(), RenderTextureLayout::COPY_DEST};
        list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
        list.copyTextureRegion(RenderTextureCopyLocation::Subresource(result.get()),
                               RenderTextureCopyLocation::PlacedFootprint(upload.get(), RenderFormat::R8_UINT,
                                                                          desc.width, 1, 1, desc.width));
        barrier.layout = RenderTextureLayout::SHADER_READ;
        list.barriers(RenderBarrierStage::GRAPHICS_AND_COMPUTE, nullptr, 0, &barrier, 1);
    });
    return result;
}

std::vector<uint32_t> RasterHarness::draw(const std::vector<RasterCase>& cases,
                                          const std::vector<const RenderPipeline*>& pipelines, float4 memory,
                                          uint32_t frameCount) {
    RenderDevice& device = *context.device;
    const uint32_t count = uint32_t(cases.size());
    const uint32_t width = QuadSize * count, height = QuadSize;

    // The frame's records.
    std::vector<RenderIndices> indices;
    std::vector<RenderParams> renderParams;
    std::vector<RDPParams> rdpParams;
    std::vector<RDPTile> rdpTiles;
    std::vector<GPUTile> gpuTiles;
    std::vector<float4> positions, colors;
    std::vector<float2> uvs;
    for (uint32_t i = 0; i < count; i++) {
        const RasterCase& c = cases[i];
        indices.push_back({i, 0, uint32_t(rdpTiles.size()), uint32_t(c.rdpTiles.size()), 0});
        const ShaderDescription& d = c.description;
        renderParams.push_back({d.ccL, d.ccH, d.omL, d.omH, d.flags});
        rdpParams.push_back(c.params);
        rdpTiles.insert(rdpTiles.end(), c.rdpTiles.begin(), c.rdpTiles.end());
        gpuTiles.insert(gpuTiles.end(), c.gpuTiles.begin(), c.gpuTiles.end());
        // The unit quad of a rectangle, as two triangles.
        const float2 corners[6] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, -1}};
        for (const float2& corner : corners) {
            positions.push_back({corner.x, corner.y, 0.5f, 1.0f});
            uvs.push_back({corner.x < 0 ? c.uv0.x : c.uv1.x, corner.y > 0 ? c.uv0.y : c.uv1.y});
            colors.push_back(c.shade);
        }
    }
    const FrameParams frame{frameCount, 0, 1.0f};
    const FramebufferParams framebuffer{{float(width), float(height)}, {1.0f, 1.0f}, 0.0f};
    auto frameBuffer = buffer(context, std::vector{frame}, RenderBufferFlag::CONSTANT);
    auto framebufferBuffer = buffer(context, std::vector{framebuffer}, RenderBufferFlag::CONSTANT);
    auto indicesBuffer = buffer(context, indices, RenderBufferFlag::STORAGE);
    auto renderParamsBuffer = buffer(context, renderParams, RenderBufferFlag::STORAGE);
    auto rdpParamsBuffer = buffer(context, rdpParams, RenderBufferFlag::STORAGE);
    auto rdpTilesBuffer = buffer(context, rdpTiles, RenderBufferFlag::STORAGE);
    auto gpuTilesBuffer = buffer(context, gpuTiles, RenderBufferFlag::STORAGE);
    auto positionBuffer = buffer(context, positions, RenderBufferFlag::VERTEX);
    auto uvBuffer = buffer(context, uvs, RenderBufferFlag::VERTEX);
    auto colorBuffer = buffer(context, colors, RenderBufferFlag::VERTEX);

    RasterCommonDescriptorSet& common = sets->common;
    RenderDescriptorSet& set = *common.descriptorSet;
    set.setBuffer(common.FrParams, frameBuffer.get());
    const RenderBufferStructuredView views[] = {{sizeof(RDPParams)}, {sizeof(RDPTile)}, {sizeof(GPUTile)},
                                                {sizeof(RenderIndices)}, {sizeof(RenderParams)}};
    set.setBuffer(common.instanceRDPParams, rdpParamsBuffer.get(), 0, &views[0]);
    set.setBuffer(common.RDPTiles, rdpTilesBuffer.get(), 0, &views[1]);
    set.setBuffer(common.GPUTiles, gpuTilesBuffer.get(), 0, &views[2]);
    set.setBuffer(common.instanceRenderIndices, indicesBuffer.get(), 0, &views[3]);
    set.setBuffer(common.DynamicRenderParams, renderParamsBuffer.get(), 0, &views[4]);
    sets->framebuffer.descriptorSet->setBuffer(sets->framebuffer.FbParams, framebufferBuffer.get());

    RenderTextureDesc colorDesc;
    colorDesc.dimension = RenderTextureDimension::TEXTURE_2D;
    colorDesc.width = width;
    colorDesc.height = height;
    colorDesc.format = RenderFormat::R8G8B8A8_UNORM;
    colorDesc.flags = RenderTextureFlag::RENDER_TARGET;
    auto target = device.createTexture(colorDesc);
    RenderTextureDesc depthDesc = colorDesc;
    depthDesc.format = RenderFormat::D32_FLOAT;
    depthDesc.flags = RenderTextureFlag::DEPTH_TARGET;
    auto depth = device.createTexture(depthDesc);
    const RenderTexture* attachments[] = {target.get()};
    RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments = attachments;
    framebufferDesc.colorAttachmentsCount = 1;
    framebufferDesc.depthAttachment = depth.get();
    auto framebufferObject = device.createFramebuffer(framebufferDesc);

    context.run([&](RenderCommandList& list) {
        RenderTextureBarrier barriers[] = {{target.get(), RenderTextureLayout::COLOR_WRITE},
                                           {depth.get(), RenderTextureLayout::DEPTH_WRITE}};
        list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, barriers, 2);
        list.setFramebuffer(framebufferObject.get());
        list.clearColor(0, {memory.x, memory.y, memory.z, memory.w});
        list.clearDepth(true, false, 1.0f, 0);
        const RenderViewport viewport{0, 0, float(width), float(height), 0, 1};
        list.setViewports(&viewport, 1);
        const RenderRect scissor{0, 0, int32_t(width), int32_t(height)};
        list.setScissors(&scissor, 1);
        list.setGraphicsPipelineLayout(layout);
        list.setGraphicsDescriptorSet(common.descriptorSet.get(), 0);
        list.setGraphicsDescriptorSet(sets->textures.descriptorSet.get(), 1);
        list.setGraphicsDescriptorSet(sets->textures.descriptorSet.get(), 2);
        list.setGraphicsDescriptorSet(sets->framebuffer.descriptorSet.get(), 3);
        const RenderVertexBufferView vertexViews[] = {{positionBuffer.get(), uint32_t(positions.size() * 16)},
                                                      {uvBuffer.get(), uint32_t(uvs.size() * 8)},
                                                      {colorBuffer.get(), uint32_t(colors.size() * 16)}};
        const RenderInputSlot slots[] = {{0, 16}, {1, 8}, {2, 16}};
        list.setVertexBuffers(0, vertexViews, 3, slots);
        for (uint32_t i = 0; i < count; i++) {
            list.setPipeline(pipelines[i]);
            RasterParams constants;
            constants.renderIndex = i;
            constants.screenScale = {1.0f / float(count), 1.0f};
            constants.screenOffset = {(float(i) + 0.5f) * 2.0f / float(count) - 1.0f, 0.0f};
            list.setGraphicsPushConstants(0, &constants);
            list.drawInstanced(6, 1, 6 * i, 0);
        }
    });
    const std::vector<uint8_t> bytes = context.readback(*target, RenderFormat::R8G8B8A8_UNORM, width, height);
    std::vector<uint32_t> texels(width * height);
    std::memcpy(texels.data(), bytes.data(), bytes.size());
    return texels;
}

} // namespace Prism::test
