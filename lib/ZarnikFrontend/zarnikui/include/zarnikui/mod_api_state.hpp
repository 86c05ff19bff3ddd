#pragma once
// The mod API's small process-wide state.
#include <string>

namespace zarnikui {

// Clears the mod API's per-run flags; the runtime calls it before it prepares the mods folders.
void reset_mod_api_flags();

// The id of the mod that stands for the running game.
void update_game_mod_id(const std::string& id);
std::string game_mod_id();

} // namespace zarnikui
