#pragma once
// The six menu actions and the keys that carry them. Inside the UI engine every action is a
// key (return accepts, escape toggles the menu, F15 to F17 carry the controller's back and tab
// buttons); the element event dispatch turns those keys into MenuAction events, the frame
// turns bound controller buttons into those keys, and the modal footer shows the bindings of
// each action's game input. The table is fixed; any thread may read it.
#include <cstdint>
#include <span>

#include "zarnikinput/game_input.hpp"

namespace zarnikui {

enum class MenuAction : int32_t { None = 0, Accept = 1, Apply = 2, Back = 3, Toggle = 4, TabLeft = 5, TabRight = 6 };

struct MenuKey {
    uint8_t key;               // the UI engine's key identifier
    MenuAction action;
    zarnikinput::GameInput input;  // whose controller bindings trigger the action
    int32_t sdl_keycode;       // the key the frame sends for a bound controller button
};

// The rows in table order (accept, apply, back, toggle, tab left, tab right).
std::span<const MenuKey> menu_key_table();
// None for a key that carries no action.
MenuAction get_menu_action_for_key(uint8_t key);
// The action's game input; COUNT (24) for None or an unknown action.
zarnikinput::GameInput get_menu_action_input(MenuAction action);
// F15, F16 and F17 (scancodes 106 to 108) only reach the UI from controller buttons; the modal
// footer leaves keyboard bindings on them out of its prompts.
bool is_internal_menu_scancode(int32_t scancode);

} // namespace zarnikui
