#include "zarnikui/app_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "zarnikui/program_config.hpp"

namespace zarnikui {

namespace fs = std::filesystem;

namespace {

// The home folder the user database gives for this user: HOME may be unset (a service, a
// bare environment) while the account still has a home.
fs::path user_database_home() {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? std::size_t(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return {};
    }
    return fs::path(found->pw_dir);
}

// The XDG base folder for user data; relative values are ignored as the XDG rules say.
fs::path user_data_folder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg);
    }
    fs::path home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && variable[0] != '\0') {
        home = variable;
    } else {
        home = user_database_home();
    }
    return home.empty() ? fs::path() : home / ".local" / "share";
}

} // namespace

fs::path get_app_folder_path(std::error_code& marker_error) {
    std::string id = programconfig::get_program_id();
    marker_error.clear();
    // Whatever stands there counts, even a link that leads nowhere.
    std::error_code ec;
    fs::file_status status = fs::symlink_status("portable.txt", ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        marker_error = ec;
    } else if (fs::exists(status)) {
        fs::path folder = fs::current_path(ec);
        if (!ec) {
            return folder;
        }
        marker_error = ec;
    }
    fs::path base = user_data_folder();
    if (base.empty()) {
        return {};
    }
    return base / fs::path(id);
}

fs::path get_app_folder_path() {
    std::error_code marker_error;
    fs::path folder = get_app_folder_path(marker_error);
    if (marker_error) {
        throw fs::filesystem_error("exists", fs::path("portable.txt"), marker_error);
    }
    return folder;
}

fs::path get_asset_path(const fs::path& name) { return fs::path() / "assets" / name; }

} // namespace zarnikui
