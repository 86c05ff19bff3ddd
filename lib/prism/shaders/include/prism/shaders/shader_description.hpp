#pragma once
// The raster shader description: the five words that fix how a draw is shaded (the combiner's two
// words, the two other-mode words and the renderer's flag word), the key of every raster shader
// map, and the HLSL text that specialises the prebuilt raster library for one description when
// the shaders are DXIL (also what the inspector saves for a selected draw).
#include <cstdint>
#include <string>

namespace Prism {

// 20 bytes, hashed and stored as they lie in memory (little-endian words).
struct ShaderDescription {
    uint32_t ccL = 0;
    uint32_t ccH = 0;
    uint32_t omL = 0;
    uint32_t omH = 0;
    uint32_t flags = 0;

    // XXH3-64 of the 20 bytes, seed 0: equal hashes are the same shader everywhere.
    uint64_t hash() const;
    // Statements that build a RenderParams value named rp.
    std::string toHLSL() const;

    uint32_t cycleType() const { return (omH >> 20) & 3; }
    bool smoothShade() const { return (flags & SmoothShade) != 0; }

    // Render flag bits the host side reads (the rest only the shaders read).
    enum : uint32_t { NoDepthClip = 1u << 1, Culling = 1u << 2, SmoothShade = 1u << 3, UsesHDR = 1u << 29 };
    // Cycle types of omH bits 20-21.
    enum : uint32_t { OneCycle = 0, TwoCycle = 1, CopyMode = 2, FillMode = 3 };
};
static_assert(sizeof(ShaderDescription) == 20);

// Whether the blender mixes in the framebuffer colour with a weight that is not the constant zero.
bool blenderReadsFramebuffer(const ShaderDescription& description);

// The vertex and pixel entry points that bake one description into the DXIL raster library.
struct RasterShaderText {
    std::string vertexShader;
    std::string pixelShader;

    // multisampling: the target has two or more samples (the inspector passes true).
    static RasterShaderText generate(const ShaderDescription& description, bool multisampling);
};

// The header every generated text starts with; it also enters the raster shader fingerprint, so
// its 353 bytes must not change.
extern const std::string_view RasterShaderTextHeader;

} // namespace Prism
