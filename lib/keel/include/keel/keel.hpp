#pragma once
// Entry of the render hardware interface: one factory per back end. Each returns null when its
// graphics API cannot be used here; the renderer may then try the other one.
#include <memory>

#include "keel/render_interface.hpp"

namespace keel {

std::unique_ptr<RenderInterface> makeVulkanBackend();
// Direct3D 12 exists on Windows only; elsewhere this returns null with one line on stderr.
std::unique_ptr<RenderInterface> makeD3D12Backend();

} // namespace keel
