// The pad read: a port's device state through the menu mapping or, in races, through the port's
// bindings and control profile, with the release latch across mapping changes.
#include "vessik/input/pad_read.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "vessik/input/control_profiles.hpp"
#include "vessik/input/ports.hpp"
#include "vessik/race/input_queries.hpp"
#include "zarnikinput/events.hpp"

namespace vessik::input {

namespace {

constexpr int last_button = 20;

struct PortReadState {
    std::array<std::atomic<uint32_t>, 4> latch{};  // mode << 16 | held
    std::array<std::atomic<float>, 4> throttle{};
    std::array<std::atomic<float>, 4> brake{};
    std::array<std::atomic<uint8_t>, 4> look_back{};
    std::array<std::atomic<uint8_t>, 4> action_byte{};
};

PortReadState& read_state() {
    static PortReadState* s = new PortReadState();
    return *s;
}

bool valid_port(int port) { return port >= 0 && port < 4; }

bool button_down(SDL_GameController* controller, int button) {
    return controller != nullptr && SDL_GameControllerGetButton(controller, SDL_GameControllerButton(button)) != 0;
}

float axis_value(SDL_GameController* controller, int axis) {
    return controller != nullptr ? float(SDL_GameControllerGetAxis(controller, SDL_GameControllerAxis(axis))) / 32768.0f
                                 : 0.0f;
}

bool key_down(const DeviceState& state, int scancode) {
    return state.keys != nullptr && scancode < state.key_count && state.keys[scancode] != 0;
}

float signed_power(float v, float exponent) {
    return v == 0.0f ? 0.0f : std::copysign(std::pow(std::fabs(v), exponent), v);
}

float pedal(float v) { return v <= 0.06f ? 0.0f : std::min(1.0f, (v - 0.06f) / 0.89f); }

bool is_dpad_button(const Binding& binding) {
    return binding.kind == BindingKind::button && binding.value >= SDL_CONTROLLER_BUTTON_DPAD_UP &&
           binding.value <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

void zero_pedals(int port) {
    read_state().throttle[port] = 0.0f;
    read_state().brake[port] = 0.0f;
}

// A vertical stick direction that is also bound to an action is not steering.
bool vertical_bound(const ActionBindings& row, uint32_t axis, BindingKind kind) {
    for (const auto& slots : row) {
        for (const Binding& b : slots) {
            if (b.kind == kind && b.value == axis) return true;
        }
    }
    return false;
}

} // namespace

DeviceState port_device_state(int port) {
    DeviceState state;
    int32_t id = get_port_controller(port);
    if (id >= 0) state.controller = zarnik::input::get_controller_by_instance_id(id);
    if (valid_port(port) && get_keyboard_port() == port) state.keys = get_keyboard_state(&state.key_count);
    return state;
}

float read_binding(const DeviceState& state, const Binding& binding) {
    switch (binding.kind) {
    case BindingKind::button:
        return binding.value <= last_button && button_down(state.controller, int(binding.value)) ? 1.0f : 0.0f;
    case BindingKind::axis_positive:
    case BindingKind::axis_negative: {
        if (state.controller == nullptr || binding.value > 5) return 0.0f;
        float v = axis_value(state.controller, int(binding.value));
        if (binding.kind == BindingKind::axis_negative) v = -v;
        return std::clamp(v, 0.0f, 1.0f);
    }
    case BindingKind::key:
        return key_down(state, int(binding.value)) ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

float read_game_input(const DeviceState& state, const PortBindings& row, Action action) {
    float value = 0.0f;
    for (const ActionBindings& device : row) {
        for (const Binding& b : device[std::size_t(action)]) value = std::max(value, read_binding(state, b));
    }
    return value;
}

bool is_any_input_held(int port) {
    if (port == 0) {
        vessik::touch::TouchPadState touch = vessik::touch::get_touch_pad_state();
        if (touch.actions != 0 || touch.buttons != 0 || touch.x != 0.0f || touch.y != 0.0f) return true;
    }
    DeviceState state = port_device_state(port);
    if (state.controller != nullptr) {
        for (int button = 0; button <= last_button; button++) {
            if (button_down(state.controller, button)) return true;
        }
        for (int axis = 0; axis < 6; axis++) {
            if (std::fabs(axis_value(state.controller, axis)) >= 0.5f) return true;
        }
    }
    for (int key = 4; key < state.key_count; key++) {
        if (state.keys[key] != 0) return true;
    }
    return false;
}

void map_menu_input(int port, uint16_t* buttons, float* x, float* y) {
    DeviceState state = port_device_state(port);
    SDL_GameController* c = state.controller;
    struct ButtonMap {
        int source;
        uint16_t bit;
    };
    static constexpr ButtonMap pad_buttons[] = {
        {0, n64::a},       {1, n64::b},         {6, n64::start},      {9, n64::l},           {10, n64::r},
        {3, n64::c_up},    {2, n64::c_left},    {11, n64::d_up},      {12, n64::d_down},     {13, n64::d_left},
        {14, n64::d_right},
    };
    static constexpr ButtonMap keys[] = {
        {44, n64::a},      {225, n64::b},       {42, n64::b},         {40, n64::start},      {20, n64::l},
        {8, n64::r},       {29, n64::z},        {12, n64::c_up},      {14, n64::c_down},     {13, n64::c_left},
        {15, n64::c_right}, {82, n64::d_up},    {81, n64::d_down},    {80, n64::d_left},     {79, n64::d_right},
    };
    uint16_t word = 0;
    float sx = 0.0f;
    float sy = 0.0f;
    if (c != nullptr) {
        for (const ButtonMap& m : pad_buttons) {
            if (button_down(c, m.source)) word |= m.bit;
        }
        float rx = axis_value(c, SDL_CONTROLLER_AXIS_RIGHTX);
        float ry = axis_value(c, SDL_CONTROLLER_AXIS_RIGHTY);
        if (rx >= 0.5f) word |= n64::c_right;
        if (rx <= -0.5f) word |= n64::c_left;
        if (ry >= 0.5f) word |= n64::c_down;
        if (ry <= -0.5f) word |= n64::c_up;
        if (axis_value(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= 0.5f) word |= n64::z;
        if (axis_value(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= 0.5f) word |= n64::r;
        zarnik::input::apply_joystick_deadzone(axis_value(c, SDL_CONTROLLER_AXIS_LEFTX),
                                               -axis_value(c, SDL_CONTROLLER_AXIS_LEFTY), &sx, &sy);
    }
    if (state.keys != nullptr) {
        for (const ButtonMap& m : keys) {
            if (key_down(state, m.source)) word |= m.bit;
        }
        sx += float(key_down(state, 7)) - float(key_down(state, 4));
        sy += float(key_down(state, 26)) - float(key_down(state, 22));
    }
    if (port == 0) word |= vessik::touch::get_touch_pad_state().buttons;
    *buttons = word;
    *x = std::clamp(sx, -1.0f, 1.0f);
    *y = std::clamp(sy, -1.0f, 1.0f);
}

void map_race_input(int port, uint16_t* buttons, float* x, float* y, float exponent, float deadzone, float* throttle,
                    float* brake) {
    PortBindings row = copy_port_bindings(uint32_t(port));
    DeviceState state = port_device_state(port);
    SDL_GameController* c = state.controller;
    auto on = [&](Action a) { return read_game_input(state, row, a) >= 0.5f; };

    struct DigitalAction {
        Action action;
        uint16_t bit;
    };
    static constexpr DigitalAction digital[] = {
        {Action::shift_up, n64::r}, {Action::shift_down, n64::z}, {Action::reverse, n64::c_down},
        {Action::abort, n64::c_up}, {Action::view, n64::l},       {Action::horn, n64::c_right},
        {Action::wings, n64::c_left},
    };
    uint16_t word = 0;
    for (const DigitalAction& d : digital) {
        if (on(d.action)) word |= d.bit;
    }
    float gas = pedal(read_game_input(state, row, Action::gas));
    float stop = pedal(read_game_input(state, row, Action::brake));

    vessik::touch::TouchPadState touch;
    if (port == 0) {
        touch = vessik::touch::get_touch_pad_state();
        if (touch.actions & 1u) gas = 1.0f;
        if (touch.actions & 2u) stop = 1.0f;
        for (const DigitalAction& d : digital) {
            if (touch.actions & (1u << unsigned(d.action))) word |= d.bit;
        }
        word |= touch.buttons;
    }
    if (gas > 0.0f) word |= n64::a;
    if (stop > 0.0f) word |= n64::b;
    if (valid_port(port)) read_state().look_back[port] = on(Action::look_back) || (touch.actions & (1u << 12)) ? 1 : 0;
    if (button_down(c, SDL_CONTROLLER_BUTTON_START) || key_down(state, SDL_SCANCODE_RETURN)) word |= n64::start;

    const ActionBindings& pad = row[device_controller];
    const Binding& steer = pad[std::size_t(Action::steering)][0];
    float sx = 0.0f;
    float sy = 0.0f;
    bool dpad_steering = steer.kind == BindingKind::stick && steer.value == uint32_t(BindingStick::dpad);
    if (c != nullptr && steer.kind == BindingKind::stick && steer.value <= 1) {
        uint32_t axis_x = steer.value == 0 ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
        uint32_t axis_y = axis_x + 1;
        sx = axis_value(c, int(axis_x));
        sy = -axis_value(c, int(axis_y));
        auto dead = [deadzone](float v) {
            if (deadzone >= 1.0f || std::fabs(v) < deadzone) return 0.0f;
            return std::copysign((std::fabs(v) - deadzone) / (1.0f - deadzone), v);
        };
        sx = dead(sx);
        sy = dead(sy);
        if ((sy > 0.0f && vertical_bound(pad, axis_y, BindingKind::axis_negative)) ||
            (sy < 0.0f && vertical_bound(pad, axis_y, BindingKind::axis_positive))) {
            sy = 0.0f;
        }
        sx = signed_power(sx, exponent);
    } else if (c != nullptr && dpad_steering) {
        sx = float(button_down(c, 14)) - float(button_down(c, 13));
        sy = float(button_down(c, 11)) - float(button_down(c, 12));
    }
    if (c != nullptr && !dpad_steering) {
        bool dpad_bound = false;
        for (const auto& slots : pad) {
            for (const Binding& b : slots) dpad_bound |= is_dpad_button(b);
        }
        if (!dpad_bound) {
            static constexpr uint16_t dpad_bits[] = {n64::d_up, n64::d_down, n64::d_left, n64::d_right};
            for (int i = 0; i < 4; i++) {
                if (button_down(c, 11 + i)) word |= dpad_bits[i];
            }
        }
    }
    if (state.keys != nullptr) {
        const ActionBindings& keys = row[device_keyboard];
        const auto& steering_keys = keys[std::size_t(Action::steering)];
        sx += read_binding(state, steering_keys[1]) - read_binding(state, steering_keys[0]);
        auto larger = [&](Action a) {
            const auto& slots = keys[std::size_t(a)];
            return std::max(read_binding(state, slots[0]), read_binding(state, slots[1]));
        };
        sy += larger(Action::gas) - larger(Action::brake);
    }
    if (port == 0) {
        sx += signed_power(touch.x, exponent);
        sy += touch.y;
    }
    uint8_t action_byte = 0;
    if (on(Action::fire) || (touch.actions & (1u << 10))) action_byte |= 1;
    if (on(Action::drop_weapon) || (touch.actions & (1u << 11))) action_byte |= 2;
    if (sy <= -0.5f || key_down(state, SDL_SCANCODE_DOWN)) action_byte |= 4;
    if (valid_port(port)) read_state().action_byte[port] = action_byte;

    *buttons = word;
    *x = std::clamp(sx, -1.0f, 1.0f);
    *y = std::clamp(sy, -1.0f, 1.0f);
    *throttle = gas;
    *brake = stop;
}

bool get_port_input(int port, uint16_t* buttons, float* x, float* y) {
    *buttons = 0;
    *x = *y = 0.0f;
    if (!valid_port(port)) return false;
    if (port != 0 && !is_port_occupied(port)) {
        zero_pedals(port);
        return false;
    }
    if (!is_input_allowed() || is_bind_capture_active(uint32_t(port)) || vessik::game_filter_shown()) {
        zero_pedals(port);
        return true;
    }
    if (port_pending_flag(port)) {
        if (is_any_input_held(port)) {
            zero_pedals(port);
            return true;
        }
        clear_port_pending_flag(port);
    }

    ProfileSettings settings = get_port_settings(uint32_t(port));
    bool race = is_race_mapping_active();
    uint16_t word = 0;
    float sx = 0.0f;
    float sy = 0.0f;
    float gas = 0.0f;
    float stop = 0.0f;
    if (race) {
        map_race_input(port, &word, &sx, &sy, settings.steering_exponent(), settings.deadzone / 100.0f, &gas, &stop);
    } else {
        map_menu_input(port, &word, &sx, &sy);
    }

    // A button held across a change of mapping counts once it has been released and pressed again.
    std::atomic<uint32_t>& latch = read_state().latch[port];
    uint32_t mode = race ? 1 : 0;
    uint32_t stored = latch.load();
    uint16_t held = uint16_t(stored);
    if ((stored >> 16) == mode) {
        held &= word;
    } else {
        held = race ? word & 0x3FFF : word;
    }
    latch.store(mode << 16 | held);
    word &= uint16_t(~held);

    if (race && settings.reverse == int32_t(ReverseControl::hold) && (word & n64::c_down) && !(word & n64::a)) {
        word |= n64::a;
        gas = 1.0f;
    }
    read_state().throttle[port] = (word & n64::a) ? gas : 0.0f;
    read_state().brake[port] = (word & n64::b) ? stop : 0.0f;
    *buttons = word;
    *x = sx;
    *y = sy;
    return true;
}

uint8_t get_port_state_byte(int port) { return valid_port(port) ? read_state().action_byte[port].load() : 0; }
bool is_look_back_held(int port) { return valid_port(port) && read_state().look_back[port].load() != 0; }
float port_throttle(int port) { return valid_port(port) ? read_state().throttle[port].load() : 0.0f; }
float port_brake(int port) { return valid_port(port) ? read_state().brake[port].load() : 0.0f; }

void set_port_pedals(int port, float throttle, float brake) {
    if (!valid_port(port)) return;
    read_state().throttle[port] = throttle;
    read_state().brake[port] = brake;
}

void force_full_pedals(int port, uint16_t buttons) {
    if (!valid_port(port)) return;
    if (buttons & n64::a) read_state().throttle[port] = 1.0f;
    if (buttons & n64::b) read_state().brake[port] = 1.0f;
}

void reset_pad_read_for_tests() {
    PortReadState& s = read_state();
    for (int port = 0; port < 4; port++) {
        s.latch[port] = 0;
        s.throttle[port] = 0.0f;
        s.brake[port] = 0.0f;
        s.look_back[port] = 0;
        s.action_byte[port] = 0;
    }
}

} // namespace vessik::input
