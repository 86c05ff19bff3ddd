// Binding capture: the Controller Setup screen's rebinding of one action by pressing the new
// control on the port's devices.
#include <SDL2/SDL_gamecontroller.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>

#include "vessik/input/bindings.hpp"
#include "vessik/input/pad_read.hpp"
#include "vessik/input/ports.hpp"
#include "zarnikinput/events.hpp"

namespace vessik::input {

namespace {

constexpr int64_t time_limit_ns = 6'000'000'000;

struct BindCapture {
    std::atomic<uint8_t> active{0};
    std::atomic<uint8_t> wait_release{0};
    std::atomic<uint8_t> action{0};
    std::atomic<uint32_t> slot{0};
    std::atomic<int64_t> start_time{0};
};

std::array<BindCapture, 4>& captures() {
    static auto* c = new std::array<BindCapture, 4>();
    return *c;
}

std::atomic<int64_t (*)()> capture_clock{nullptr};

int64_t now_ns() {
    if (int64_t (*clock)() = capture_clock.load()) return clock();
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void end_capture(uint32_t port) {
    captures()[port].active = 0;
    set_port_pending_flag(int(port));
}

bool down(SDL_GameController* c, int button) { return SDL_GameControllerGetButton(c, SDL_GameControllerButton(button)) != 0; }
float axis(SDL_GameController* c, int a) { return float(SDL_GameControllerGetAxis(c, SDL_GameControllerAxis(a))) / 32768.0f; }

bool stick_pushed(SDL_GameController* c, int axis_x) {
    float x = axis(c, axis_x);
    float y = axis(c, axis_x + 1);
    return std::sqrt(x * x + y * y) >= 0.75f;
}

// The first pressed control of the controller for the action; kind none when there is none.
Binding controller_candidate(SDL_GameController* c, Action action, const Binding& steering) {
    if (action == Action::steering) {
        if (stick_pushed(c, SDL_CONTROLLER_AXIS_LEFTX)) return {BindingKind::stick, 0};
        if (stick_pushed(c, SDL_CONTROLLER_AXIS_RIGHTX)) return {BindingKind::stick, 1};
        for (int b = 11; b <= 14; b++) {
            if (down(c, b)) return {BindingKind::stick, 2};
        }
        return {};
    }
    bool steer_stick = steering.kind == BindingKind::stick;
    bool steer_right = steer_stick && steering.value == 1;
    bool steer_dpad = steer_stick && steering.value == 2;
    for (int b : {0, 1, 2, 3, 7, 8, 9, 10}) {
        if (down(c, b)) return {BindingKind::button, uint32_t(b)};
    }
    if (!steer_dpad) {
        for (int b = 11; b <= 14; b++) {
            if (down(c, b)) return {BindingKind::button, uint32_t(b)};
        }
    }
    for (int b = 15; b <= 20; b++) {
        if (down(c, b)) return {BindingKind::button, uint32_t(b)};
    }
    for (int a = 0; a < 6; a++) {
        if (a == SDL_CONTROLLER_AXIS_LEFTX && !(steer_right || steer_dpad)) continue;
        if (a == SDL_CONTROLLER_AXIS_RIGHTX && steer_right) continue;
        float v = axis(c, a);
        if (std::fabs(v) >= 0.75f) return {v > 0.0f ? BindingKind::axis_positive : BindingKind::axis_negative, uint32_t(a)};
    }
    return {};
}

} // namespace

void start_bind_capture(uint32_t port, uint8_t action) {
    if (port > 3) return;
    // The UI hears no input while a capture runs on any port.
    zarnik::input::set_binding_capture_query([] {
        for (uint32_t p = 0; p < 4; p++) {
            if (is_bind_capture_active(p)) return true;
        }
        return false;
    });
    BindCapture& c = captures()[port];
    c.wait_release = 1;
    c.action = action;
    c.slot = 0;
    c.start_time = now_ns();
    c.active = 1;
}

void cancel_bind_capture(uint32_t port) {
    if (port > 3 || captures()[port].active == 0) return;
    end_capture(port);
}

bool is_bind_capture_active(uint32_t port) { return port < 4 && captures()[port].active != 0; }

uint32_t get_bind_capture_slot(uint32_t port) { return is_bind_capture_active(port) ? captures()[port].slot.load() : 0; }

bool step_bind_capture(uint32_t port) {
    if (!is_bind_capture_active(port)) return true;
    BindCapture& capture = captures()[port];
    if (zarnik::input::is_ui_capturing_input() || now_ns() - capture.start_time.load() > time_limit_ns) {
        end_capture(port);
        return true;
    }
    if (capture.wait_release) {
        capture.wait_release = is_any_input_held(int(port)) ? 1 : 0;
        return false;
    }
    DeviceState state = port_device_state(int(port));
    Action action = Action(capture.action.load());
    Binding candidate;
    if (state.controller != nullptr) {
        if (down(state.controller, SDL_CONTROLLER_BUTTON_START)) {
            end_capture(port);
            return true;
        }
        Binding steering = get_binding(port, device_controller, uint8_t(Action::steering), 0);
        candidate = controller_candidate(state.controller, action, steering);
    }
    if (candidate.kind == BindingKind::none && state.keys != nullptr && state.key_count >= 5) {
        for (int key = 4; key < state.key_count; key++) {
            if (key == SDL_SCANCODE_ESCAPE || state.keys[key] == 0) continue;
            if (key == SDL_SCANCODE_RETURN) {
                end_capture(port);
                return true;
            }
            candidate = {BindingKind::key, uint32_t(key)};
            break;
        }
    }
    if (candidate.kind == BindingKind::none) return false;

    uint8_t a = uint8_t(action);
    if (action == Action::steering && candidate.kind == BindingKind::key) {
        uint32_t slot = capture.slot.load();
        store_captured_binding(port, a, slot, candidate);
        if (slot == 0) {
            capture.slot = 1;
            capture.wait_release = 1;
            capture.start_time = now_ns();
            return false;
        }
        end_capture(port);
        return true;
    }
    store_captured_binding(port, a, 0, candidate);
    clear_binding_slot(port, candidate.kind == BindingKind::key ? device_keyboard : device_controller, a, 1);
    end_capture(port);
    return true;
}

void set_capture_clock(int64_t (*clock)()) { capture_clock = clock; }

void reset_captures_for_tests() {
    for (BindCapture& c : captures()) {
        c.active = 0;
        c.wait_release = 0;
        c.slot = 0;
    }
    capture_clock = nullptr;
}

} // namespace vessik::input
