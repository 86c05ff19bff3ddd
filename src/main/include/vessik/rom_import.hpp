#pragma once
// The automatic ROM import at start-up, when no valid ROM is stored: candidates from the command
// line first, then ".z64", ".n64" and ".v64" files (case-sensitive) in the working folder, its
// parent, and the parent of the folder named by APPIMAGE. The first candidate that imports ends
// the search; the others are passed over silently.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vessik {

// Arguments after the program name that do not begin with "-"; the argument after
// "--input-script" is the script, never a candidate. Relative paths count from `launch_folder`,
// the working folder the program was started in (start-up moves to the executable's folder).
std::vector<std::filesystem::path> rom_candidates_from_arguments(const std::vector<std::string>& arguments,
                                                                 const std::filesystem::path& launch_folder = {});
// The folder's entries in listing order whose extension is exactly ".z64", ".n64" or ".v64".
// A folder that cannot be read (or stops being readable) gives what was listed so far.
std::vector<std::filesystem::path> rom_candidates_in_folder(const std::filesystem::path& folder);
// The folders searched, in order; `appimage` may be empty.
std::vector<std::filesystem::path> rom_search_folders(const std::filesystem::path& working_folder,
                                                      const std::string& appimage);

// The message for a correct ROM that could not be stored: it names the data folder and the
// system's reason.
std::string rom_store_failed_text(const std::filesystem::path& rom, const std::filesystem::path& data_folder,
                                  std::error_code reason);

// Tries every candidate; prints "Imported ROM from <path>" for the one that imports. A correct
// ROM that cannot be stored ends the search with that message in a message box.
bool auto_import_rom(const std::string& game_id, const std::vector<std::string>& arguments,
                     const std::filesystem::path& launch_folder = {});

} // namespace vessik
