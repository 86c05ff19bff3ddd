#pragma once
// The renderer's folders, set once at start-up by the host and read by the renderer's threads:
// the program's data folder and the shader cache's folder. Each is one process-wide path
// behind its own lock.
#include <filesystem>

namespace Prism {

void setDataDirectory(const std::filesystem::path& path);
std::filesystem::path getDataDirectory();
void setShaderCacheDirectory(const std::filesystem::path& path);
std::filesystem::path getShaderCacheDirectory();

} // namespace Prism
