#pragma once
// The controllers and the keyboard the user switched off, stored under "controllers" of the
// players document: a switched-off device never joins a port and leaves the one it holds. The
// mutex is taken by the Controls page, each poll (a copy) and start-up; saving happens after it
// is released.
#include <string>
#include <vector>

namespace vessik::input {

struct DisabledController {
    std::string key;   // controller key: GUID hex, ":", serial
    std::string name;  // shown to the user only
};

// Once at start-up, before any poll; "[Input] Couldn't read the players' controllers: %s".
void load_player_controllers();
void save_player_controllers();
std::vector<DisabledController> get_disabled_controllers();
void set_controller_enabled(const std::string& key, const std::string& name, bool enabled);
bool is_keyboard_enabled();
void set_keyboard_enabled(bool enabled);
// One consistent copy of both, for the poll.
void copy_player_controllers(std::vector<DisabledController>& disabled, bool& keyboard_enabled);

// Back to the defaults (tests only).
void reset_player_controllers_for_tests();

} // namespace vessik::input
