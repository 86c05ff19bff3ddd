#include "vessik/rom_import.hpp"

#include <cstdio>
#include <cstdlib>

#include "vessik/host_callbacks.hpp"
#include "zarnik/game_registry.hpp"

namespace vessik {

namespace fs = std::filesystem;

std::vector<fs::path> rom_candidates_from_arguments(const std::vector<std::string>& arguments,
                                                    const fs::path& launch_folder) {
    std::vector<fs::path> candidates;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--input-script") {
            ++i;
            continue;
        }
        if (!arguments[i].empty() && arguments[i][0] != '-') {
            candidates.push_back(launch_folder / fs::path(reinterpret_cast<const char8_t*>(arguments[i].c_str())));
        }
    }
    return candidates;
}

std::vector<fs::path> rom_candidates_in_folder(const fs::path& folder) {
    std::vector<fs::path> candidates;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string extension = it->path().extension().string();
        if (extension == ".z64" || extension == ".n64" || extension == ".v64") {
            candidates.push_back(it->path());
        }
    }
    return candidates;
}

std::vector<fs::path> rom_search_folders(const fs::path& working_folder, const std::string& appimage) {
    std::vector<fs::path> folders{working_folder, working_folder.parent_path()};
    if (!appimage.empty()) {
        folders.push_back(fs::path(appimage).parent_path());
    }
    return folders;
}

std::string rom_store_failed_text(const fs::path& rom, const fs::path& data_folder, std::error_code reason) {
    return "The ROM " + rom.string() + " is the right one, but it couldn't be stored in the data folder " +
           data_folder.string() + ":\n" + reason.message();
}

bool auto_import_rom(const std::string& game_id, const std::vector<std::string>& arguments,
                     const fs::path& launch_folder) {
    std::vector<fs::path> candidates = rom_candidates_from_arguments(arguments, launch_folder);
    std::error_code ec;
    fs::path working = fs::current_path(ec);
    const char* appimage = std::getenv("APPIMAGE");
    for (const fs::path& folder : rom_search_folders(working, appimage != nullptr ? appimage : "")) {
        for (fs::path& candidate : rom_candidates_in_folder(folder)) {
            candidates.push_back(std::move(candidate));
        }
    }
    for (const fs::path& candidate : candidates) {
        std::error_code store_error;
        zarnik::RomImportResult result = zarnik::import_rom(candidate, game_id, &store_error);
        if (result == zarnik::RomImportResult::success) {
            std::printf("Imported ROM from %s\n", candidate.string().c_str());
            std::fflush(stdout);
            return true;
        }
        if (result == zarnik::RomImportResult::store_failed) {
            // The right ROM: any other candidate would fail the same way. The launcher goes on
            // asking for the ROM.
            host_message_box(rom_store_failed_text(candidate, zarnik::get_data_folder(), store_error).c_str());
            return false;
        }
    }
    return false;
}

} // namespace vessik
