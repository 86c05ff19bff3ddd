#include "zarnik/data_folder.hpp"

#include <mutex>

namespace zarnik {

namespace {
std::mutex g_folder_mutex;
std::filesystem::path g_data_folder;
} // namespace

void set_data_folder(std::filesystem::path folder) {
    std::lock_guard lock(g_folder_mutex);
    g_data_folder = std::move(folder);
}

std::filesystem::path get_data_folder() {
    std::lock_guard lock(g_folder_mutex);
    return g_data_folder;
}

} // namespace zarnik
