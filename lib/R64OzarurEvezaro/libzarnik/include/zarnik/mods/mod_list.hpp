#pragma once
// The mod list file "mods.json" in the data folder: the enabled mods, the mod order and the
// game mode chosen last. Written whole through "mods.json.temp", the previous file kept as
// "mods.json.bak"; read from the backup when the file itself cannot be read.
//
//   { "enabled_mods": [ids...], "latest_game_mode": "id", "mod_order": [ids...] }  (indent 4)
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

namespace zarnik::mods {

// True when the file or its backup parsed as JSON. Members of the wrong type are ignored: an
// array with any element that is not a string contributes nothing; a "latest_game_mode" of
// another type empties the game mode, a missing one leaves it as it was.
bool read_mod_list_config(const std::filesystem::path& path, std::string& game_mode,
                          std::unordered_set<std::string>& enabled_mods, std::vector<std::string>& mod_order);
// True when the new file is in place.
bool write_mod_list_config(const std::filesystem::path& path, const std::string& game_mode,
                           const std::unordered_set<std::string>& enabled_mods,
                           const std::vector<std::string>& mod_order);

} // namespace zarnik::mods
