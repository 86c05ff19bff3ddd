#include "prism/directories.hpp"

#include <mutex>

namespace Prism {

namespace {
struct Folder {
    std::mutex mutex;
    std::filesystem::path path;
    void set(const std::filesystem::path& p) {
        std::lock_guard lock(mutex);
        path = p;
    }
    std::filesystem::path get() {
        std::lock_guard lock(mutex);
        return path;
    }
};
Folder g_data_folder;
Folder g_shader_cache_folder;
} // namespace

void setDataDirectory(const std::filesystem::path& path) { g_data_folder.set(path); }
std::filesystem::path getDataDirectory() { return g_data_folder.get(); }
void setShaderCacheDirectory(const std::filesystem::path& path) { g_shader_cache_folder.set(path); }
std::filesystem::path getShaderCacheDirectory() { return g_shader_cache_folder.get(); }

} // namespace Prism
