#include "zarnik/mods/mod_context.hpp"

namespace zarnik::mods {

void ModContext::register_game_id(const std::string& mod_game_id) {
    game_ids_.try_emplace(mod_game_id, game_ids_.size());
}

std::optional<std::size_t> ModContext::game_id_number(const std::string& mod_game_id) const {
    auto it = game_ids_.find(mod_game_id);
    if (it == game_ids_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void ModContext::set_game_mode(const std::string& game_mode_id) { game_mode_ = game_mode_id; }
std::string ModContext::get_game_mode() const { return game_mode_; }

std::mutex& mod_context_mutex() {
    static std::mutex mutex;
    return mutex;
}

ModContext& mod_context() {
    static ModContext context;
    return context;
}

} // namespace zarnik::mods
