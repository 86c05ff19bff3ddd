#include "zarnikinput/game_input.hpp"

#include <array>
#include <stdexcept>
#include <unordered_map>

namespace zarnik::input {

namespace {

using zarnikinput::GameInput;
using zarnikinput::game_input_count;

constexpr std::array<std::string_view, game_input_count> game_input_keys = {
    "Y_AXIS_POS", "Y_AXIS_NEG", "X_AXIS_NEG", "X_AXIS_POS", "A",           "B",
    "Z",          "L",          "R",          "START",      "C_UP",        "C_DOWN",
    "C_LEFT",     "C_RIGHT",    "DPAD_UP",    "DPAD_DOWN",  "DPAD_LEFT",   "DPAD_RIGHT",
    "TOGGLE_MENU", "ACCEPT_MENU", "BACK_MENU", "APPLY_MENU", "TAB_LEFT_MENU", "TAB_RIGHT_MENU",
};

constexpr InputField key(int32_t scancode) { return {InputType::Keyboard, scancode}; }
constexpr InputField button(int32_t index) { return {InputType::ControllerDigital, index}; }
constexpr InputField axis(int32_t signed_axis) { return {InputType::ControllerAnalog, signed_axis}; }

// Indexed by game input.
const std::array<std::vector<InputField>, game_input_count> keyboard_defaults = {{
    {key(26)},   // Y_AXIS_POS: W
    {key(22)},   // Y_AXIS_NEG: S
    {key(4)},    // X_AXIS_NEG: A
    {key(7)},    // X_AXIS_POS: D
    {key(44)},   // A: Space
    {key(225)},  // B: Left Shift
    {key(20)},   // Z: Q
    {key(8)},    // L: E
    {key(21)},   // R: R
    {key(40)},   // START: Return
    {key(82)},   // C_UP: Up
    {key(81)},   // C_DOWN: Down
    {key(80)},   // C_LEFT: Left
    {key(79)},   // C_RIGHT: Right
    {key(12)},   // DPAD_UP: I
    {key(14)},   // DPAD_DOWN: K
    {key(13)},   // DPAD_LEFT: J
    {key(15)},   // DPAD_RIGHT: L
    {key(41)},   // TOGGLE_MENU: Escape
    {key(40)},   // ACCEPT_MENU: Return
    {key(106)},  // BACK_MENU: F15
    {key(9)},    // APPLY_MENU: F
    {key(107)},  // TAB_LEFT_MENU: F16
    {key(108)},  // TAB_RIGHT_MENU: F17
}};

const std::array<std::vector<InputField>, game_input_count> controller_defaults = {{
    {axis(-2)},              // Y_AXIS_POS: left stick up
    {axis(2)},               // Y_AXIS_NEG: left stick down
    {axis(-1)},              // X_AXIS_NEG: left stick left
    {axis(1)},               // X_AXIS_POS: left stick right
    {button(0)},             // A: A
    {button(2)},             // B: X
    {axis(5)},               // Z: left trigger
    {button(9)},             // L: left shoulder
    {axis(6)},               // R: right trigger
    {button(6)},             // START: Start
    {axis(-4), button(8)},   // C_UP: right stick up, right stick press
    {axis(4), button(10)},   // C_DOWN: right stick down, right shoulder
    {axis(-3), button(3)},   // C_LEFT: right stick left, Y
    {axis(3), button(1)},    // C_RIGHT: right stick right, B
    {button(11)},            // DPAD_UP
    {button(12)},            // DPAD_DOWN
    {button(13)},            // DPAD_LEFT
    {button(14)},            // DPAD_RIGHT
    {button(4)},             // TOGGLE_MENU: Back
    {button(0)},             // ACCEPT_MENU: A
    {button(2)},             // BACK_MENU: X
    {button(3), button(6)},  // APPLY_MENU: Y, Start
    {button(9)},             // TAB_LEFT_MENU: left shoulder
    {button(10)},            // TAB_RIGHT_MENU: right shoulder
}};

std::string utf8(char32_t code_point) {
    std::string text;
    if (code_point < 0x80) {
        text += char(code_point);
    } else if (code_point < 0x800) {
        text += char(0xC0 | (code_point >> 6));
        text += char(0x80 | (code_point & 0x3F));
    } else {
        text += char(0xE0 | (code_point >> 12));
        text += char(0x80 | ((code_point >> 6) & 0x3F));
        text += char(0x80 | (code_point & 0x3F));
    }
    return text;
}

const std::unordered_map<int32_t, std::string>& key_glyphs() {
    static const std::unordered_map<int32_t, std::string> glyphs = [] {
        std::unordered_map<int32_t, std::string> map;
        for (int32_t i = 0; i < 26; i++) map[4 + i] = utf8(U'\uFF21' + i);   // A to Z, fullwidth
        for (int32_t i = 0; i < 9; i++) map[30 + i] = utf8(U'\uFF11' + i);   // 1 to 9
        map[39] = utf8(U'\uFF10');                                           // 0
        for (int32_t i = 0; i < 12; i++) map[58 + i] = utf8(U'\u2460' + i);  // F1 to F12
        for (int32_t i = 0; i < 12; i++) map[104 + i] = "F" + std::to_string(13 + i);
        const std::pair<int32_t, char32_t> single[] = {
            {79, U'\u23F5'}, {80, U'\u23F4'}, {81, U'\u23F7'}, {82, U'\u23F6'},  // arrows
            {40, U'\u242E'}, {41, U'\u242F'}, {42, U'\u242D'}, {43, U'\u242B'}, {44, U'\u243A'},
            {57, U'\u242C'},                                                      // Caps Lock
            {70, U'\u2430'}, {71, U'\u2431'}, {72, U'\u2432'},
            {73, U'\u2434'}, {74, U'\u2435'}, {75, U'\u2436'}, {76, U'\u2437'}, {77, U'\u2438'}, {78, U'\u2439'},
            {83, U'\u2433'},                                                      // Num Lock
        };
        for (auto [scancode, glyph] : single) map[scancode] = utf8(glyph);
        map[225] = "L" + utf8(U'\u2429');
        map[229] = "R" + utf8(U'\u2429');
        return map;
    }();
    return glyphs;
}

// By SDL game-controller button index.
constexpr std::array<char32_t, 21> button_glyphs = {
    U'\u21A7', U'\u21A6', U'\u21A4', U'\u21A5', U'\u21FA', U'\u21F9', U'\u21FB',  // A B X Y Back Guide Start
    U'\u21BA', U'\u21BB', U'\u2198', U'\u2199',                                   // stick presses, shoulders
    U'\u219F', U'\u21A1', U'\u219E', U'\u21A0',                                   // d-pad up down left right
    U'\u21E5', U'\u2276', U'\u2277', U'\u2278', U'\u2279', U'\u21E7',            // misc, paddles, touchpad
};

// By axis (input_id magnitude 1 to 6): positive and negative direction.
constexpr std::array<std::pair<char32_t, char32_t>, 6> axis_glyphs = {{
    {U'\u21C0', U'\u21BC'},  // left stick X
    {U'\u21C2', U'\u21BE'},  // left stick Y
    {U'\u21C1', U'\u21BD'},  // right stick X
    {U'\u21C3', U'\u21BF'},  // right stick Y
    {U'\u2196', U'\u21DC'},  // left trigger
    {U'\u2197', U'\u21DD'},  // right trigger
}};

const std::vector<InputField> no_defaults;

} // namespace

std::string InputField::to_string() const {
    switch (input_type) {
    case InputType::None:
        return {};
    case InputType::Keyboard: {
        auto found = key_glyphs().find(input_id);
        return found != key_glyphs().end() ? found->second : "UNKNOWN";
    }
    case InputType::ControllerDigital:
        if (input_id >= 0 && input_id < int32_t(button_glyphs.size())) return utf8(button_glyphs[input_id]);
        return "UNKNOWN";
    case InputType::ControllerAnalog:
        if (input_id >= 1 && input_id <= 6) return utf8(axis_glyphs[input_id - 1].first);
        if (input_id <= -1 && input_id >= -6) return utf8(axis_glyphs[-input_id - 1].second);
        return "UNKNOWN";
    }
    return "UNKNOWN";
}

std::string_view get_game_input_key(zarnikinput::GameInput input) {
    int32_t index = int32_t(input);
    if (index < 0 || index >= game_input_count) {
        throw std::out_of_range("game input " + std::to_string(index) + " is outside 0..23");
    }
    return game_input_keys[index];
}

const std::vector<InputField>& get_default_mapping(InputDevice device, zarnikinput::GameInput input) {
    int32_t index = int32_t(input);
    if (index < 0 || index >= game_input_count) return no_defaults;
    switch (device) {
    case InputDevice::Keyboard:
        return keyboard_defaults[index];
    case InputDevice::Controller:
        return controller_defaults[index];
    }
    return no_defaults;
}

} // namespace zarnik::input
