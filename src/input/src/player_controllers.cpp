// The switched-off controllers and the keyboard flag under "controllers" of the players document.
#include "vessik/input/player_controllers.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>

#include <nlohmann/json.hpp>

#include "vessik/data_store.hpp"
#include "vessik/input/ports.hpp"

using nlohmann::json;

namespace vessik::input {

namespace {

struct PlayerControllers {
    std::mutex mutex;
    std::vector<DisabledController> disabled;
    bool keyboard_enabled = true;
};

PlayerControllers& store() {
    static PlayerControllers* s = new PlayerControllers();
    return *s;
}

} // namespace

void load_player_controllers() {
    PlayerControllers& s = store();
    bool rewrite = false;
    try {
        std::string text = data_store_get(data_store_players, "controllers");
        if (text.empty()) return;
        json value = json::parse(text);
        std::lock_guard lock(s.mutex);
        if (value.is_object() && value.contains("players")) {
            // The older form: only the keyboard flag is kept, and the value is rewritten.
            json keyboard = value.value("keyboard", json(1));
            s.keyboard_enabled = keyboard.is_boolean() ? keyboard.get<bool>() : keyboard.get<double>() != 0.0;
            rewrite = true;
        } else {
            for (const json& element : value.value("disabled", json::array())) {
                s.disabled.push_back({element.value("key", std::string()), element.value("name", std::string())});
            }
            s.keyboard_enabled = value.value("keyboard", json::object()).value("enabled", true);
        }
    } catch (const std::exception& error) {
        std::printf("[Input] Couldn't read the players' controllers: %s\n", error.what());
        std::fflush(stdout);
    }
    if (rewrite) save_player_controllers();
}

void save_player_controllers() {
    json value;
    {
        std::lock_guard lock(store().mutex);
        json disabled = json::array();
        for (const DisabledController& entry : store().disabled) {
            disabled.push_back({{"key", entry.key}, {"name", entry.name}});
        }
        value = {{"disabled", std::move(disabled)}, {"keyboard", {{"enabled", store().keyboard_enabled}}}};
    }
    data_store_set(data_store_players, "controllers", value.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::vector<DisabledController> get_disabled_controllers() {
    std::lock_guard lock(store().mutex);
    return store().disabled;
}

void set_controller_enabled(const std::string& key, const std::string& name, bool enabled) {
    {
        std::lock_guard lock(store().mutex);
        auto& list = store().disabled;
        auto found = std::find_if(list.begin(), list.end(), [&](const DisabledController& e) { return e.key == key; });
        if (enabled && found != list.end()) list.erase(found);
        if (!enabled && found == list.end()) list.push_back({key, name});
    }
    save_player_controllers();
}

bool is_keyboard_enabled() {
    std::lock_guard lock(store().mutex);
    return store().keyboard_enabled;
}

void set_keyboard_enabled(bool enabled) {
    {
        std::lock_guard lock(store().mutex);
        store().keyboard_enabled = enabled;
    }
    if (!enabled) release_keyboard_port();
    save_player_controllers();
}

void copy_player_controllers(std::vector<DisabledController>& disabled, bool& keyboard_enabled) {
    std::lock_guard lock(store().mutex);
    disabled = store().disabled;
    keyboard_enabled = store().keyboard_enabled;
}

void reset_player_controllers_for_tests() {
    std::lock_guard lock(store().mutex);
    store().disabled.clear();
    store().keyboard_enabled = true;
}

} // namespace vessik::input
