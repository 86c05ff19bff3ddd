#include "zarnikui/app_folder.hpp"

#include <cerrno>
#include <cstdlib>

#include "zarnikui/program_config.hpp"

namespace zarnikui {

namespace fs = std::filesystem;

namespace {

// The XDG base folder for user data; relative values are ignored as the XDG rules say.
fs::path user_data_folder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return fs::path(home) / ".local" / "share";
    }
    return {};
}

} // namespace

fs::path get_app_folder_path() {
    std::string id = programconfig::get_program_id();
    std::error_code ec;
    fs::file_status status = fs::status("portable.txt", ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        throw fs::filesystem_error("status", fs::path("portable.txt"), ec);
    }
    if (fs::exists(status)) {
        return fs::current_path();
    }
    fs::path base = user_data_folder();
    if (base.empty()) {
        return {};
    }
    return base / fs::path(id);
}

} // namespace zarnikui
