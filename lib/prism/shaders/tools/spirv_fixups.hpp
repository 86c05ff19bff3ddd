#pragma once
// The build's repairs of what glslang's HLSL front end leaves out or gets wrong, applied to the
// module it produced (see spirv_tool.cpp for the list). Each returns false after printing one
// line naming the cause.
#include <cstdint>
#include <string>
#include <vector>

namespace Prism::spirvtool {

// A module as a list of instructions that can be edited, inserted and removed freely.
struct Module {
    uint32_t header[5] = {};
    std::vector<std::vector<uint32_t>> instructions;

    // Indexes the words through the renderer's SPIR-V parser (header and instruction extents).
    bool read(const std::vector<uint32_t>& words);
    std::vector<uint32_t> write() const;
    uint32_t newId() { return header[3]++; }
};

// What the HLSL source declares through attributes glslang ignores.
struct SourceAttributes {
    std::vector<std::string> unknownFormatImages;  // [[vk::image_format("unknown")]]
    std::vector<std::string> secondBlendOutputs;   // [[vk::index(1)]]
    std::vector<std::string> unsizedArrays;        // name[] resource arrays
};
SourceAttributes scanSourceAttributes(const std::string& preprocessedSource);

// The SpecId through which the shared HLSL helper marks NonUniformResourceIndex (the largest
// glslang accepts, far from the raster shaders' 0 to 4).
constexpr uint32_t NonUniformMarkerSpecId = 2046;
// The descriptor count of unsized resource arrays (the renderer's texture-array sets).
constexpr uint32_t UnsizedArrayLength = 8192;

bool markNonUniformIndices(Module& module);
bool makeSpecConstantOpsLocal(Module& module);
bool clearImageFormats(Module& module, const std::vector<std::string>& names);
bool setSecondBlendOutputs(Module& module, const std::vector<std::string>& names);
bool sizeUnsizedArrays(Module& module, const std::vector<std::string>& names);

} // namespace Prism::spirvtool
