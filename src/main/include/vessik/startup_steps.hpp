#pragma once
// Start-up steps that touch the user's files and folders. Each reports its own failure (one
// line, or a message box where the user must act) and lets start-up go on; none throws.
#include <filesystem>

namespace vessik {

// Adds the mappings of SDL's controller database file to SDL's game-controller database. The
// file is read only when it is a regular file of reasonable size; on any failure prints
// "Failed to load controller mappings: <reason>" to standard error and answers false.
bool load_controller_mappings(const std::filesystem::path& path);

} // namespace vessik
