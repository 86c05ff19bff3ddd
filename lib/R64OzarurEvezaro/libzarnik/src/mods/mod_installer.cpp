#include "zarnik/mods/mod_installer.hpp"

#include <cstdio>
#include <memory>
#include <optional>

#include "zarnik/mod_wrappers.hpp"
#include "zarnik/mods/mod_file_handle.hpp"
#include "zarnik/mods/mod_manifest.hpp"

namespace zarnikui {

namespace fs = std::filesystem;
using zarnik::mods::ModOpenError;
using zarnik::mods::ZipModFileHandle;

namespace {

fs::path pending_path(const fs::path& path) { return fs::path(path.string() + ".new"); }
fs::path backup_path(const fs::path& path) { return fs::path(path.string() + ".old"); }
std::string file_name(const fs::path& path) { return path.filename().string(); }

// A native library of a mod, under this platform's name or the one mods are published with.
bool is_native_library_path(const fs::path& path) {
    std::string extension = path.extension().string();
    return extension == ".dll" || extension == ".so";
}

bool is_package_path(const fs::path& path) {
    std::string extension = path.extension().string();
    return extension == ".nzm" || extension == ".prz";
}

bool stands(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

void remove_quietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

std::unique_ptr<ZipModFileHandle> open_zip(const fs::path& path) {
    ModOpenError error = ModOpenError::good;
    auto handle = std::make_unique<ZipModFileHandle>(path, error);
    if (error != ModOpenError::good) {
        return nullptr;
    }
    return handle;
}

// Who a candidate package is: a mod by its manifest (whatever its extension), else a texture
// pack by its "prism.json" at the root, letters' case aside. Nothing when it is neither.
std::optional<ModInstallation> identify(ZipModFileHandle& handle, const fs::path& package, bool dropped_as_file) {
    ModInstallation installation;
    zarnik::mods::ModFileRead manifest_file = handle.read_file("mod.json");
    if (manifest_file.found) {
        zarnik::mods::ModManifest manifest;
        std::string error_param;
        if (zarnik::mods::parse_manifest(manifest, manifest_file.bytes, error_param, nullptr) != ModOpenError::good) {
            return std::nullopt;
        }
        installation.mod_id = manifest.mod_id.empty() ? package.stem().string() : manifest.mod_id;
        installation.display_name = manifest.display_name.empty() ? installation.mod_id : manifest.display_name;
        installation.version = manifest.version;
        return installation;
    }
    if (package.extension() == ".prz" && handle.contains_ignoring_case("prism.json")) {
        installation.mod_id = package.stem().string();
        installation.display_name = installation.mod_id;
        if (dropped_as_file) {
            installation.version = zarnik::Version{};
        }
        return installation;
    }
    return std::nullopt;
}

// A dropped ".nzm" or ".prz" is copied whole beside its final place, never unpacked.
void install_packed_file(const fs::path& source, ZipModFileHandle& handle, const fs::path& mods_folder,
                         ModInstallResult& result) {
    fs::path target = mods_folder / source.filename();
    std::optional<ModInstallation> installation = identify(handle, source, true);
    if (!installation) {
        result.error_messages.push_back(source.string() + " is not a mod.");
        remove_quietly(pending_path(target));
        return;
    }
    // Never over an existing file: a pending file left from earlier is a failure too.
    std::error_code ec;
    if (!fs::copy_file(source, pending_path(target), fs::copy_options::none, ec) || ec) {
        result.error_messages.push_back("Unable to install " + file_name(source) + " to mod directory.");
        return;
    }
    installation->target_path = target;
    installation->needs_overwrite_confirmation = stands(target);
    result.installations.push_back(std::move(*installation));
}

// Streams one archive entry into a new file; false (and the file gone) when any part fails.
bool extract_to(ZipModFileHandle& handle, std::size_t index, std::FILE* file, const fs::path& path) {
    bool ok = handle.extract_entry(index, [&](std::span<const uint8_t> chunk) {
        return std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
    });
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        remove_quietly(path);
    }
    return ok;
}

// An entry name from the archive is a relative path under the mods folder; one that would
// leave it is not installed.
bool stays_inside(const fs::path& name) {
    if (name.empty() || name.has_root_path()) {
        return false;
    }
    for (const fs::path& part : name) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

void install_from_zip(const fs::path& source, ZipModFileHandle& handle, const fs::path& mods_folder,
                      ModInstallResult& result) {
    const std::string zip_name = file_name(source);
    std::vector<fs::path> libraries;
    std::optional<std::size_t> first_mod;
    bool saw_candidate = false;
    for (std::size_t index = 0; index < handle.entry_count(); index++) {
        std::optional<std::string> name = handle.entry_name(index);
        if (!name) {
            continue;
        }
        fs::path relative(*name);
        bool candidate = is_package_path(relative);
        bool library = is_native_library_path(relative);
        if (!stays_inside(relative) || (!candidate && !library)) {
            continue;
        }
        fs::path target = mods_folder / relative;
        fs::path pending = pending_path(target);
        if (library) {
            std::FILE* file = std::fopen(pending.c_str(), "wb");
            if (file == nullptr || !extract_to(handle, index, file, pending)) {
                result.error_messages.push_back("Failed to install " + zip_name + " to mod directory.");
                continue;
            }
            libraries.push_back(target);
            continue;
        }
        saw_candidate = true;
        std::FILE* file = std::fopen(pending.c_str(), "wb");
        if (file == nullptr) {
            result.error_messages.push_back("Unable to write to mod directory.");
            continue;
        }
        if (!extract_to(handle, index, file, pending)) {
            result.error_messages.push_back("Failed to install " + zip_name + " to mod directory.");
            continue;
        }
        const std::string invalid = "Invalid mod (" + file_name(target) + ") in " + zip_name + ".";
        std::unique_ptr<ZipModFileHandle> inner = open_zip(pending);
        std::optional<ModInstallation> installation = inner ? identify(*inner, target, false) : std::nullopt;
        inner.reset();
        if (!installation) {
            result.error_messages.push_back(invalid);
            remove_quietly(pending);
            continue;
        }
        installation->target_path = target;
        installation->needs_overwrite_confirmation = stands(target);
        if (!first_mod && relative.extension() == ".nzm") {
            first_mod = result.installations.size();
        }
        result.installations.push_back(std::move(*installation));
    }
    // Every library of a zip goes with its first mod, wherever it stands in the archive; without
    // a mod there is nothing to load them.
    for (const fs::path& library : libraries) {
        if (!first_mod) {
            remove_quietly(pending_path(library));
            continue;
        }
        ModInstallation& owner = result.installations[*first_mod];
        owner.extra_files.push_back(library);
        owner.needs_overwrite_confirmation = owner.needs_overwrite_confirmation || stands(library);
    }
    if (!saw_candidate) {
        result.error_messages.push_back("No mods found in " + zip_name + ".");
    }
}

// Moves the pending file into place. The previous file is kept under the backup name until the
// new one stands; where the file system allows, the backup is a second link, so the final name
// is never missing even for a moment.
void replace_with_new_file(const fs::path& path, std::vector<std::string>& messages) {
    const fs::path pending = pending_path(path);
    const fs::path backup = backup_path(path);
    const std::string failed = "Unable to rename " + file_name(path) + ".";
    std::error_code ec;
    bool moved_aside = false;
    if (stands(path)) {
        remove_quietly(backup);
        fs::create_hard_link(path, backup, ec);
        if (ec) {
            ec.clear();
            fs::rename(path, backup, ec);
            moved_aside = !ec;
        }
        if (ec) {
            remove_quietly(pending);
            messages.push_back(failed);
            return;
        }
    }
    fs::rename(pending, path, ec);
    if (ec) {
        remove_quietly(pending);
        if (moved_aside) {
            std::error_code ignored;
            fs::rename(backup, path, ignored);
        } else {
            remove_quietly(backup);
        }
        messages.push_back(failed);
        return;
    }
    remove_quietly(backup);
}

} // namespace

void start_mod_install(const std::vector<fs::path>& paths, ModInstallResult& result) {
    start_mod_install(paths, zarnik::get_mods_folder(), result);
}

void start_mod_install(const std::vector<fs::path>& paths, const fs::path& mods_folder, ModInstallResult& result) {
    result = {};
    for (const fs::path& path : paths) {
        if (is_native_library_path(path)) {
            result.error_messages.push_back(
                "The provided mod(s) must be installed without extracting the ZIP file(s). Please install the mod "
                "ZIP file(s) directly.");
            return;
        }
    }
    for (const fs::path& path : paths) {
        std::unique_ptr<ZipModFileHandle> handle = open_zip(path);
        if (!handle) {
            result.error_messages.push_back(file_name(path) + " is not a valid zip or mod.");
            continue;
        }
        if (is_package_path(path)) {
            install_packed_file(path, *handle, mods_folder, result);
        } else {
            install_from_zip(path, *handle, mods_folder, result);
        }
    }
}

void finish_mod_install(const ModInstallResult& result, std::vector<std::string>& messages) {
    messages.clear();
    for (const ModInstallation& installation : result.installations) {
        replace_with_new_file(installation.target_path, messages);
        for (const fs::path& extra : installation.extra_files) {
            replace_with_new_file(extra, messages);
        }
    }
}

void cancel_mod_install(const ModInstallResult& result, std::vector<std::string>& messages) {
    messages.clear();
    for (const ModInstallation& installation : result.installations) {
        remove_quietly(pending_path(installation.target_path));
        for (const fs::path& extra : installation.extra_files) {
            remove_quietly(pending_path(extra));
        }
    }
}

} // namespace zarnikui
