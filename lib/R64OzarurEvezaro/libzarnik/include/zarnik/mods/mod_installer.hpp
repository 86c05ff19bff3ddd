#pragma once
// The installer of files dropped on the window: packed mods (".nzm"), texture packs (".prz")
// and plain zips as downloaded, which may hold any number of those and the native libraries
// (".dll", or ".so" here) that go with a mod. It sits beside the mod system's file access
// rather than in the UI framework, which the runtime library builds on.
//
// Two phases, so that nothing installed is touched before the user agrees:
//   start   examines every dropped path and writes each file to be installed beside its final
//           place under a pending name (the final name + ".new"), collecting the problems;
//   finish  moves every pending file into place, the previous file kept as final name + ".old"
//           until the move has succeeded; or
//   cancel  deletes every pending file.
// Call start once per drop; if it found problems, cancel; otherwise finish or cancel, exactly
// once. Before a finish that replaces files, close the mods the registry holds open. One thread
// at a time; the installer shows nothing itself.
#include <filesystem>
#include <string>
#include <vector>

#include "zarnik/mods/mod_version.hpp"

namespace zarnikui {

// One pending installation.
struct ModInstallation {
    std::string mod_id;        // the manifest's id, else (and for a texture pack) the file stem
    std::string display_name;  // the manifest's name, else the id
    // 0.0.0 for a texture pack dropped as a file, unset for one found in a plain zip.
    zarnik::Version version{-1, -1, -1, {}};
    std::filesystem::path target_path;               // the final place
    std::vector<std::filesystem::path> extra_files;  // native libraries that go with this mod
    bool needs_overwrite_confirmation = false;       // something already stands in a final place
};

struct ModInstallResult {
    std::vector<std::string> error_messages;  // in the order found
    std::vector<ModInstallation> installations;
};

// Into the runtime's mods folder, or into `mods_folder`.
void start_mod_install(const std::vector<std::filesystem::path>& paths, ModInstallResult& result);
void start_mod_install(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& mods_folder,
                       ModInstallResult& result);
// One "Unable to rename <file>." per file that could not be moved into place; the file that
// stood there before is kept.
void finish_mod_install(const ModInstallResult& result, std::vector<std::string>& messages);
void cancel_mod_install(const ModInstallResult& result, std::vector<std::string>& messages);

} // namespace zarnikui
