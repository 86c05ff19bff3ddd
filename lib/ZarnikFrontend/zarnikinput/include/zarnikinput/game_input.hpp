#pragma once
// The vocabulary of the menu-input profiles: the 24 game inputs with their keys in
// "controls.json", one binding of a device input, the default bindings per device, and the text
// that shows a binding in the UI's button prompts (code points of the prompt font).
//
// The tables are built once, on first use, and never change; any thread may read them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarnikinput {

// Values 0 to 17 are the N64 controller's stick directions and buttons; 18 to 23 drive the
// program's own menus. The enumerators carry the keys of the profiles file.
enum class GameInput : int32_t {
    Y_AXIS_POS,
    Y_AXIS_NEG,
    X_AXIS_NEG,
    X_AXIS_POS,
    A,
    B,
    Z,
    L,
    R,
    START,
    C_UP,
    C_DOWN,
    C_LEFT,
    C_RIGHT,
    DPAD_UP,
    DPAD_DOWN,
    DPAD_LEFT,
    DPAD_RIGHT,
    TOGGLE_MENU,
    ACCEPT_MENU,
    BACK_MENU,
    APPLY_MENU,
    TAB_LEFT_MENU,
    TAB_RIGHT_MENU,
    COUNT
};

inline constexpr int32_t game_input_count = int32_t(GameInput::COUNT);

} // namespace zarnikinput

namespace zarnik::input {

enum class InputType : uint32_t {
    None = 0,               // input_id 0: no binding
    Keyboard = 1,           // input_id: the SDL scancode
    ControllerDigital = 3,  // input_id: the SDL game-controller button (0 to 20)
    ControllerAnalog = 4,   // input_id: the SDL axis plus 1, negated for the negative direction
};

// 2 stands for no device (a profile entry without one, an empty player slot).
enum class InputDevice : int32_t { Controller = 0, Keyboard = 1 };
inline constexpr InputDevice no_input_device = InputDevice(2);

// One binding; all zero is unbound. The fields are the keys under which the profiles file
// stores it.
struct InputField {
    InputType input_type = InputType::None;
    int32_t input_id = 0;

    // The prompt text: a key name or a prompt-font glyph, "" for no binding, "UNKNOWN" when no
    // text is known.
    std::string to_string() const;
    bool operator==(const InputField&) const = default;
};
static_assert(sizeof(InputField) == 8);

// The key of the profiles file ("Y_AXIS_POS" to "TAB_RIGHT_MENU"); std::out_of_range for a
// value outside 0..23.
std::string_view get_game_input_key(zarnikinput::GameInput input);
// The defaults of a device's column, in binding-slot order; empty for another device value or
// an input outside the table.
const std::vector<InputField>& get_default_mapping(InputDevice device, zarnikinput::GameInput input);

} // namespace zarnik::input
