#include "vessik/upscale/folders.hpp"

#include <algorithm>
#include <cstdio>

#include <zarnik/game_registry.hpp>

namespace fs = std::filesystem;

namespace vessik::upscale {

namespace {

// A real folder: not a link (nor anything else that leads elsewhere), read without following.
bool real_folder(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    return !ec && status.type() == fs::file_type::directory;
}

void remove_folder(const fs::path& path) {
    std::error_code ec;
    if (!fs::remove(path, ec) && ec == std::errc::directory_not_empty && real_folder(path)) {
        fs::remove_all(path, ec);
    }
}

} // namespace

fs::path asset_dump_folder() { return zarnik::get_data_folder() / "asset_dump"; }
fs::path generated_cache_folder() { return asset_dump_folder() / "generated_texture_cache"; }
fs::path textures_folder() { return asset_dump_folder() / "textures"; }
fs::path user_texture_pack_folder() { return asset_dump_folder() / "user_texture_pack"; }
fs::path work_folder() { return generated_cache_folder() / "work"; }

const std::vector<std::string>& game_ids() {
    static const std::vector<std::string> ids = {"", "vessik", "corvane", "pellix", "pellixdc"};
    return ids;
}

void move_tree(const fs::path& source, const fs::path& target, bool drop_duplicates) {
    if (!real_folder(source)) {
        return;
    }
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    (void)fs::symlink_status(target, ec);
    if (ec) {
        fs::rename(source, target, ec);
        if (!ec) {
            return;
        }
    }
    std::vector<fs::path> folders, files;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        (it->is_directory(ec) && !it->is_symlink(ec) ? folders : files).push_back(it->path());
    }
    for (const fs::path& file : files) {
        const fs::path to = target / file.lexically_relative(source);
        fs::create_directories(to.parent_path(), ec);
        if (fs::exists(fs::symlink_status(to, ec))) {
            if (drop_duplicates) {
                fs::remove(file, ec);
            }
        } else {
            fs::rename(file, to, ec);
        }
    }
    std::stable_sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
        return a.native().size() > b.native().size();
    });
    for (const fs::path& folder : folders) {
        fs::remove(folder, ec); // only when empty
    }
    fs::remove(source, ec);
}

void migrate_old_folder() {
    const fs::path old = zarnik::get_data_folder() / "texture_upscale";
    const fs::path dump = asset_dump_folder(), cache = generated_cache_folder();
    std::error_code ec;
    if (real_folder(old)) {
        std::printf("[upscale] Moving texture_upscale into asset_dump\n");
        std::fflush(stdout);
        move_tree(old / "dump", textures_folder(), true);
        move_tree(old / "originals", textures_folder(), true);
        move_tree(old / "upscaled", user_texture_pack_folder(), false);
        move_tree(old / "cache", cache, true);
        move_tree(old / "dreamcast", cache / "dreamcast", true);
        if (!fs::exists(fs::symlink_status(dump / "ui_textures.txt", ec))) {
            fs::rename(old / "ui_textures.txt", dump / "ui_textures.txt", ec);
        }
        fs::remove(old / "vessik_custom_textures.prz", ec);
        remove_folder(old / "work");
        remove_folder(old / "realesrgan");
        fs::remove(old, ec);
    }
    if (real_folder(cache / "dreamcast") && fs::is_empty(cache / "dreamcast", ec)) {
        fs::remove(cache / "dreamcast", ec);
    }
}

} // namespace vessik::upscale
