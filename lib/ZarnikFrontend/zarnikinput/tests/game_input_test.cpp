#include "zarnikinput/game_input.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarnik::input {
namespace {

using zarnikinput::GameInput;

InputField key(int32_t scancode) { return {InputType::Keyboard, scancode}; }
InputField button(int32_t index) { return {InputType::ControllerDigital, index}; }
InputField axis(int32_t id) { return {InputType::ControllerAnalog, id}; }

TEST(GameInputTest, BindingTexts) {
    struct Case {
        InputField field;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {key(4), "\uFF21"},            // A
        {key(29), "\uFF3A"},           // Z
        {key(30), "\uFF11"},           // 1
        {key(39), "\uFF10"},           // 0
        {key(44), "\u243A"},           // Space
        {key(58), "\u2460"},           // F1
        {key(69), "\u246B"},           // F12
        {key(104), "F13"},
        {key(115), "F24"},
        {key(79), "\u23F5"},           // Right
        {key(82), "\u23F6"},           // Up
        {key(57), "\u242C"},           // Caps Lock
        {key(83), "\u2433"},           // Num Lock
        {key(225), "L\u2429"},
        {key(229), "R\u2429"},
        {key(100), "UNKNOWN"},
        {key(-1), "UNKNOWN"},
        {button(0), "\u21A7"},
        {button(6), "\u21FB"},
        {button(20), "\u21E7"},
        {button(21), "UNKNOWN"},
        {button(-1), "UNKNOWN"},
        {axis(-2), "\u21BE"},
        {axis(2), "\u21C2"},
        {axis(6), "\u2197"},
        {axis(-6), "\u21DD"},
        {axis(7), "UNKNOWN"},
        {axis(0), "UNKNOWN"},
        {{InputType(2), 5}, "UNKNOWN"},
        {{InputType(9), 0}, "UNKNOWN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.field.to_string(), c.text) << "type " << uint32_t(c.field.input_type) << ", id " << c.field.input_id;
    }
}

TEST(GameInputTest, TheKeyTableHasItsEightyTwoKeys) {
    int known = 0;
    for (int32_t scancode = 0; scancode < 512; scancode++) {
        known += key(scancode).to_string() != "UNKNOWN";
    }
    EXPECT_EQ(known, 82);
}

TEST(GameInputTest, DefaultsAndKeys) {
    struct Case {
        GameInput input;
        const char* key;
        std::vector<InputField> keyboard;
        std::vector<InputField> controller;
    };
    const Case cases[] = {
        {GameInput::Y_AXIS_POS, "Y_AXIS_POS", {key(26)}, {axis(-2)}},
        {GameInput::X_AXIS_NEG, "X_AXIS_NEG", {key(4)}, {axis(-1)}},
        {GameInput::B, "B", {key(225)}, {button(2)}},
        {GameInput::Z, "Z", {key(20)}, {axis(5)}},
        {GameInput::START, "START", {key(40)}, {button(6)}},
        {GameInput::C_UP, "C_UP", {key(82)}, {axis(-4), button(8)}},
        {GameInput::C_RIGHT, "C_RIGHT", {key(79)}, {axis(3), button(1)}},
        {GameInput::DPAD_RIGHT, "DPAD_RIGHT", {key(15)}, {button(14)}},
        {GameInput::TOGGLE_MENU, "TOGGLE_MENU", {key(41)}, {button(4)}},
        {GameInput::ACCEPT_MENU, "ACCEPT_MENU", {key(40)}, {button(0)}},
        {GameInput::BACK_MENU, "BACK_MENU", {key(106)}, {button(2)}},
        {GameInput::APPLY_MENU, "APPLY_MENU", {key(9)}, {button(3), button(6)}},
        {GameInput::TAB_LEFT_MENU, "TAB_LEFT_MENU", {key(107)}, {button(9)}},
        {GameInput::TAB_RIGHT_MENU, "TAB_RIGHT_MENU", {key(108)}, {button(10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(get_game_input_key(c.input), c.key);
        EXPECT_EQ(get_default_mapping(InputDevice::Keyboard, c.input), c.keyboard);
        EXPECT_EQ(get_default_mapping(InputDevice::Controller, c.input), c.controller);
    }
    int two_defaults = 0;
    for (int32_t i = 0; i < zarnikinput::game_input_count; i++) {
        EXPECT_EQ(get_default_mapping(InputDevice::Keyboard, GameInput(i)).size(), 1u);
        two_defaults += get_default_mapping(InputDevice::Controller, GameInput(i)).size() == 2;
    }
    EXPECT_EQ(two_defaults, 5);
    EXPECT_TRUE(get_default_mapping(no_input_device, GameInput::A).empty());
    EXPECT_TRUE(get_default_mapping(InputDevice::Keyboard, GameInput(24)).empty());
    EXPECT_THROW(get_game_input_key(GameInput(24)), std::out_of_range);
    EXPECT_THROW(get_game_input_key(GameInput(-1)), std::out_of_range);
}

} // namespace
} // namespace zarnik::input
