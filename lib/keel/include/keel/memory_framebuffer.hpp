#pragma once
// A framebuffer in host memory: the target of frames drawn on the CPU when there is no device.
// It stands where a device framebuffer would (a draw hook reads its size the same way); whoever
// draws knows it is one because it was given no command list with it.
#include <cstdint>
#include <vector>

#include "keel/render_interface.hpp"

namespace keel {

class MemoryFramebuffer final : public RenderFramebuffer {
public:
    MemoryFramebuffer(uint32_t width, uint32_t height) { resize(width, height); }

    uint32_t getWidth() const override { return width_; }
    uint32_t getHeight() const override { return height_; }

    void resize(uint32_t width, uint32_t height) {
        width_ = width;
        height_ = height;
        pixels_.assign(size_t(width) * height * 4, 0);
    }
    void clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (size_t i = 0; i < pixels_.size(); i += 4) {
            pixels_[i] = r;
            pixels_[i + 1] = g;
            pixels_[i + 2] = b;
            pixels_[i + 3] = a;
        }
    }
    // R, G, B, A bytes per pixel, rows top first without padding.
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

private:
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace keel
