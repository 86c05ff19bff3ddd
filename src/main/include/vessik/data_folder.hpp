#pragma once
// Where the user's data lives, and switching between the user's data folder ("App Data") and
// the executable's folder ("Portable"). The switch takes effect at the next start, which copies
// the data over; the old folder is never emptied.
//
// Both marker files are named relative to the working folder, which start-up makes the
// executable's folder before anything here runs:
//   "portable.txt"  present: portable mode (only its presence counts)
//   "data_move.txt" present: a move is pending; holds the previous data folder's path
#include <filesystem>

namespace vessik {

// The program's identifier: the name of its folder in the user's data folder. Start-up hands it
// to zarnikui::programconfig::set_program_id before the data folder is chosen.
inline constexpr const char* program_id = "VessikZarniked";

inline constexpr const char* portable_marker_name = "portable.txt";
inline constexpr const char* data_move_marker_name = "data_move.txt";
inline constexpr const char* portable_marker_text =
    "Settings and saves are stored in this folder. Delete this file to store them in the user's app data folder.\n";

bool portable_mode_enabled();
// Switches the mode for the next start and records (or cancels) the data move. False when a
// marker file could not be written or removed, or its presence could not be tested; never
// throws.
bool set_portable_mode(bool portable);
// Whether both paths name the same folder (by file identity, else by normalised path).
bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b);
// At start-up, before the data folder is chosen: copies the data of a pending move into the
// folder the mode now selects. Reports copy failures in one message box.
void apply_pending_data_move();
// The data folder joined with "saves".
std::filesystem::path saves_folder();

} // namespace vessik
