// The Direct3D 12 back end builds on Windows only. Its factory keeps the contract of returning
// null when the graphics-infrastructure factory cannot be made, so callers fall back to Vulkan.
#include <cstdio>

#include "keel/keel.hpp"

namespace keel {

std::unique_ptr<RenderInterface> makeD3D12Backend() {
    std::fprintf(stderr, "CreateDXGIFactory2 is not available on this platform.\n");
    return nullptr;
}

} // namespace keel
