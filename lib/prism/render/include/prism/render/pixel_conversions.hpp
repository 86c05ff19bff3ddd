#pragma once
// Small value functions: the console's framebuffer pixel formats to and from float colours (the
// framebuffer passes and the inspector), and printf-style text into a string (the diagnostics
// of the interpreter).
#include <cstdint>
#include <string>

#include "prism/render/math.hpp"

namespace Prism {

float4 rgba5551ToFloat(uint16_t pixel);
// Each channel times 255, clamped; a fraction above one half rounds up, an exact half down.
uint32_t floatToRgba8(const float4& color);
float4 rgba8ToFloat(uint32_t color);
// The console's compressed depth (exponent in bits 13-15, mantissa in bits 2-12) in [0, 1].
float depthToFloat(uint16_t depth);

// The formatted text; empty when the format produces nothing or the C library reports an error.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Prism
