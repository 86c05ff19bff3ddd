#include "vessik/startup_steps.hpp"

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

#include "ozarur/platform/file_read.hpp"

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

} // namespace vessik
