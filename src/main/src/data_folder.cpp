#include "vessik/data_folder.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

#include "ozarur/platform/file_read.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnikui/app_folder.hpp"
#include "zarnikui/message_box.hpp"

namespace vessik {

namespace fs = std::filesystem;

namespace {

// Whatever stands there counts, even a link that leads nowhere; a failed test counts as absent.
bool marker_exists(const char* name) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(name, ec));
}

bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The files a move carries: settings and data-store documents with their backups, and the
// stored cartridge and disc images.
bool is_moved_file(const std::string& name) {
    static const char* const stored_images[] = {"corvane1.z64", "pellix.z64", "pellix_dc.pak", "vessik.n64.us.z64"};
    if (ends_with(name, ".json") || ends_with(name, ".json.bak")) {
        return true;
    }
    for (const char* image : stored_images) {
        if (name == image) return true;
    }
    return false;
}

bool is_moved_folder(const std::string& name) {
    return name == "mods" || name == "saves" || name == "ghosts" || name == "mod_config";
}

fs::path normalised(const fs::path& path) {
    if (path.empty()) {
        return {};
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        absolute = path;
    }
    fs::path normal = absolute.lexically_normal();
    // "a/b/" and "a/b" name one folder.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

} // namespace

bool portable_mode_enabled() { return marker_exists(portable_marker_name); }

bool set_portable_mode(bool portable) {
    if (portable != portable_mode_enabled()) {
        if (portable) {
            std::ofstream marker(portable_marker_name, std::ios::trunc);
            marker << portable_marker_text;
            marker.flush();
            if (!marker.good()) {
                return false;
            }
        } else {
            std::error_code ec;
            if (!fs::remove(portable_marker_name, ec)) {
                return false;
            }
        }
    }
    fs::path old_folder = zarnik::get_data_folder();
    std::error_code marker_error;
    fs::path new_folder = zarnikui::get_app_folder_path(marker_error);
    if (marker_error) {
        return false;
    }
    if (same_folder(new_folder, old_folder)) {
        std::error_code ec;
        fs::remove(data_move_marker_name, ec);
        return true;
    }
    std::ofstream marker(data_move_marker_name, std::ios::binary | std::ios::trunc);
    std::string text = old_folder.string();
    marker.write(text.data(), std::streamsize(text.size()));
    marker.flush();
    return marker.good();
}

bool same_folder(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    if (!a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    return normalised(a) == normalised(b);
}

void apply_pending_data_move() {
    if (!marker_exists(data_move_marker_name)) {
        return;
    }
    // A path, nothing more: anything larger, or anything but a file, is no pending move.
    ozarur::platform::FileText marker = ozarur::platform::read_regular_text(data_move_marker_name, 64 * 1024);
    std::error_code ec;
    // The move is tried once, whatever happens below.
    fs::remove(data_move_marker_name, ec);
    if (!marker) {
        std::printf("[Data] Couldn't read %s: %s\n", data_move_marker_name, marker.error.message().c_str());
        std::fflush(stdout);
        return;
    }
    const std::string& old_text = marker.text;

    fs::path old_folder(old_text);
    std::error_code marker_error;
    fs::path new_folder = zarnikui::get_app_folder_path(marker_error);
    if (marker_error) {
        std::printf("[Data] Couldn't test %s, so nothing was moved: %s\n", portable_marker_name,
                    marker_error.message().c_str());
        std::fflush(stdout);
        return;
    }
    if (old_folder.empty() || new_folder.empty()) {
        return;
    }
    // A link (the Linux form of a junction) or anything but a folder is left alone, silently.
    fs::file_status status = fs::symlink_status(old_folder, ec);
    if (ec || fs::is_symlink(status) || !fs::is_directory(status)) {
        return;
    }
    if (same_folder(old_folder, new_folder)) {
        return;
    }

    bool failed = false;
    fs::create_directories(new_folder, ec);
    if (ec) {
        failed = true;
    }
    fs::directory_iterator it(old_folder, ec);
    if (ec) {
        failed = true;
    }
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code entry_ec;
        fs::file_status entry = it->symlink_status(entry_ec);
        if (entry_ec) {
            failed = true;
            continue;
        }
        fs::path target = new_folder / it->path().filename();
        if (fs::is_regular_file(entry) && is_moved_file(name)) {
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, entry_ec);
        } else if (fs::is_directory(entry) && is_moved_folder(name)) {
            fs::copy(it->path(), target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, entry_ec);
        } else {
            continue;
        }
        if (entry_ec) {
            failed = true;
        }
    }
    if (ec) {
        // The listing stopped part-way.
        failed = true;
    }
    if (failed) {
        zarnikui::show_message_box("Data Location",
                                   "Some settings or saves could not be copied to the new data folder:\n" +
                                       new_folder.string() + "\n\nThe originals are still in:\n" + old_text);
    }
}

fs::path saves_folder() { return zarnik::get_data_folder() / "saves"; }

} // namespace vessik
