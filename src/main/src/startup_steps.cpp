#include "vessik/startup_steps.hpp"

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

#include "ozarur/platform/file_read.hpp"
#include "vessik/data_folder.hpp"
#include "zarnikui/app_folder.hpp"

namespace vessik {

namespace fs = std::filesystem;

namespace {

// SDL's database is a few hundred kilobytes.
constexpr std::size_t max_controller_database_size = 16u << 20;

} // namespace

bool load_controller_mappings(const fs::path& path) {
    ozarur::platform::FileBytes file = ozarur::platform::read_regular_file(path, max_controller_database_size);
    std::string reason;
    if (!file) {
        reason = file.error.message();
    } else if (SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(file.bytes.data(), int(file.bytes.size())), 1) <
               0) {
        reason = SDL_GetError();
    } else {
        return true;
    }
    std::fprintf(stderr, "Failed to load controller mappings: %s\n", reason.c_str());
    return false;
}

fs::path choose_data_folder() {
    apply_pending_data_move();
    std::error_code marker_error;
    fs::path folder = zarnikui::get_app_folder_path(marker_error);
    if (marker_error) {
        std::fprintf(stderr, "Couldn't test %s (%s); settings and saves are kept in the user's data folder\n",
                     portable_marker_name, marker_error.message().c_str());
    }
    if (folder.empty()) {
        std::error_code ec;
        folder = fs::current_path(ec);
        std::fprintf(stderr, "No home folder was found; settings and saves are kept in %s\n", folder.c_str());
    }
    return folder;
}

bool prepare_data_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "Couldn't create the data folder %s: %s\n", folder.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace vessik
