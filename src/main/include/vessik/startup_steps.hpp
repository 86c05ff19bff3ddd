#pragma once
// Start-up steps that touch the user's files and folders. Each reports its own failure (one
// line, or a message box where the user must act) and lets start-up go on; none throws.
#include <filesystem>

namespace vessik {

// Adds the mappings of SDL's controller database file to SDL's game-controller database. The
// file is read only when it is a regular file of reasonable size; on any failure prints
// "Failed to load controller mappings: <reason>" to standard error and answers false.
bool load_controller_mappings(const std::filesystem::path& path);

// The data folder outside simulation mode, after a pending data move has been carried out: the
// folder the portable marker selects. A marker whose presence cannot be tested is reported and
// the user's data folder taken; when no user data folder can be found at all (no
// XDG_DATA_HOME, no HOME and no home in the user database) the working folder is taken, with a
// message.
std::filesystem::path choose_data_folder();

// Creates the data folder with its parents before anything is stored in it; false, with the
// folder and the system's reason on standard error, when that fails.
bool prepare_data_folder(const std::filesystem::path& folder);

} // namespace vessik
