#pragma once
// Bakes specialisation-constant values into a parsed module: the constants become plain
// constants and, with `optimize`, integer and boolean arithmetic on them is folded, branches and
// switches on folded conditions are resolved, unreachable blocks and instructions nobody uses
// any more are removed, phis are repaired and debug names stripped.
//
// Any number of threads may specialise at once, also the same shader: the shader is only read,
// `output` is the caller's and the working state is per thread (kept between calls).
#include <cstdint>
#include <vector>

#include "prism/shaders/spirv_shader.hpp"

namespace Prism {

struct SpirvSpecConstant {
    uint32_t specId = 0;
    std::vector<uint32_t> values;  // the literal words of the value; one for a 32-bit scalar
};

// True with the new module in `output`; false after printing one line to stderr, with `output`
// unspecified. A constant for a SpecId the module does not use is ignored.
bool specializeSpirv(const SpirvShader& shader, const SpirvSpecConstant* constants, uint32_t constantCount,
                     std::vector<uint8_t>& output, bool optimize);

} // namespace Prism
