// The binding table and its stored form under "bindings" of the players document.
#include "vessik/input/bindings.hpp"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keyboard.h>

#include <cstdio>
#include <exception>

#include <nlohmann/json.hpp>

#include "vessik/data_store.hpp"

using nlohmann::json;

namespace vessik::input {

namespace {

struct Tables {
    std::mutex mutex;
    BindingTable live{};
    BindingTable backup{};
};

Tables& tables() {
    static Tables* t = new Tables();
    return *t;
}

constexpr const char* action_keys[action_count] = {
    "gas", "brake", "steering", "shift_up", "shift_down", "reverse", "abort",
    "view", "horn", "wings", "fire", "drop_weapon", "look_back",
};
constexpr const char* device_keys[2] = {"controller", "keyboard"};
constexpr const char* stick_names[3] = {"left", "right", "dpad"};

constexpr Binding button(uint32_t v) { return {BindingKind::button, v}; }
constexpr Binding axis(uint32_t v) { return {BindingKind::axis_positive, v}; }
constexpr Binding key(uint32_t v) { return {BindingKind::key, v}; }

// [action][device]; steering's keyboard slot 1 is the right key.
constexpr Binding defaults[action_count][2] = {
    {axis(5), key(82)},   {axis(4), key(81)},   {{BindingKind::stick, 0}, key(80)}, {button(10), key(8)},
    {button(9), key(20)}, {button(2), key(21)}, {button(1), key(9)},                {button(3), key(6)},
    {button(7), key(11)}, {button(0), key(44)}, {button(8), key(224)},              {button(12), key(10)},
    {button(13), key(5)},
};

// A stored stick covers the horizontal axis or the d-pad buttons it reads.
bool covers(const Binding& stored, const Binding& target) {
    if (stored == target) return true;
    if (stored.kind != BindingKind::stick) return false;
    bool is_axis = target.kind == BindingKind::axis_positive || target.kind == BindingKind::axis_negative;
    switch (stored.value) {
    case 0: return is_axis && target.value == SDL_CONTROLLER_AXIS_LEFTX;
    case 1: return is_axis && target.value == SDL_CONTROLLER_AXIS_RIGHTX;
    case 2: return target.kind == BindingKind::button && target.value >= 11 && target.value <= 14;
    default: return false;
    }
}

// The stored bindings of an action: its array, or the single value as one element.
json as_array(const json& member) { return member.is_array() ? member : json::array({member}); }

void load_device(const json& device, ActionBindings& set) {
    for (int a = 0; a < action_count; a++) {
        if (device.is_object() && device.contains(action_keys[a])) {
            json list = as_array(device[action_keys[a]]);
            std::array<Binding, 2> slots{};
            bool ok = true;
            for (std::size_t i = 0; i < 2 && i < list.size() && ok; i++) ok = parse_binding(list[i], slots[i]);
            if (ok) set[a] = slots;
            continue;
        }
        // A default that the file already gives to another action is dropped.
        for (int s = 0; s < 2; s++) {
            for (int b = 0; b < action_count && set[a][s].kind != BindingKind::none; b++) {
                if (b == a || !device.is_object() || !device.contains(action_keys[b])) continue;
                for (const json& element : as_array(device[action_keys[b]])) {
                    Binding stored;
                    if (parse_binding(element, stored) && set[a][s].kind != BindingKind::none &&
                        covers(stored, set[a][s])) {
                        set[a][s] = {};
                    }
                }
            }
        }
    }
}

} // namespace

std::mutex& bindings_mutex() { return tables().mutex; }
const char* action_key(Action action) { return action_keys[std::size_t(action)]; }

ActionBindings default_bindings(uint8_t device) {
    ActionBindings set{};
    for (int a = 0; a < action_count; a++) set[a][0] = defaults[a][device];
    if (device == device_keyboard) set[std::size_t(Action::steering)][1] = key(79);
    return set;
}

bool parse_binding(const json& value, Binding& out) {
    out = {};
    if (value.is_null()) return true;
    if (!value.is_object()) return false;
    if (value.contains("button")) {
        SDL_GameControllerButton b =
            SDL_GameControllerGetButtonFromString(value["button"].get_ref<const std::string&>().c_str());
        if (b == SDL_CONTROLLER_BUTTON_INVALID) return false;
        out = {BindingKind::button, uint32_t(b)};
    } else if (value.contains("axis")) {
        const std::string& text = value["axis"].get_ref<const std::string&>();
        if (text.size() < 2) return false;
        SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(text.c_str() + 1);
        if (a == SDL_CONTROLLER_AXIS_INVALID) return false;
        out = {text[0] == '+' ? BindingKind::axis_positive : BindingKind::axis_negative, uint32_t(a)};
    } else if (value.contains("key")) {
        SDL_Scancode s = SDL_GetScancodeFromName(value["key"].get_ref<const std::string&>().c_str());
        if (s == SDL_SCANCODE_UNKNOWN) return false;
        out = {BindingKind::key, uint32_t(s)};
    } else if (value.contains("stick")) {
        const std::string& text = value["stick"].get_ref<const std::string&>();
        for (uint32_t i = 0; i < 3; i++) {
            if (text == stick_names[i]) {
                out = {BindingKind::stick, i};
                return true;
            }
        }
        return false;
    }
    return true;
}

json binding_to_json(const Binding& binding) {
    auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    switch (binding.kind) {
    case BindingKind::button:
        return {{"button", text(SDL_GameControllerGetStringForButton(SDL_GameControllerButton(binding.value)))}};
    case BindingKind::axis_positive:
    case BindingKind::axis_negative:
        return {{"axis", (binding.kind == BindingKind::axis_positive ? "+" : "-") +
                             text(SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(binding.value)))}};
    case BindingKind::key:
        return {{"key", text(SDL_GetScancodeName(SDL_Scancode(binding.value)))}};
    case BindingKind::stick:
        return {{"stick", stick_names[std::min<uint32_t>(binding.value, 2)]}};
    default:
        return nullptr;
    }
}

void load_bindings() {
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    for (PortBindings& port : t.live) {
        port = {default_bindings(device_controller), default_bindings(device_keyboard)};
    }
    try {
        std::string text = data_store_get(data_store_players, "bindings");
        if (text.empty()) return;
        json root = json::parse(text, nullptr, true, false);
        const json& players = root.at("players");
        for (std::size_t p = 0; p < 4 && p < players.size(); p++) {
            for (int d = 0; d < 2; d++) {
                const json& player = players.at(p);  // a type error when "players" is no array
                if (!player.is_object() || !player.contains(device_keys[d])) continue;
                load_device(player[device_keys[d]], t.live[p][d]);
            }
        }
    } catch (const std::exception& error) {
        std::printf("[Controls] Couldn't read the bindings: %s\n", error.what());
        std::fflush(stdout);
    }
}

void save_bindings() {
    json players = json::array();
    {
        std::lock_guard lock(tables().mutex);
        for (const PortBindings& port : tables().live) {
            json player = json::object();
            for (int d = 0; d < 2; d++) {
                json device = json::object();
                for (int a = 0; a < action_count; a++) {
                    const auto& slots = port[d][a];
                    device[action_keys[a]] = slots[1].kind != BindingKind::none
                                                 ? json::array({binding_to_json(slots[0]), binding_to_json(slots[1])})
                                                 : binding_to_json(slots[0]);
                }
                player[device_keys[d]] = std::move(device);
            }
            players.push_back(std::move(player));
        }
    }
    json root = {{"players", std::move(players)}};
    data_store_set(data_store_players, "bindings", root.dump(-1, ' ', false, json::error_handler_t::replace));
}

void snapshot_bindings() {
    std::lock_guard lock(tables().mutex);
    tables().backup = tables().live;
}

void restore_bindings() {
    std::lock_guard lock(tables().mutex);
    tables().live = tables().backup;
}

void reset_bindings(uint32_t port, uint8_t device) {
    if (port > 3) return;
    std::lock_guard lock(tables().mutex);
    tables().live[port][device] = default_bindings(device);
}

Binding get_binding(uint32_t port, uint8_t device, uint8_t action, uint32_t slot) {
    if (port > 3 || slot > 1) return {};
    std::lock_guard lock(tables().mutex);
    return tables().live[port][device][action][slot];
}

PortBindings copy_port_bindings(uint32_t port) {
    if (port > 3) return {};
    std::lock_guard lock(tables().mutex);
    return tables().live[port];
}

void store_captured_binding(uint32_t port, uint8_t action, uint32_t slot, Binding candidate) {
    if (port > 3 || action >= action_count || slot > 1) return;
    std::lock_guard lock(tables().mutex);
    ActionBindings& row = tables().live[port][candidate.kind == BindingKind::key ? device_keyboard : device_controller];
    Binding old = row[action][slot];
    for (int a = 0; a < action_count; a++) {
        for (uint32_t s = 0; s < 2; s++) {
            if ((a != action || s != slot) && row[a][s] == candidate) row[a][s] = old;
        }
    }
    row[action][slot] = candidate;
    if (candidate.kind != BindingKind::stick) return;
    for (auto& slots : row) {
        for (Binding& b : slots) {
            if (b == candidate) continue;
            bool is_axis = b.kind == BindingKind::axis_positive || b.kind == BindingKind::axis_negative;
            bool same_control = (candidate.value == 2 && b.kind == BindingKind::button && b.value >= 11 && b.value <= 14) ||
                                (candidate.value == 1 && is_axis && b.value == SDL_CONTROLLER_AXIS_RIGHTX) ||
                                (candidate.value == 0 && is_axis && b.value == SDL_CONTROLLER_AXIS_LEFTX);
            if (same_control) b = {};
        }
    }
}

void clear_binding_slot(uint32_t port, uint8_t device, uint8_t action, uint32_t slot) {
    std::lock_guard lock(tables().mutex);
    tables().live[port][device][action][slot] = {};
}

void reset_bindings_for_tests() {
    std::lock_guard lock(tables().mutex);
    tables().live = {};
    tables().backup = {};
}

} // namespace vessik::input
