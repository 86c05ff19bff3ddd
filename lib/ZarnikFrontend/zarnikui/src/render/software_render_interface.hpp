#pragma once
// The render interface without a device: the UI engine's CPU rasteriser with the images queued by
// name, drawing the frame over transparent black and blending it over the renderer's frame in
// host memory at the end.
#include "keel/memory_framebuffer.hpp"
#include "named_textures.hpp"
#include "uiengine/cpu_rasteriser.hpp"

namespace zarnikui {

class QueuedImages;

class SoftwareRenderInterface final : public uiengine::CpuRasteriser {
public:
    explicit SoftwareRenderInterface(QueuedImages* images) : CpuRasteriser(0, 0), images_(images) {}

    void start(int32_t width, int32_t height);
    void end(keel::MemoryFramebuffer& target) const;

    bool LoadTexture(uiengine::TextureHandle& handle, uiengine::Vector2i& dimensions,
                     const std::string& source) override;
    void ReleaseTexture(uiengine::TextureHandle handle) override;
    // Releases the textures made from the named image; false when there were none.
    bool release_image(const std::string& name);

private:
    QueuedImages* images_;
    NamedTextures named_;
};

} // namespace zarnikui
