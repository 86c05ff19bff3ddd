#pragma once
// The store of menu-input profiles: named sets of bindings of the 24 game inputs (two binding
// slots each), and the profiles each player slot uses.
//
// Profiles are named by their index in the store, which only grows. The loader of
// "controls.json" fills it at start-up on the main thread; afterwards the UI reads bindings
// for every input event and the player assignment adds multi-player keyboard profiles. One
// mutex guards it all, and bindings are handed out by value, so any thread may read.
//
// Indices outside the store read as nothing: an unbound binding, an empty name, -1.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zarnikinput/game_input.hpp"

namespace zarnik::input {

inline constexpr uint32_t player_profile_slots = 128;

struct InputProfile {
    std::string key;   // unique
    std::string name;  // shown to the user
    InputDevice device = InputDevice::Controller;
    // By game input, then binding slot (0 or 1).
    std::array<std::array<InputField, 2>, zarnikinput::game_input_count> mappings{};
    bool custom = false;  // made by the user; offered in its device's profile lists
};

// The binding of a game input in a slot; unbound for slot 2 or more and for a profile outside
// the store. std::out_of_range for a game input outside 0..23.
InputField get_input_binding(int32_t profile, zarnikinput::GameInput input, uint64_t slot);
// Stores a binding; a profile, input or slot outside the store changes nothing.
void set_input_binding(int32_t profile, zarnikinput::GameInput input, uint64_t slot, InputField field);
// Every input of the profile gets the device's defaults: slot 0 the first default or unbound,
// slot 1 the second or unbound.
void reset_input_profile_to_defaults(int32_t profile, InputDevice device);

// The index of the profile with this key, added unbound when missing. An existing profile is
// left as it is (name, device, custom flag, bindings).
int32_t add_input_profile(const std::string& key, const std::string& name, InputDevice device, bool custom);
int32_t get_input_profile_index(const std::string& key);  // -1 when unknown
std::string get_input_profile_name(int32_t profile);
int32_t get_input_profile_count();
// Copies of the custom profiles of the controller or the keyboard, in order of creation.
std::vector<int32_t> get_custom_input_profiles(InputDevice device);

// "keyboard_mp_player_<slot>", "Keyboard (Player <slot + 1>)".
int32_t get_mp_keyboard_profile_index(int32_t player_slot);  // -1 when not made yet
int32_t get_or_create_mp_keyboard_profile(int32_t player_slot);

// A player slot's controller or keyboard profile; -1 for another device or a slot outside
// 0..127, whose set changes nothing.
int32_t get_player_profile_index(int32_t player_slot, InputDevice device);
void set_player_profile_index(int32_t player_slot, int32_t profile, InputDevice device);

// The single-player profiles; -1 until the profiles file is loaded.
int32_t get_sp_controller_profile_index();
int32_t get_sp_keyboard_profile_index();
void set_sp_profile_indices(int32_t keyboard_profile, int32_t controller_profile);

// An empty store (tests only).
void reset_input_profiles_for_tests();

} // namespace zarnik::input
