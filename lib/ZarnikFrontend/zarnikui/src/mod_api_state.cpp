#include "zarnikui/mod_api_state.hpp"

#include <mutex>

namespace zarnikui {

namespace {
struct ModApiState {
    std::mutex mutex;
    // Per-run flags of the mod API: whether mods have asked for the UI, registered a menu, or
    // changed the theme. The exports that set them come with the mod UI.
    bool ui_requested = false;
    bool menu_registered = false;
    bool theme_changed = false;
    std::string game_mod_id;
};
ModApiState& state() {
    static ModApiState instance;
    return instance;
}
} // namespace

void reset_mod_api_flags() {
    std::lock_guard lock(state().mutex);
    state().ui_requested = false;
    state().menu_registered = false;
    state().theme_changed = false;
}

void update_game_mod_id(const std::string& id) {
    std::lock_guard lock(state().mutex);
    state().game_mod_id = id;
}

std::string game_mod_id() {
    std::lock_guard lock(state().mutex);
    return state().game_mod_id;
}

} // namespace zarnikui
