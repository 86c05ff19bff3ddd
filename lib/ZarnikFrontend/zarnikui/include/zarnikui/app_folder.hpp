#pragma once
// Which folder holds the user's data: the working folder when "portable.txt" stands in it
// (start-up makes the executable's folder the working folder), otherwise the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share, with the home folder from HOME or else from the user
// database) joined with the program's identifier.
#include <filesystem>
#include <system_error>

namespace zarnikui {

// Empty when no user data folder can be found (no XDG_DATA_HOME, no HOME, and no home in the
// user database); the folder is not created here. Throws std::runtime_error when the program
// identifier is not set, and std::filesystem::filesystem_error when the marker's presence
// cannot be tested.
std::filesystem::path get_app_folder_path();
// The same without the file system error: a marker whose presence cannot be tested is reported
// in `marker_error`, and the user's data folder is chosen.
std::filesystem::path get_app_folder_path(std::error_code& marker_error);

// "assets" joined with the name, relative to the working folder (start-up makes the program's
// own folder the working folder): the UI's style sheets, documents and fonts lie there.
std::filesystem::path get_asset_path(const std::filesystem::path& name);

} // namespace zarnikui
