#include "zarnikui/core/menu_keys.hpp"

#include <SDL2/SDL_keycode.h>

#include <array>

#include "uiengine/input.hpp"

namespace zarnikui {

namespace {

using zarnikinput::GameInput;
using namespace uiengine::Input;

constexpr std::array<MenuKey, 6> table{{
    {KI_RETURN, MenuAction::Accept, GameInput::ACCEPT_MENU, SDLK_RETURN},
    {KI_F, MenuAction::Apply, GameInput::APPLY_MENU, SDLK_f},
    {KI_F15, MenuAction::Back, GameInput::BACK_MENU, SDLK_F15},
    {KI_ESCAPE, MenuAction::Toggle, GameInput::TOGGLE_MENU, SDLK_ESCAPE},
    {KI_F16, MenuAction::TabLeft, GameInput::TAB_LEFT_MENU, SDLK_F16},
    {KI_F17, MenuAction::TabRight, GameInput::TAB_RIGHT_MENU, SDLK_F17},
}};

} // namespace

std::span<const MenuKey> menu_key_table() { return table; }

MenuAction get_menu_action_for_key(uint8_t key) {
    for (const MenuKey& row : table) {
        if (row.key == key) {
            return row.action;
        }
    }
    return MenuAction::None;
}

GameInput get_menu_action_input(MenuAction action) {
    for (const MenuKey& row : table) {
        if (row.action == action) {
            return row.input;
        }
    }
    return GameInput::COUNT;
}

bool is_internal_menu_scancode(int32_t scancode) {
    return scancode >= SDL_SCANCODE_F15 && scancode <= SDL_SCANCODE_F17;
}

} // namespace zarnikui
