#pragma once
// The binding table: for each port a controller set and a keyboard set of 13 driving actions
// with two slots each, stored under "bindings" of the players document; and the binding capture
// that the Controller Setup screen runs to rebind an action by pressing the new control.
//
// `bindings_mutex` guards the live and backup tables; it is taken before the settings store's
// lock, never after. The capture records are per-port atomics read without it. The start-up
// load runs on the main thread, the rest on the game's threads.
#include <array>
#include <cstdint>
#include <mutex>

#include <nlohmann/json_fwd.hpp>

namespace vessik::input {

enum class Action : uint8_t {
    gas, brake, steering, shift_up, shift_down, reverse, abort, view, horn, wings, fire, drop_weapon, look_back,
};
inline constexpr int action_count = 13;

enum class BindingKind : uint8_t { none = 0, button = 1, axis_positive = 2, axis_negative = 3, key = 4, stick = 5 };
enum class BindingStick : uint32_t { left = 0, right = 1, dpad = 2 };
inline constexpr uint8_t device_controller = 0;
inline constexpr uint8_t device_keyboard = 1;

struct Binding {
    BindingKind kind = BindingKind::none;
    uint32_t value = 0;
    friend bool operator==(const Binding&, const Binding&) = default;
};

using ActionBindings = std::array<std::array<Binding, 2>, action_count>;  // [action][slot]
using PortBindings = std::array<ActionBindings, 2>;                       // [device]
using BindingTable = std::array<PortBindings, 4>;                        // [port]

std::mutex& bindings_mutex();
const char* action_key(Action action);
ActionBindings default_bindings(uint8_t device);

// ---- The stored table ----
// Defaults, then the stored value over them; "[Controls] Couldn't read the bindings: %s" on a
// JSON error, keeping what was read.
void load_bindings();
void save_bindings();
void snapshot_bindings();
void restore_bindings();
void reset_bindings(uint32_t port, uint8_t device);
Binding get_binding(uint32_t port, uint8_t device, uint8_t action, uint32_t slot);
PortBindings copy_port_bindings(uint32_t port);
void clear_binding_slot(uint32_t port, uint8_t device, uint8_t action, uint32_t slot);
bool parse_binding(const nlohmann::json& value, Binding& out);
nlohmann::json binding_to_json(const Binding& binding);

// ---- Binding capture ----
void start_bind_capture(uint32_t port, uint8_t action);
void cancel_bind_capture(uint32_t port);
bool is_bind_capture_active(uint32_t port);
uint32_t get_bind_capture_slot(uint32_t port);
// One step; true once no capture runs on the port any more.
bool step_bind_capture(uint32_t port);
void store_captured_binding(uint32_t port, uint8_t action, uint32_t slot, Binding candidate);

// The capture's clock (steady clock nanoseconds), replaceable by tests; null restores it.
void set_capture_clock(int64_t (*now_ns)());
// Zeroes the tables and every capture (tests only).
void reset_bindings_for_tests();
void reset_captures_for_tests();

} // namespace vessik::input
