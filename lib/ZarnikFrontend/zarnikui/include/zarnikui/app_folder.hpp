#pragma once
// Which folder holds the user's data: the working folder when "portable.txt" stands in it
// (start-up makes the executable's folder the working folder), otherwise the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share) joined with the program's identifier.
#include <filesystem>

namespace zarnikui {

// Empty when neither $XDG_DATA_HOME nor $HOME gives a folder. Throws std::runtime_error when
// the program identifier is not set, and std::filesystem::filesystem_error when the marker's
// status cannot be read for a reason other than its absence.
std::filesystem::path get_app_folder_path();

} // namespace zarnikui
