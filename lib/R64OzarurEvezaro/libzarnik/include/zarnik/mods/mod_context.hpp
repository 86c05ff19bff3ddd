#pragma once
// The mod context as far as the runtime's start-up needs it: the mod game ids of the registered
// games and the chosen game mode. Every call is made under `mod_context_mutex`, which is taken
// after the current-game mutex, never before it.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zarnik::mods {

class ModContext {
public:
    // Numbers mod game ids in registration order; an id already present keeps its number.
    void register_game_id(const std::string& mod_game_id);
    std::optional<std::size_t> game_id_number(const std::string& mod_game_id) const;

    void set_game_mode(const std::string& game_mode_id);
    std::string get_game_mode() const;

private:
    std::unordered_map<std::string, std::size_t> game_ids_;
    std::string game_mode_;
};

std::mutex& mod_context_mutex();
ModContext& mod_context();

} // namespace zarnik::mods
