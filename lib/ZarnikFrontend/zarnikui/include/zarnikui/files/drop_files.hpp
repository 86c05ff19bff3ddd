#pragma once
// Files dropped on the window are installed as mods: the settings modal opens on its mods tab, a
// wait prompt shows while the installer stages the files, and then the errors are listed, the
// user is asked before installed mods are replaced, or the mods are installed at once and the
// mod menu refreshed. Nothing of a drop is installed when any file of it is refused. A drop after
// a game has been started is ignored. Runs on the main thread; the prompts' answers run later
// on the presentation thread.
#include <filesystem>
#include <string>
#include <vector>

#include "zarnik/mods/mod_version.hpp"

namespace zarnikui {

void drop_files(const std::vector<std::filesystem::path>& paths);

// One staged mod that replaces an installed one; the line the overwrite prompt shows for it.
struct OverwriteRecord {
    std::string old_name;
    std::string new_name;
    std::string old_id;
    std::string new_id;
    zarnik::Version old_version;
    zarnik::Version new_version;
};
std::string overwrite_line(const OverwriteRecord& record);

// The mods folder the drop installs into (empty: the runtime's; tests set their own).
void set_drop_mods_folder_for_tests(const std::filesystem::path& folder);

} // namespace zarnikui
